#include "game/ui/hud/ui_respawn_now.h"

#include "game/app/game_manager.h"
#include "game/ui/panel_fixture.h"

namespace qh {
namespace {

TEST_F(APanelMatch, TheRespawnPanelCountsDownAndClosesAtTheRespawn) {
    AddMatch("");
    SpawnMe(true);
    UIRespawnNow& panel = stage.Add<UIRespawnNow>(R"({"name": "Respawn", "UIRespawnNow": {
        "respawnTrigger": "None", "countDownText": "parent/Count", "killedByText": "parent/By",
        "showActions": "#show", "hideActions": "#hide"},
        "ActionFlow#show": {"actionName": "show", "nodes": [{"EnableObject": {"actionTarget": "parent"}}]},
        "ActionFlow#hide": {"actionName": "hide", "nodes": [{"DisableObject": {"actionTarget": "parent"}}]},
        "children": [{"name": "parent", "active": false, "children": [{"name": "Count", "TextMesh": {}}, {"name": "By", "TextMesh": {}}]}]})");
    Object& shown = *panel.GetObject().Find("parent");

    GameManager::OnRespawnNow.Raise(true, Time::Now() + 3.0f);
    stage.Step();
    EXPECT_TRUE(panel.IsVisible() && shown.IsActiveSelf());
    EXPECT_TRUE(GameManager::InhibitPausing);
    EXPECT_EQ(Shown(shown, "Count"), "Respawning in ... 3");
    stage.Run(1.2f);
    EXPECT_EQ(Shown(shown, "Count"), "Respawning in ... 2") << "whole seconds, rounded up";
    stage.Run(2.0f);
    EXPECT_FALSE(panel.IsVisible() || shown.IsActiveSelf()) << "closed at the respawn time";
    EXPECT_FALSE(GameManager::InhibitPausing);

    GameManager::OnRespawnNow.Raise(true, Time::Now() + 10.0f);
    GameManager::OnRespawnNow.Raise(false, 0.0f);
    EXPECT_FALSE(panel.IsVisible()) << "closed by the respawn's end";
}

}  // namespace
}  // namespace qh
