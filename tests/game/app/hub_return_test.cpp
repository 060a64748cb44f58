/*
 * Follows one networked client from the hub's room into a level, or towards one, and back again.
 * The fixture's Room runs code as a given client through On, and Until advances it until a
 * condition holds, so the tests alternate between acting and waiting. The return is provoked by
 * idleness, by a rich presence destination and by a level that can't be loaded. Two plain tests at
 * the end cover the case in which there is no hub or other scene to fall back on and the game has
 * to fail.
 */
#include "engine/render/text/text_mesh.h"
#include "engine/scene/frame.h"
#include "engine/xr/simulated_devices.h"
#include "game/app/game_manager.h"
#include "game/net/net_manager.h"
#include "game/presentation/screen/screen_fader.h"
#include "support/room.h"

namespace qh {
namespace {

/// One client with the real global menu, which has arrived in the hub's room.
class HubReturn : public testing::Test {
protected:
    // ASSERT returns from this function only, so a test goes on after a failed arrival and its
    // later checks fail too. The level is defined before the boot so that the tests can load it by
    // name.
    void Arrive() {
        room.On(0, [](Stage& stage) {
            stage.DefineScene("mine", R"([{"template": "__Game__"}])");
            stage.Boot();
        });
        ASSERT_TRUE(room.Until(IsInHubRoom));
    }

    // Being in a room isn't enough, since a level has a room of its own; the name tells them
    // apart.
    static bool IsInHubRoom() { return Network::InRoom() && NetManager::GetRoomName().starts_with("townhub"); }

    Room room{1};
};

TEST_F(HubReturn, AnIdlePlayerIsTakenFromALevelToTheHubsRoom) {
    Arrive();
    room.On(0, [] {
        GameManager::LoadNetworkLevel("mine");
        // The limit is shortened to 1 s only after the load has been asked for, and the headset
        // then reports that nobody is wearing it.
        GameManager::Instance()->inactivitySeconds = 1.0f;
        SimulatedDevices::Get().state.userPresent = false;
    });
    ASSERT_TRUE(room.Until([] { return !Network::Client().IsConnected() && !GameManager::IsTownLoaded(); }));
    room.On(0, [](Stage& stage) {
        // The user is back before the hub is reached, but the journey isn't called off: the notice
        // shows and the hub is loaded all the same.
        SimulatedDevices::Get().state.userPresent = true;
        stage.Run(1.0f);
        EXPECT_TRUE(Scenes::FindObject("Inactivity/parent"));
    });
    EXPECT_TRUE(room.Until([] { return IsInHubRoom() && GameManager::IsTownLoaded(); }));
    room.On(0, [] { EXPECT_FALSE(Scenes::FindObject("Inactivity/parent")); });
}

TEST_F(HubReturn, ADestinationReloadsTheHubAndStartsItsStation) {
    Arrive();
    room.On(0, [](Stage& stage) {
        Object& events = stage.Add(R"({"name": "__UI_Events__", "children": [{"name": "UI_TownEvent_alpine_shootout",
            "children": [{"name": "!launch", "ActionFlow": {"actionName": "launch_event", "nodes": ["WaitForBool"]}}]}]})");
        // The hub is loaded again on the way, which would destroy the station's object if it
        // belonged to the scene.
        events.MakePersistent();
        // Neither of these two calls may start anything: one carries another release channel, and
        // the other asks for a mode that has no station among the events. The third call matches
        // in both respects and is accepted.
        GameManager::RichPresenceLoadInstance("alpine", GameModeType::Shootout, "0", "another release");
        GameManager::RichPresenceLoadInstance("alpine", GameModeType::Robbery, "0", NetManager::ReleaseChannel());
        EXPECT_FALSE(GameManager::RichPresenceLoadInstanceCalled);
        GameManager::RichPresenceLoadInstance("alpine", GameModeType::Shootout, "0", NetManager::ReleaseChannel());
        EXPECT_EQ(GameManager::RichPresenceRoomName.size(), 36u);
    });
    // The player is in a hub room already, so leaving it has to be seen first; otherwise the next
    // wait could be met by the old room.
    EXPECT_TRUE(room.Until([] { return !Network::InRoom(); }));
    EXPECT_TRUE(room.Until([] { return IsInHubRoom() && GameManager::RichPresenceActions; }));
    room.On(0, [] {
        // The fade-in stays disabled while the station's flow runs, until the presence data is
        // cleared.
        EXPECT_TRUE(GameManager::RichPresenceActions->IsRunning() && ScreenFader::disableFadeIn);
        GameManager::RichPresenceClearData();
        EXPECT_FALSE(ScreenFader::disableFadeIn);
    });
}

TEST_F(HubReturn, ABrokenLevelNeverEntersAndThePlayerIsTakenBackToTheHub) {
    Arrive();
    room.On(0, [](Stage& stage) {
        // This object exists only in the hub as it was before. When it is gone, the hub must have
        // been loaded anew and not merely kept.
        stage.Add(R"({"name": "LeftInTheOldHub"})");
        // Dock is sound and comes before the faulty Pier, so finding no Dock shows that the level
        // is refused as a whole and not from the fault onwards.
        stage.DefineScene("sunk", R"([{"name": "Dock", "BoxCollider": {}},
            {"name": "Pier", "AimIK": {"target": "Gone"}}])");
        GameManager::LoadNetworkLevel("sunk");
        ASSERT_TRUE(stage.RunUntil([] { return bool(Scenes::FindObject("LevelRefused/parent")); }));
        // The load fault is expected here and is declared to the stage by number.
        stage.ExpectFaults(1);
        EXPECT_FALSE(Scenes::FindObject("Dock")) << "half of the level has entered";
        EXPECT_TRUE(stage.log.Contains(R"(scenes/sunk.json: objects[Pier].AimIK.target: there is no object "Gone")"));
        const Ref<Object> info = Scenes::FindObject("LevelRefused/parent/_info/header_text");
        EXPECT_THAT(info->GetComponent<TextMesh>()->Text(), testing::HasSubstr("scenes/sunk.json: objects[Pier]"));
    });
    EXPECT_TRUE(room.Until(
        [] { return !Scenes::FindObject("LevelRefused/parent") && IsInHubRoom() && GameManager::IsTownLoaded(); },
        20.0f));
    room.On(0, [](Stage& stage) {
        stage.Run(3.0f);  // the hub's own fade in
        EXPECT_FALSE(Scenes::FindObject("LeftInTheOldHub")) << "the hub was not loaded again";
        EXPECT_FALSE(GameManager::IsLoadingCameraEnabled());
        EXPECT_FALSE(Application::IsQuitRequested());
    });
}

/// With nothing to go back to, the game ends and the process fails.
void ExpectTheGameToEnd(std::string_view broken, std::string_view asked) {
    Stage stage;
    // The position is a word where numbers belong, so the scene can't be read and the log must
    // name that very field.
    stage.DefineScene(broken, R"([{"name": "A", "position": "here"}])");
    stage.Boot(asked);
    EXPECT_TRUE(stage.RunUntil(Application::HasFailed));
    stage.ExpectFaults(1);
    EXPECT_TRUE(stage.log.Contains(fmt::format("scenes/{}.json: objects[A].position", broken)));
    EXPECT_FALSE(Scenes::FindObject("A"));
}

TEST(ABrokenScene, EndsTheGameWhenItIsTheHub) {
    // No scene is asked for, so the boot goes to the hub, which is the broken one.
    ExpectTheGameToEnd("townhub", "");
}

TEST(ABrokenScene, EndsTheGameWhenItIsTheSceneAskedFor) {
    // Only the requested scene is broken. The game still ends instead of turning to the intact
    // hub, because no hub had been reached yet.
    ExpectTheGameToEnd("sunk", "sunk");
}

}  // namespace
}  // namespace qh
