/*
 * Checks the shared base of the match panels at three levels: fixed-size text buffers, the
 * orderings of players, and showing, hiding and refreshing. A score table is built in a
 * TextBuilder with a character limit and copied into a string of unchanging size, which is then
 * handed to the text mesh. Panels react to static GameMode events, and the mode passed with an
 * event decides which panels obey it.
 */
#include "game/ui/match/ui_client_state.h"

#include "game/flow/action_flow.h"
#include "game/ui/panel_fixture.h"

namespace qh {
namespace {

using C = ScoreDisplayConstraints;

TEST(ScoreBuffers, AreSizedByRowsAndNeverGrow) {
    TextBuilder builder;
    std::string text;
    // Pairs each initializer with the character capacity expected for four rows.
    const std::vector<std::pair<void (*)(TextBuilder&, std::string&, int), int>> cases = {
        {&C::InitializeNamesBuffers, 90},
        {&C::InitializeKillsBuffers, 20},
        {&C::InitializeDeathsBuffers, 20},
        {&C::InitializeScoresBuffers, 32}};
    for (const auto& [initialize, capacity] : cases) {
        initialize(builder, text, 4);
        EXPECT_EQ(builder.MaxCharacters(), capacity);
        // The limit counts characters but the string holds bytes, so its size has to cover the
        // widest UTF-8 encoding of a full builder. UpdateText refuses a shorter string.
        EXPECT_GE(int(text.size()), builder.MaxBytes()) << "the string holds whatever the builder can";
    }
    C::InitializeBuffers(builder, text, 1, 3, 0);
    EXPECT_TRUE(builder.Append("ab\n"));
    // Three characters are in already and five more would make eight. The append is refused whole,
    // not cut to fit.
    EXPECT_FALSE(builder.Append("cdefg")) << "past the limit";
    EXPECT_EQ(builder.View(), "ab\n") << "a failed append adds nothing";
    builder.Clear();
    // Ten bytes in UTF-8 (2 + 2 + 2 + 3 + 1) but five characters. A byte limit of the same size
    // would refuse it.
    EXPECT_TRUE(builder.Append("ñéü€\n")) << "the limit counts characters";
    EXPECT_EQ(builder.Characters(), 5);
}

TEST(ScoreBuffers, UpdateTextWritesInPlaceUpToANul) {
    Stage stage;
    TextMesh& mesh = stage.Add<TextMesh>(R"({"TextMesh": {}})");
    TextBuilder builder;
    std::string text;
    C::InitializeBuffers(builder, text, 1, 10, 0);
    // Size and address are noted before the first update, to prove later that the string was
    // written in place and not reallocated.
    const size_t length = text.size();
    const char* storage = text.data();
    // The mesh receives the whole fixed-size string, so what counts as shown is the part before
    // the first NUL. Without a NUL, find gives npos and substr keeps everything.
    const auto shown = [&] { return mesh.Text().substr(0, mesh.Text().find('\0')); };

    UIClientState::UpdateText(builder, text, &mesh);
    EXPECT_EQ(shown(), "") << "an empty builder shows nothing";

    builder.Append("a long line\n");
    UIClientState::UpdateText(builder, text, &mesh);
    EXPECT_EQ(shown(), "a long line\n");
    // The shorter text goes over the longer one. Without a NUL after "short", the rest of the old
    // line would follow it.
    builder.Clear();
    builder.Append("short");
    UIClientState::UpdateText(builder, text, &mesh);
    EXPECT_EQ(shown(), "short") << "the tail of the longer text stays hidden";
    EXPECT_EQ(text.size(), length);
    EXPECT_EQ(text.data(), storage) << "no new storage";

    TextBuilder full(3);
    // Exactly the least size accepted: three characters at up to four bytes each make twelve.
    std::string exact(size_t(full.MaxBytes()), ' ');
    full.Append("€€€");  // nine bytes of a twelve-byte buffer
    // The builder already holds its three characters, so this is refused and the text stays at
    // nine bytes, with the NUL after them.
    full.Append("x");
    UIClientState::UpdateText(full, exact, &mesh);
    EXPECT_EQ(shown(), "€€€");
    // Two bytes against the twelve the builder may need: nothing is copied and the mesh is not
    // touched.
    std::string tooShort = "ab";
    UIClientState::UpdateText(full, tooShort, &mesh);
    EXPECT_EQ(shown(), "€€€") << "a string too short for the builder keeps the last text";
}

struct Sorted {
    std::vector<std::string> names;
};

TEST_F(APanelMatch, OrderingsRankKillsDeathsAndNames) {
    AddMatch("");
    const Ref<AvatarBase> ann = &Enter("Ann");
    // The numbers are kills and deaths. Ben and Cal tie on one kill, so Cal's fewer deaths put him
    // first.
    const Ref<AvatarBase> ben = &Enter("Ben", 1, 5);
    const Ref<AvatarBase> cal = &Enter("Cal", 1, 2);
    const Ref<AvatarBase> bob = &Enter("bob", 2, 2);
    const Ref<AvatarBase> alice = &Enter("Alice", 2, 2);
    // Takes the list by value, so sorting leaves the caller's list as it was. An empty reference
    // is written as "-".
    const auto order = [](FastList<Ref<AvatarBase>> list, auto compare) {
        list.Sort(compare);
        std::vector<std::string> names;
        for (const Ref<AvatarBase>& avatar : list) names.push_back(avatar ? avatar->PlayerName() : "-");
        return names;
    };
    using V = std::vector<std::string>;
    FastList<Ref<AvatarBase>> list;
    // Goes in as the exact reverse of the expected order, with the empty reference first, so a
    // comparison that did nothing would fail. Empty references belong at the end.
    for (const Ref<AvatarBase>& avatar : {Ref<AvatarBase>(), ann, ben, cal}) list.Add(avatar);
    EXPECT_EQ(order(list, &UIClientState::SortPlayersByKillsDeathsName), (V{"Cal", "Ben", "Ann", "-"}));

    list.Clear();
    // Equal kills and deaths leave the decision to the name.
    for (const Ref<AvatarBase>& avatar : {bob, alice}) list.Add(avatar);
    EXPECT_EQ(order(list, &UIClientState::SortPlayersByKillsDeathsName), (V{"Alice", "bob"}));

    // Enter hands back base references; the cast relies on the fixture's players being Entrants.
    // Here the third number, the score, differs, and the tie at 30 between Ann and Ben falls to
    // the name.
    static_cast<Entrant&>(*ann).Count(0, 0, 30);
    static_cast<Entrant&>(*ben).Count(0, 0, 30);
    static_cast<Entrant&>(*cal).Count(0, 0, 50);
    list.Clear();
    for (const Ref<AvatarBase>& avatar : {Ref<AvatarBase>(), ben, ann, cal}) list.Add(avatar);
    EXPECT_EQ(order(list, &UIClientState::SortPlayersByScorePointsName), (V{"Cal", "Ann", "Ben", "-"}));
}

/// A bare panel whose flows count their runs.
constexpr std::string_view kBarePanel =
    R"({"name": "Panel", "UIStartRound": {"gameModeParent": "..", "refreshDelaySecs": 0.5},
    "ActionFlow#show": {"actionName": "show", "nodes": [{"EnableObject": {"actionTarget": "Shown"}}]},
    "ActionFlow#hide": {"actionName": "hide", "nodes": [{"DisableObject": {"actionTarget": "Shown"}}]},
    "children": [{"name": "Shown", "active": false}]})";

TEST_F(APanelMatch, ShowAndHideChangeOnlyWhatIsNotSoAlready) {
    AddMatch(kBarePanel);
    UIClientState& panel = *mode->GetObject().Find("Panel")->GetComponent<UIClientState>();
    // The panel's flows do nothing but switch this child. Setting it by hand to the opposite state
    // and finding it unchanged shows that no flow ran.
    Object& shown = *mode->GetObject().Find("Panel/Shown");

    GameMode::OnShowStartRoundUI.Raise(mode, true);
    EXPECT_TRUE(panel.IsVisible() && shown.IsActiveSelf());
    // Showing the panel refreshed it and set this time, so an unchanged value later means no
    // further refresh.
    const float refreshed = panel.nextRefreshTime;
    shown.SetActive(false);
    stage.Run(0.1f);
    panel.Show();
    EXPECT_FALSE(shown.IsActiveSelf()) << "a visible panel neither restarts its flow";
    EXPECT_EQ(panel.nextRefreshTime, refreshed) << "nor refreshes";

    // A second mode in the scene, so that the event has a different sender than the one the panel
    // belongs to.
    const Ref<Object> other = &stage.Add(R"({"name": "Other", "NetView": {}, "KillRace": {}})");
    GameMode::OnHideClientUI.Raise(other->GetComponent<GameMode>());
    EXPECT_TRUE(panel.IsVisible()) << "another mode's hide-all changes nothing";
    GameMode::OnHideClientUI.Raise(mode);
    EXPECT_FALSE(panel.IsVisible());
    shown.SetActive(true);
    panel.Hide();
    EXPECT_TRUE(shown.IsActiveSelf()) << "hiding a hidden panel runs no flow";

    // Two seconds pass the half-second refresh delay several times over, so a timer that ignored
    // autoRefresh would show here.
    stage.Run(2.0f);
    EXPECT_EQ(panel.nextRefreshTime, refreshed) << "without autoRefresh it refreshes only when told";
    panel.autoRefresh = true;
    // The due time is long past, so the first step with autoRefresh on refreshes at once and sets
    // the next time half a second ahead in real time.
    stage.Step();
    EXPECT_NEAR(panel.nextRefreshTime, Time::Real() + 0.5f, 0.05f);
}

TEST_F(APanelMatch, APanelWithoutItsModeOrFlowsSaysSo) {
    // Two siblings, each lacking one thing: the first has flows but no mode, the second a mode but
    // no flows. Only the second is switched off.
    AddMatch(R"({"name": "NoMode", "UIStartRound": {}, "ActionFlow#show": {"actionName": "show"},
                 "ActionFlow#hide": {"actionName": "hide"}},
                {"name": "NoFlows", "UIStartRound": {"gameModeParent": ".."}})");
    EXPECT_TRUE(stage.log.Contains("[UIStartRound] gameModeParent not set!"));
    EXPECT_TRUE(stage.log.Contains("[UIStartRound] 'show' or 'hide' actions could not be found. Disabling UI"));
    EXPECT_FALSE(mode->GetObject().Find("NoFlows")->IsActiveSelf());
    UIClientState& orphan = *mode->GetObject().Find("NoMode")->GetComponent<UIClientState>();
    GameMode::OnShowStartRoundUI.Raise(mode, true);
    EXPECT_FALSE(orphan.IsVisible()) << "no mode's event matches it";
    // Called directly, without an event, to show that a panel with no mode gets through both.
    orphan.Show();
    orphan.Hide();
}

}  // namespace
}  // namespace qh
