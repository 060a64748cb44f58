/*
 * Drives three HUD panels through time and checks what a player would see. The level panel turns
 * an experience gain into a gauge sweep with one celebration per level crossed, the subtitle obeys
 * a profile setting and a clip length, and the notification reacts to the local player's spawn
 * event. The subtitle and notification show and hide a child object through action flows, so those
 * tests step the stage before they look at that child.
 */
#include <set>

#include "engine/audio/sound.h"
#include "engine/render/text/text_mesh.h"
#include "engine/scene/time.h"
#include "game/app/game_manager.h"
#include "game/app/localization.h"
#include "game/avatar/avatar_base.h"
#include "game/presentation/effects/fx_manager.h"
#include "game/ui/hud/ui_notification.h"
#include "game/ui/hud/ui_player_level.h"
#include "game/ui/hud/ui_subtitle.h"
#include "game/ui/menus/ui_radial_gauge.h"
#include "support/stage.h"

namespace qh {
namespace {

/// The level-ups that have begun: one effect started and one sound played for each.
struct Celebrations {
    // Has to run after each step, since it counts by polling. Effects are told apart by their run
    // number, so one seen over many frames enters the set once. The sound has no such number and
    // is counted when it goes from silent to ringing, so two sounds that overlapped would count as
    // one.
    void Watch() {
        // The pool may not exist yet, in which case there is nothing to count.
        if (const Ref<Object> pool = Scenes::FindObject("__FXCache__")) {
            for (Object& fx : pool->Children()) {
                if (fx.IsActive()) effects.insert(FXManager::RunOf(fx));
            }
        }
        const bool ringing = SoundRef::Find("props/level_up").Emitter() >= 0;
        if (ringing && !wasRinging) ++sounds;
        wasRinging = ringing;
    }

    std::set<int> effects;
    int sounds = 0;
    bool wasRinging = false;
};

TEST(ThePlayerLevel, CelebratesEachLevelItCrossesOnceAndStopsAtTheLast) {
    Stage stage;
    // Level 2 begins at 100 XP and level 3, the last, at 250. The numbers in the test are chosen
    // around these two thresholds.
    stage.Add(R"({"PlayerUnlocks": {"levels": [{"level": 1, "XPRequired": 0}, {"level": 2, "XPRequired": 100},
                                               {"level": 3, "XPRequired": 250}]}})");
    stage.Add(R"({"FXManager": {}})");
    UIPlayerLevel& level = stage.Add<UIPlayerLevel>(R"({"UIPlayerLevel": {"lerpTimeSecs": 0.5,
        "levelUpFXPrefab": "@Effects/LevelUp", "levelUpSound": "props/level_up"},
        "children": [{"name": "progress", "MeshRenderer": {}, "UIRadialGauge": {}}, {"name": "text_level", "TextMesh": {}}]})");
    const TextMesh& text = *level.GetObject().Find("text_level")->GetComponent<TextMesh>();
    const UIRadialGauge& gauge = *level.GetObject().Find("progress")->GetComponent<UIRadialGauge>();
    Celebrations seen;
    // Advances game time in single steps and polls after each of them, because stage.Run would
    // skip over the frames in between and the counts could miss a short effect.
    const auto run = [&](float secs) {
        for (const float end = Time::Now() + secs; Time::Now() < end;) {
            stage.Step();
            seen.Watch();
        }
    };

    // Both ends of the gain are set before the gauge is reset and the update triggered. 20 to 60
    // stays below the threshold of 100, so the starting XP is left at 20.
    level.SetStartingXP(20);
    level.SetEndingXP(60);
    level.ResetGauge();
    level.TriggerUpdate();
    run(3.0f);
    EXPECT_EQ(text.Text(), "1");
    EXPECT_EQ(gauge.CurrentValue(), 60.0f) << "a gain within the level";
    EXPECT_EQ(level.StartingXP(), 20);
    EXPECT_EQ(seen.effects.size(), 0u) << "a gain within the level celebrates nothing";
    EXPECT_EQ(seen.sounds, 0);

    // From 20 to 400 crosses 100 and then 250. The panel works through the levels one after
    // another, moving its starting XP just past each threshold, and ends at 250 + 1 = 251.
    level.SetEndingXP(400);
    level.TriggerUpdate();
    std::vector<std::string> levels;
    // Samples the label once a second and keeps changes alone, so the list shows the order of the
    // levels without depending on when exactly they switch. Level 2 has to stay up long enough to
    // meet a sample.
    for (int second = 0; second < 12; ++second) {
        run(1.0f);
        if (levels.empty() || levels.back() != text.Text()) levels.push_back(text.Text());
    }
    EXPECT_THAT(levels, testing::ElementsAre("1", "2", "3"));
    EXPECT_EQ(level.StartingXP(), 251) << "two level-ups, and none past the last level";
    EXPECT_EQ(seen.effects.size(), 2u) << "an effect for each level reached";
    EXPECT_EQ(seen.sounds, 2) << "a sound for each level reached";
    // On the last level the gauge's lower end is that level's own threshold.
    EXPECT_EQ(gauge.MinValue(), 250.0f);
}

TEST(TheSubtitle, ShowsAQuotedLineOnlyForAPlayerWhoWantsItAndHidesWhenItsClipEnds) {
    Stage stage;
    stage.Add(R"({"NetView": {}, "GameManager": {}})");
    // Lets the GameManager start before its user profile is used below.
    stage.Step();
    UISubtitle& subtitle = stage.Add<UISubtitle>(R"({"UISubtitle": {"subtitleText": "text", "showActions": "show",
        "hideActions": "hide"}, "children": [{"name": "text", "TextMesh": {}},
        {"name": "line", "active": false},
        {"name": "show", "ActionFlow": {"nodes": [{"EnableObject": {"actionTarget": "../line"}}]}},
        {"name": "hide", "ActionFlow": {"nodes": [{"DisableObject": {"actionTarget": "../line"}}]}}]})");
    // The flows switch this child, while IsActive reports the subtitle's own state. The checks
    // look at both, so a state change without its flow is caught too.
    const Object& line = *subtitle.GetObject().Find("line");
    const TextMesh& text = *subtitle.GetObject().Find("text")->GetComponent<TextMesh>();

    subtitle.ShowSubtitle("ui/join_prompt", 2.0f);
    EXPECT_FALSE(subtitle.IsActive()) << "subtitles are off at first";
    // With subtitles off the call returns before it writes the text.
    EXPECT_EQ(text.Text(), "");

    GameManager::UserProfile()->enableSubtitles = true;
    subtitle.ShowSubtitle("ui/no_such_line", 2.0f);
    EXPECT_FALSE(subtitle.IsActive());
    // A term without a translation still reaches the text mesh, in quotes, but the subtitle does
    // not become active.
    EXPECT_EQ(text.Text(), "\"ui/no_such_line\"");

    subtitle.ShowSubtitle("ui/join_prompt", 2.0f);
    stage.Step(2);
    EXPECT_TRUE(subtitle.IsActive() && line.IsActiveSelf());
    EXPECT_EQ(text.Text(), "\"" + Localization::GetLocalizedText("ui/join_prompt") + "\"");
    // Slightly more than the clip's 2 seconds, so that the automatic hide has run.
    stage.Run(2.2f);
    EXPECT_FALSE(subtitle.IsActive() || line.IsActiveSelf()) << "the clip is over";

    // A length of zero sets no end time, so the subtitle waits for an explicit HideSubtitle.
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
    // The panel starts inactive, and an ordinary search would pass over it.
    const Object& panel = *Scenes::FindObject("Notice/panel", Inactive::Include);
    AvatarBase::OnLocalPlayerSpawned.Raise(nullptr, Vec3{}, Vec3{});
    stage.Step(2);
    EXPECT_TRUE(panel.IsActiveSelf());
    // The welcome lasts five seconds; the extra 0.2 leaves room for the hide flow to run.
    stage.Run(5.2f);
    EXPECT_FALSE(panel.IsActiveSelf()) << "after five seconds";
    AvatarBase::OnLocalPlayerSpawned.Raise(nullptr, Vec3{}, Vec3{});
    stage.Step(2);
    EXPECT_FALSE(panel.IsActiveSelf()) << "only once";
    // The first-arrival rule limits the welcome alone: a direct Show still opens the panel
    // afterwards.
    UINotification::Show(1.0f);
    stage.Step(2);
    EXPECT_TRUE(panel.IsActiveSelf());
}

}  // namespace
}  // namespace qh
