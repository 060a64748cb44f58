#pragma once

#include "engine/base/system/files.h"
#include "game/app/game_manager.h"
#include "game/flow/action_flow.h"
#include "game/hands/grabbable.h"
#include "game/net/net_manager.h"
#include "support/room.h"

namespace qh {

/// Clients that run the game's real start-up. The global menu's notices are flows that run until they are stopped,
/// and it has the two buttons that the game manager looks for.
class Town : public Room {
public:
    static constexpr std::string_view kHubRoom = "townhub_ZQV_8396";

    using Room::Room;

    static void Boot(Stage& stage, std::string_view config = "") {
        stage.DefineTemplate("Game/UI_Pause", R"({
            "ActionFlow#lost": {"actionName": "connectionLost", "nodes": ["WaitForBool"]},
            "ActionFlow#idle": {"actionName": "inactivityDetected", "nodes": ["WaitForBool"]},
            "children": [{"template": "UI/HoldButton", "name": "button_yes"},
                         {"template": "UI/HoldButton", "name": "button_yes_home"}]})");
        stage.Boot({}, config);
    }
    static ActionFlow& Notice(std::string_view name) {
        return *ActionFlow::Find(GameManager::Instance()->pauseMenuObject, name);
    }
    /// How many players' objects there are, without the guns that they carry.
    static int Figures() {
        const auto hasOwner = [](Ref<NetView> view) { return view->Owner() && !view->GetComponent<Grabbable>(); };
        return int(std::ranges::count_if(Scenes::FindAll<NetView>(), hasOwner));
    }

    /// One after the other, so that the first is master.
    void Arrive(std::initializer_list<int> clients, std::string_view config = "") {
        if (!std::exchange(befriended, true)) BefriendAll();
        for (const int client : clients) {
            On(client, [&](Stage& stage) { Boot(stage, config); });
            EXPECT_TRUE(Until(client, Network::InRoom));
        }
        Run(0.5f);
    }

    /// Everyone leaves their room, and waits outside.
    void StepOut() {
        Each([] {
            NetManager::ignoreReconnectToMaster = true;
            NetManager::LeaveRoom(false);
        });
        EXPECT_TRUE(Until([] { return Network::Client().State() == ClientState::ConnectedToMasterserver; }));
    }

    /// Runs a request to its completion, and gives the room in which the client then is, or "failed".
    std::string Complete(int client, const std::function<void(Callback<bool>)>& request) {
        return On(client, [&](Stage& stage) -> std::string {
            const auto results = std::make_shared<std::vector<bool>>();
            request({&stage, [results](bool success) { results->push_back(success); }});
            stage.RunUntil([&] { return !results->empty(); });
            stage.Run(0.5f);
            EXPECT_EQ(results->size(), 1u) << "completions";
            return *results == std::vector{true} ? NetManager::GetRoomName() : "failed";
        });
    }
    std::string Find(int client, const std::string& level, const std::string& mode) {
        return Complete(client, [&](Callback<bool> done) { NetManager::FindRoom(level, mode, 4, true, done); });
    }

private:
    bool befriended = false;
};

}  // namespace qh
