#include "engine/render/text/text_mesh.h"
#include "game/app/game_manager.h"
#include "game/app/localization.h"
#include "game/avatar/avatar_base.h"
#include "game/ui/hud/ui_notification.h"
#include "game/ui/hud/ui_player_level.h"
#include "game/ui/hud/ui_subtitle.h"
#include "game/ui/menus/ui_radial_gauge.h"
#include "support/stage.h"

namespace qh {
namespace {

TEST(ThePlayerLevel, CelebratesEachLevelItCrossesAndStopsAtTheLast) {
    Stage stage;
    stage.Add(R"({"PlayerUnlocks": {"levels": [{"level": 1, "XPRequired": 0}, {"level": 2, "XPRequired": 100},
                                               {"level": 3, "XPRequired": 250}]}})");
    UIPlayerLevel& level = stage.Add<UIPlayerLevel>(R"({"UIPlayerLevel": {"lerpTimeSecs": 0.5},
        "children": [{"name": "progress", "MeshRenderer": {}, "UIRadialGauge": {}}, {"name": "text_level", "TextMesh": {}}]})");
    const TextMesh& text = *level.GetObject().Find("text_level")->GetComponent<TextMesh>();
    const UIRadialGauge& gauge = *level.GetObject().Find("progress")->GetComponent<UIRadialGauge>();

    level.SetStartingXP(20);
    level.SetEndingXP(60);
    level.ResetGauge();
    level.TriggerUpdate();
    stage.Run(1.0f);
    EXPECT_EQ(text.Text(), "1");
    EXPECT_EQ(gauge.CurrentValue(), 60.0f) << "a gain within the level";
    EXPECT_EQ(level.StartingXP(), 20);

    level.SetEndingXP(400);
    level.TriggerUpdate();
    std::vector<std::string> levels;
    for (int second = 0; second < 12; ++second) {
        stage.Run(1.0f);
        if (levels.empty() || levels.back() != text.Text()) levels.push_back(text.Text());
    }
    EXPECT_THAT(levels, testing::ElementsAre("1", "2", "3"));
    EXPECT_EQ(level.StartingXP(), 251) << "two level-ups, and none past the last level";
}

TEST(TheSubtitle, ShowsAQuotedLineOnlyForAPlayerWhoWantsItAndHidesWhenItsClipEnds) {
    Stage stage;
    stage.Add(R"({"NetView": {}, "GameManager": {}})");
    stage.Step();
    UISubtitle& subtitle = stage.Add<UISubtitle>(R"({"UISubtitle": {"subtitleText": "text", "showActions": "show",
        "hideActions": "hide"}, "children": [{"name": "text", "TextMesh": {}},
        {"name": "line", "active": false},
        {"name": "show", "ActionFlow": {"nodes": [{"EnableObject": {"actionTarget": "../line"}}]}},
        {"name": "hide", "ActionFlow": {"nodes": [{"DisableObject": {"actionTarget": "../line"}}]}}]})");
    const Object& line = *subtitle.GetObject().Find("line");
    const TextMesh& text = *subtitle.GetObject().Find("text")->GetComponent<TextMesh>();

    subtitle.ShowSubtitle("ui/join_prompt", 2.0f);
    EXPECT_FALSE(subtitle.IsActive()) << "subtitles are off at first";
    EXPECT_EQ(text.Text(), "");

    GameManager::UserProfile()->enableSubtitles = true;
    subtitle.ShowSubtitle("ui/no_such_line", 2.0f);
    EXPECT_FALSE(subtitle.IsActive());
    EXPECT_EQ(text.Text(), "\"ui/no_such_line\"");

    subtitle.ShowSubtitle("ui/join_prompt", 2.0f);
    stage.Step(2);
    EXPECT_TRUE(subtitle.IsActive() && line.IsActiveSelf());
    EXPECT_EQ(text.Text(), "\"" + Localization::GetLocalizedText("ui/join_prompt") + "\"");
    stage.Run(2.2f);
    EXPECT_FALSE(subtitle.IsActive() || line.IsActiveSelf()) << "the clip is over";

    subtitle.ShowSubtitle("ui/join_prompt", 0.0f);
    stage.Run(5.0f);
    EXPECT_TRUE(subtitle.IsActive()) << "without a length it stays";
    subtitle.HideSubtitle();
    EXPECT_FALSE(subtitle.IsActive());
}

TEST(TheNotification, WelcomesThePlayerOnlyOnTheFirstArrival) {
    Stage stage;
    stage.Add(R"({"name": "Notice", "UINotification": {}, "children": [{"name": "panel", "active": false},
        {"name": "show", "ActionFlow": {"actionName": "show", "nodes": [{"EnableObject": {"actionTarget": "../panel"}}]}},
        {"name": "hide", "ActionFlow": {"actionName": "hide", "nodes": [{"DisableObject": {"actionTarget": "../panel"}}]}}]})");
    const Object& panel = *Scenes::FindObject("Notice/panel", Inactive::Include);
    AvatarBase::OnLocalPlayerSpawned.Raise(nullptr, Vec3{}, Vec3{});
    stage.Step(2);
    EXPECT_TRUE(panel.IsActiveSelf());
    stage.Run(5.2f);
    EXPECT_FALSE(panel.IsActiveSelf()) << "after five seconds";
    AvatarBase::OnLocalPlayerSpawned.Raise(nullptr, Vec3{}, Vec3{});
    stage.Step(2);
    EXPECT_FALSE(panel.IsActiveSelf()) << "only once";
    UINotification::Show(1.0f);
    stage.Step(2);
    EXPECT_TRUE(panel.IsActiveSelf());
}

}  // namespace
}  // namespace qh
