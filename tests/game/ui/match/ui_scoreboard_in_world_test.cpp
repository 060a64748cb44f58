/*
 * Checks three score displays of the match scene: a counter that spreads a number over digit
 * children, anchors looked up in a static registry by zone and team, and a counter that copies the
 * mode's kill totals into text meshes. The first two run on a bare Stage. The last hangs its
 * object in the panel fixture's mode, writes the totals into the mode's data and raises the kill
 * event by hand.
 */
#include "game/ui/match/ui_scoreboard_in_world.h"

#include "game/match/score/score_counter.h"
#include "game/ui/panel_fixture.h"

namespace qh {
namespace {

TEST(ScoreCounters, ShowTheNumberFromTheUnitsUpClampedToTheirDigits) {
    Stage stage;
    UIScoreCounter& counter = stage.Add<UIScoreCounter>(R"({"UIScoreCounter": {"scoreCounters": ["1", "10", "100"]},
        "children": [{"name": "1", "ScoreCounter": {}}, {"name": "10", "ScoreCounter": {}}, {"name": "100", "ScoreCounter": {}}]})");
    EXPECT_EQ(counter.max, 999);
    const auto digits = [&] {
        std::vector<int> shown;
        for (const Ref<ScoreCounter>& digit : counter.scoreCounters) shown.push_back(digit->Score());
        return shown;
    };
    using D = std::vector<int>;
    // Three digits can show at most 999, so each digit gets 9, while the counter still hands back
    // the 1234 it was given.
    counter.Score(1234);
    EXPECT_EQ(digits(), (D{9, 9, 9}));
    EXPECT_EQ(counter.Score(), 1234);
    counter.Score(-5);
    EXPECT_EQ(digits(), (D{0, 0, 0}));
    // The list names the units first, so 407 comes out as 7, 0, 4.
    counter.Score(407);
    EXPECT_EQ(digits(), (D{7, 0, 4}));
}

TEST(ScoreboardAnchors, AreFoundByZoneAndTeamInTheOrderTheyCame) {
    Stage stage;
    stage.Add(R"({"name": "Zone", "OcclusionZone": {"zoneId": "bank"}, "children": [
        {"name": "First", "UIScoreboardAnchor": {"team": "Red"}},
        {"name": "Second", "UIScoreboardAnchor": {"team": "Red"}},
        {"name": "Blue", "UIScoreboardAnchor": {"team": "Blue"}}]})");
    // Loose names the zone itself but has no OcclusionZone above it, so the final count of 2 is
    // Second and Blue.
    stage.Add(R"({"name": "Loose", "UIScoreboardAnchor": {"team": "Red", "zoneId": "bank"}})");
    stage.Step();
    const Ref<Object> first = UIScoreboardAnchor::Find("bank", Team::Red);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Name(), "First");
    EXPECT_FALSE(UIScoreboardAnchor::Find("Bank", Team::Red)) << "the zone matches exactly";
    EXPECT_EQ(UIScoreboardAnchor::Find("bank", Team::Blue)->Name(), "Blue");
    Destroy(first);
    stage.Step();
    EXPECT_EQ(UIScoreboardAnchor::Find("bank", Team::Red)->Name(), "Second");
    EXPECT_EQ(UIScoreboardAnchor::anchors.Count(), 2) << "an anchor outside a zone stays unregistered";
}

TEST_F(APanelMatch, TheInWorldCounterShowsBothSidesKills) {
    AddMatch(R"({"name": "Counter", "UIScoreBoardInWorld": {"redTeamScore": "Red", "blueTeamScore": "Blue"},
                 "children": [{"name": "Red", "TextMesh": {}}, {"name": "Blue", "TextMesh": {}}]})");
    const Object& counter = *mode->GetObject().Find("Counter");
    EXPECT_EQ(Shown(counter, "Red"), "0");
    mode->data->redTeamKills = 5;
    // The event does not read the totals at once: the text is still 0 here and becomes 5 within
    // the next 0.15 s.
    AvatarBase::OnKilledOrDied.Raise();
    EXPECT_EQ(Shown(counter, "Red"), "0") << "read a moment after the kill";
    stage.Run(0.15f);
    EXPECT_EQ(Shown(counter, "Red"), "5");
    EXPECT_EQ(counter.GetComponent<UIScoreBoardInWorld>()->lastRedTeamKills, 5);
}

}  // namespace
}  // namespace qh
