/*
 * Runs two clients with a 50 ms delay and checks what hangs on the master: changing the level,
 * starting a shared action and handing over when its player is away. Client 0 is the master at
 * first, so refusals are tried from client 1.
 */
#include "engine/xr/simulated_devices.h"
#include "town.h"

namespace qh {
namespace {

using testing::ElementsAre;

/// Lets a client send the master's call.
struct Forger : Component {
    // Binds the empty Load to the name of the game manager's own call, so that calling it sends
    // that name to the others.
    static void Describe(Type<Forger>& type) { type.Remote("OnLoadNetworkLevel", &Forger::Load, Sender::Anyone); }
    void Load(const std::string&) {}
};

TEST(GameManagerRoom, OnlyTheMasterChangesTheLevel) {
    Town town(2, {.delayMs = 50});
    town.Each([](Stage& stage) { stage.DefineScene("mine", R"([{"template": "__Game__"}])"); });
    town.Arrive({0, 1});
    town.On(1, [] {
        GameManager::Instance()->SendLoadLevel("mine", false);
        Types::Register<Forger>();
        // The component sits on the game manager's object because the call goes out through that
        // object's view.
        GameManager::Instance()->GetObject().AddComponent<Forger>();
        GameManager::Instance()->netView->Call(&Forger::Load, To::Others, "mine");
    });
    // Three seconds is far longer than the delay, so a level that has not changed by now was
    // refused and is not merely late.
    town.Run(3.0f);
    EXPECT_THAT(town.Each(GameManager::IsTownLoaded), ElementsAre(true, true));
    EXPECT_TRUE(town.On(0, [](Stage& stage) { return stage.log.Contains("OnLoadNetworkLevel"); })) << "the refusal";

    town.On(0, [] { GameManager::Instance()->SendLoadLevel("mine", false); });
    EXPECT_TRUE(town.Until([] { return GameManager::CurrentSceneName() == "mine"; }));
    town.Each([] { EXPECT_TRUE(NetManager::DropInNetworkPlayer(false)); });
    town.Run(1.0f);
    EXPECT_THAT(town.Each(Town::Figures), ElementsAre(2, 2));
}

TEST(GameManagerRoom, ANetworkActionStartsOnEveryClient) {
    Town town(2, {.delayMs = 50});
    town.Arrive({0, 1});
    Ref<ActionFlow> ring;
    town.Each([&](Stage& stage) {
        ring = stage.Add<ActionFlow>(
            R"({"name": "Gong", "ActionFlow": {"actionName": "ring", "nodes": ["WaitForBool"]}})");
    });
    town.On(1, [&] {
        GameManager::Instance()->SendNetworkAction(ring->GetObject(), "ring");
        EXPECT_FALSE(ring->IsRunning()) << "it goes by way of the server";
    });
    EXPECT_TRUE(town.Until([&] { return ring->IsRunning(); }));
}

TEST(GameManagerRoom, AnAbsentMasterHandsOffLeavesAndIsToldOnReturn) {
    Town town(2, {.delayMs = 50});
    town.Arrive({0, 1});
    town.On(0, [] {
        GameManager::Instance()->inactivitySeconds = 3.0f;
        SimulatedDevices::Get().state.userPresent = false;
    });
    town.Run(2.5f);
    EXPECT_THAT(town.Each(NetManager::GetPlayerCount), ElementsAre(2, 2));
    // 2.5 s was still under the limit of 3 s; 4 s in all is past it, with a second left for the
    // hand-over. The leaver then counts 0 players and the other client 1.
    town.Run(1.5f);
    EXPECT_THAT(town.Each(NetManager::GetPlayerCount), ElementsAre(0, 1));
    EXPECT_TRUE(town.On(1, Network::IsMasterClient));

    town.On(0, [](Stage& stage) {
        EXPECT_TRUE(stage.log.Contains("Switching master client"));
        // No notice runs while nobody is there to see it; it starts within three steps of the
        // player's return.
        EXPECT_FALSE(Town::Notice("inactivityDetected").IsRunning() || Town::Notice("connectionLost").IsRunning());
        SimulatedDevices::Get().state.userPresent = true;
        stage.Step(3);
        EXPECT_TRUE(Town::Notice("inactivityDetected").IsRunning());
    });
}

}  // namespace
}  // namespace qh
