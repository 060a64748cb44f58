#include "game/ui/hud/ui_lives_counter.h"

#include "game/flow/action_flow.h"
#include "game/match/match_fixture.h"
#include "game/match/modes/robbery.h"

namespace qh {
namespace {

/// A Robbery whose kill counts a test can set.
struct OpenRobbery : Robbery {
    using GameMode::data;
};

/// Three life icons a side; the third red one has a "parent" child that pops up through its flow "show".
constexpr std::string_view kCounter = R"({"name": "Lives", "UILivesCounter": {
    "redLives": ["Red/1", "Red/2", "Red/3"], "blueLives": ["Blue/1", "Blue/2"], "delayBeforeUpdateSecs": 1},
    "children": [
      {"name": "Red", "children": [{"name": "1"}, {"name": "2"}, {"name": "3", "children": [{"name": "parent",
        "ActionFlow#show": {"actionName": "show", "nodes": [{"WaitForSeconds": {"seconds": 100}}]}}]}]},
      {"name": "Blue", "children": [{"name": "1"}, {"name": "2"}]}]})";

TEST(TheLivesCounter, ShowsEachZonesLivesAndHidesTheLostOnesAMomentAfterItIsTold) {
    Stage stage;
    DefineMatch(stage);
    Types::Register<OpenRobbery>();
    JoinOfflineRoom(stage);
    OpenRobbery& robbery = StartMode<OpenRobbery>(stage, R"({"name": "Match", "NetView": {}, "OpenRobbery": {}})");
    UILivesCounter& counter = stage.Add<UILivesCounter>(kCounter);
    Object& root = counter.GetObject();
    const auto shown = [&](std::string_view side) {
        std::string icons;
        for (int i = 1; i <= 3; ++i) {
            const Ref<Object> icon = root.Find(fmt::format("{}/{}", side, i));
            if (icon) icons += icon->IsActiveSelf() ? '+' : '-';
        }
        return icons;
    };

    Robbery::OnResetCounters.Raise(2);
    EXPECT_EQ(shown("Red"), "++-");
    EXPECT_EQ(shown("Blue"), "++") << "the shorter row is visited by the red row's indices";
    Robbery::OnResetCounters.Raise(3);
    EXPECT_EQ(shown("Red"), "+++");
    EXPECT_TRUE(ActionFlow::Find(root.Find("Red/3/parent"), "show")->IsRunning()) << "its pop-up plays";

    robbery.killsPerZone = 3;
    robbery.data->blueTeamKills = 2;  // red has one life left
    counter.TriggerUpdate();
    stage.Run(0.5f);
    counter.TriggerUpdate();  // a second word starts the wait again
    stage.Run(0.7f);
    EXPECT_EQ(shown("Red"), "+++");
    stage.Run(0.4f);
    EXPECT_EQ(shown("Red"), "+--") << "icons 3 and 2 go, icon 1 stays";
    EXPECT_EQ(shown("Blue"), "++");
}

}  // namespace
}  // namespace qh
