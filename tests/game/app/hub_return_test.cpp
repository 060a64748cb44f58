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
    void Arrive() {
        room.On(0, [](Stage& stage) {
            stage.DefineScene("mine", R"([{"template": "__Game__"}])");
            stage.Boot();
        });
        ASSERT_TRUE(room.Until(IsInHubRoom));
    }

    static bool IsInHubRoom() { return Network::InRoom() && NetManager::GetRoomName().starts_with("townhub"); }

    Room room{1};
};

TEST_F(HubReturn, AnIdlePlayerIsTakenFromALevelToTheHubsRoom) {
    Arrive();
    room.On(0, [] {
        GameManager::LoadNetworkLevel("mine");
        GameManager::Instance()->inactivitySeconds = 1.0f;
        SimulatedDevices::Get().state.userPresent = false;
    });
    ASSERT_TRUE(room.Until([] { return !Network::Client().IsConnected() && !GameManager::IsTownLoaded(); }));
    room.On(0, [](Stage& stage) {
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
        events.MakePersistent();
        GameManager::RichPresenceLoadInstance("alpine", GameModeType::Shootout, "0", "another release");
        GameManager::RichPresenceLoadInstance("alpine", GameModeType::Robbery, "0", NetManager::ReleaseChannel());
        EXPECT_FALSE(GameManager::RichPresenceLoadInstanceCalled);
        GameManager::RichPresenceLoadInstance("alpine", GameModeType::Shootout, "0", NetManager::ReleaseChannel());
        EXPECT_EQ(GameManager::RichPresenceRoomName.size(), 36u);
    });
    EXPECT_TRUE(room.Until([] { return !Network::InRoom(); }));
    EXPECT_TRUE(room.Until([] { return IsInHubRoom() && GameManager::RichPresenceActions; }));
    room.On(0, [] {
        EXPECT_TRUE(GameManager::RichPresenceActions->IsRunning() && ScreenFader::disableFadeIn);
        GameManager::RichPresenceClearData();
        EXPECT_FALSE(ScreenFader::disableFadeIn);
    });
}

}  // namespace
}  // namespace qh
