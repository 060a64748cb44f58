/*
 * Runs a trap through its states, from idle through armed and activated to the blast and its end.
 * Most cases play on an offline master with a round in progress, once in a mode without waves and
 * once in one with them. A trap arms when it lands, and a shot or a body in its volume sets it
 * off; some tests let physics bring the contact about, others call the handlers directly to choose
 * it exactly. The last two use a room of two clients and a stage with no round.
 */
#include "game/weapons/throwables/trap.h"
#include "../../match/match_fixture.h"
#include "bench.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/components/renderer.h"
#include "support/hands.h"
#include "support/player.h"
#include "support/room.h"

namespace qh {
namespace {

using State = GameMode::ServerState;
using TrapMsg = Trap::TrapMsg;

constexpr Vec3 kShelf{0.3f, 1.2f, 0.6f};

/// Ground with a navigation mesh and a wall at one side.
constexpr const char* kYard = R"({"name": "Yard", "NavSurface": {"size": [24, 6, 24]}, "children": [
    {"name": "Ground", "position": [0, -0.5, 0], "layer": "Ground", "BoxCollider": {"size": [20, 1, 20]}},
    {"name": "Wall", "position": [0, 1.5, 6], "layer": "Stone", "BoxCollider": {"size": [8, 3, 0.4]}}]})";

/// A round of the mode of that type in progress, on an offline master with a yard to throw traps in.
class Traps : public testing::TestWithParam<std::string_view> {
protected:
    Traps() {
        DefineMatch(stage);
        Types::Register<Dummy>();
        stage.Add(kYard);
        JoinOfflineRoom(stage);
        mode = &StartMode<KillRace>(stage, fmt::format(R"({{"name": "Match", "NetView": {{}}, "KillRace": {{
            "currentType": "{}", "numPlayersAndBots": 4, "defaultRoundTimeoutSecs": 300}}}})",
                                                       Mode()));
        // The round must be running before a trap is added, since outside one the master ends a
        // trap at once.
        mode->SetServerState(State::RoundStarted);
        stage.Step(3);
    }
    std::string_view Mode() const { return GetParam(); }

    static Trap& AddTrap(Vec3 at = {0, 0.6f, 0}) {
        return *Network::Instantiate(Network::NameOf(*Templates::Find("Weapons/Trap")), at, kIdentity)
                    ->GetComponent<Trap>();
    }
    /// Lets it fall onto what lies below.
    void Drop(Trap& trap) {
        // The body must stop being kinematic to fall. The result of the wait is ignored, so a trap
        // that finds nothing to arm on comes back idle, and the caller has to check the state.
        trap.itemRB()->SetKinematic(false);
        stage.RunUntil([&] { return trap.State() != TrapMsg::Idle; }, 2.0f);
    }
    static bool Gone(const Ref<Trap>& trap) { return !trap || !trap->GetObject().IsActive(); }
    static Collision Landing(Vec3 point, Vec3 normal) {
        Collision collision = Knock(kZero);
        collision.points[0] = {.point = point, .normal = normal};
        return collision;
    }

    Stage stage;
    Ref<KillRace> mode;
};

TEST_P(Traps, ATrapArmsOnWalkableGroundAndOnNothingSteepOrFarFromIt) {
    Trap& trap = AddTrap();
    // Called through the base class, the handler is reachable whatever access Trap gives its
    // override.
    Component& contacts = trap;
    // The wall's near face is at z = 6 - 0.2 = 5.8. The slope's normal leans atan(1 / 0.5), about
    // 63 degrees, from the vertical, just past the limit. The ledge is level, so its height alone
    // rules it out.
    contacts.OnCollisionEnter(Landing({0, 0, 5.8f}, kBack));                      // the wall
    contacts.OnCollisionEnter(Landing({3, 0, 3}, Normalized(Vec3(1, 0.5f, 0))));  // steeper than 60 degrees
    contacts.OnCollisionEnter(Landing({3, 3, 3}, kUp));                           // a ledge far above the mesh
    EXPECT_EQ(trap.State(), TrapMsg::Idle);
    EXPECT_TRUE(trap.IsGrabbable());

    // The refused contacts must leave no mark: the same trap still arms once it really lands.
    Drop(trap);
    EXPECT_EQ(trap.State(), TrapMsg::Armed);
    EXPECT_FALSE(trap.IsGrabbable());
    EXPECT_TRUE(trap.itemRB()->IsKinematic());
    EXPECT_NEAR(trap.Position().y, 0.005f, 0.01f) << "it settles on the ground";
    EXPECT_THAT(trap.GetObject().Up(), IsNear(kUp));
    stage.Run(1.0f);
    EXPECT_TRUE(IsHeard("throwables/arm_hum")) << "its content calls OnArmed";
}

TEST_P(Traps, AShotSetsOffAnArmedTrapWhichShocksAllNearForItsPeriodAndEnds) {
    Trap& trap = AddTrap();
    DamageParams shot(nullptr, WeaponType::Hellfire, 35, kZero, trap.Position());
    EXPECT_FALSE(trap.OnDamaged(shot)) << "not armed yet";
    Drop(trap);
    // The dummies stand about 2.1 m and 7 m away, one within the blast and one beyond it. The
    // fighter is as near as the first, so sparing it cannot be put down to distance.
    Dummy& dummy = AddDummy(stage, trap.Position() + Vec3(2, 0.5f, 0));
    Dummy& far = AddDummy(stage, trap.Position() + Vec3(7, 0.5f, 0));
    const Ref<AvatarBase> fighter =
        Network::Instantiate("Fighter", trap.Position() + Vec3(-2, 0.5f, 0), kIdentity)->GetComponent<AvatarBase>();
    const float health = fighter->health;

    EXPECT_TRUE(trap.OnDamaged(shot));
    EXPECT_EQ(trap.State(), TrapMsg::Activated);
    ASSERT_TRUE(stage.RunUntil([&] { return trap.State() == TrapMsg::Explode; }, 1.0f)) << "its content explodes it";
    const float exploded = Time::Now();
    // The plain reference dangles once the trap is destroyed, whereas a Ref can still be asked
    // whether it is there.
    const Ref<Trap> kept = trap;
    ASSERT_TRUE(stage.RunUntil([&] { return Gone(kept); }, 3.0f));
    EXPECT_NEAR(Time::Now() - exploded, 2.0f, 0.05f);

    // At the blast and then every 0.2 s in the two seconds.
    EXPECT_GE(dummy.hits.size(), 10u);
    // Two seconds at 0.2 s make ten pulses after the first, eleven in all; the last falls together
    // with the end and may be lost.
    EXPECT_LE(dummy.hits.size(), 11u);
    for (const DamageParams& hit : dummy.hits) EXPECT_EQ(hit.damage, 80.0f);
    EXPECT_EQ(dummy.hits[0].weapon, WeaponType::LightningTrap);
    EXPECT_TRUE(far.hits.empty());
    const bool waves = Mode() == "Horde";
    EXPECT_EQ(fighter->health < health, !waves) << "avatars are spared in the wave modes";
}

TEST_P(Traps, OnlyItsTriggerLayersSetItOffAndNoAvatarInTheWaveModes) {
    Trap& trap = AddTrap();
    Drop(trap);
    Component& volume = trap;
    const Ref<AvatarBase> fighter =
        Network::Instantiate("Fighter", trap.Position(), kIdentity)->GetComponent<AvatarBase>();
    volume.OnTriggerEnter(*fighter->GetComponent<Collider>());
    EXPECT_EQ(trap.State(), Mode() == "Horde" ? TrapMsg::Armed : TrapMsg::Activated);
    Destroy(fighter->GetObject());

    Trap& second = AddTrap({2, 0.6f, 2});
    Drop(second);
    Object& stone = stage.Add(R"({"layer": "Stone", "SphereCollider": {"radius": 0.1}, "position": [2, 0.2, 2]})");
    // A refused collider leaves the trap armed, so the same trap can then be tried with a dummy.
    static_cast<Component&>(second).OnTriggerEnter(*stone.GetComponent<Collider>());
    EXPECT_EQ(second.State(), TrapMsg::Armed);
    static_cast<Component&>(second).OnTriggerEnter(*AddDummy(stage, {2, 0.2f, 2}).GetComponent<Collider>());
    EXPECT_EQ(second.State(), TrapMsg::Activated);
}

TEST_P(Traps, AnEndThatArrivesBeforeItsPeriodHidesTheTrapOnlyUntilThen) {
    Trap& trap = AddTrap();
    Drop(trap);
    trap.OnNetworkTrapMsg(int(TrapMsg::Explode));
    // Both messages come in the same frame, so the end arrives with the whole two-second period
    // still to run. The trap stays active with its renderers off, and goes when the period is
    // over.
    trap.OnNetworkTrapMsg(int(TrapMsg::Destruct));
    stage.Step();
    const Ref<Trap> kept = trap;
    ASSERT_FALSE(Gone(kept));
    for (const Ref<Renderer>& renderer : trap.GetComponentsInChildren<Renderer>()) EXPECT_FALSE(renderer->IsEnabled());
    EXPECT_TRUE(stage.RunUntil([&] { return Gone(kept); }, 2.5f));
}

TEST_P(Traps, ATrapDisarmedBeforeItGoesOffNeverExplodes) {
    Trap& trap = AddTrap();
    Drop(trap);
    Dummy& dummy = AddDummy(stage, trap.Position() + Vec3(1, 0.5f, 0));
    DamageParams shot(nullptr, WeaponType::Hellfire, 35, kZero, trap.Position());
    ASSERT_TRUE(trap.OnDamaged(shot));
    // This call falls due 0.1 s after the disarming, and the content's own blast would come within
    // a second of the activation. The 1.5 s outlast both, so either one getting through would
    // leave a hit.
    trap.CallAfter(0.3f, &Trap::Explode);  // as content that times the blast by name would
    stage.Run(0.2f);
    ASSERT_EQ(trap.State(), TrapMsg::Activated);

    trap.Disarm();  // which resets every copy
    stage.Run(1.5f);
    EXPECT_EQ(trap.State(), TrapMsg::Idle);
    EXPECT_TRUE(dummy.hits.empty());
}

TEST_P(Traps, ATrapTakenInTheHandAndThrownArmsWhereItLands) {
    AddHands(stage);
    SpawnBareAvatar(stage);
    Player player;
    Trap& trap = AddTrap(kShelf);
    player.Reach(Controller::Right, trap.Position());
    player.Grip(Controller::Right);
    ASSERT_EQ(trap.CurrentHand(), &HandOf(Controller::Right));
    EXPECT_EQ(trap.AttackerViewID(), AvatarPlayer::GetLocalAvatar()->ViewID());
    player.Throw(Controller::Right, {0, 1, 2});
    EXPECT_FALSE(trap.CurrentHand());
    EXPECT_TRUE(stage.RunUntil([&] { return trap.State() == TrapMsg::Armed; }, 3.0f));
}

INSTANTIATE_TEST_SUITE_P(, Traps, testing::Values("Deathmatch", "Horde"));

TEST(TrapsInARoom, OneThrownByAGuestArmsForBothAndOnlyTheMastersBlastHurts) {
    Room room(2, {.delayMs = 30});
    Player player;
    Ref<KillRace> mode;
    Ref<Trap> trap;
    Ref<Dummy> dummy;
    // Both clients build the same yard, hands and mode before they join, and the avatars come
    // after. The master, client 0, then starts the mode and the round for both.
    room.Each([&](Stage& stage) {
        DefineMatch(stage);
        AddHands(stage);
        Types::Register<Dummy>();
        stage.Add(R"({"template": "Game/GameVariables"})");
        stage.Add(kYard);
        mode = &stage.Add<KillRace>(R"({"name": "Match", "NetView": {}, "KillRace": {"currentType": "Deathmatch",
            "numPlayersAndBots": 4, "defaultRoundTimeoutSecs": 300}})");
    });
    room.Join();
    room.Each([&](Stage& stage) { SpawnBareAvatar(stage); });
    room.On(0, [&] { mode->ActivateGameMode(); });
    room.Run(0.6f);
    room.On(0, [&] { mode->SetServerState(GameMode::ServerState::RoundStarted); });
    ASSERT_TRUE(room.Until([] { return GameMode::MatchInProgress(); }));

    room.On(1, [&] { Network::Instantiate(Network::NameOf(*Templates::Find("Weapons/Trap")), kShelf, kIdentity); });
    ASSERT_TRUE(room.Until([&] { return !Scenes::FindAll<Trap>().empty(); }));
    room.Each([&] { trap = Scenes::FindAll<Trap>().front(); });
    room.On(1, [&] {
        player.Reach(Controller::Right, trap->Position());
        player.Grip(Controller::Right);
        player.Throw(Controller::Right, {0, 1, 2});
    });
    ASSERT_TRUE(room.Until([&] { return trap->State() == Trap::TrapMsg::Armed; }, 3.0f));

    // Each client has its own dummy beside its own copy of the trap, so a hit on client 1 would
    // show that it applied damage too.
    room.Each([&](Stage& stage) { dummy = AddDummy(stage, trap->Position() + Vec3(1, 0.5f, 0)); });
    room.On(0, [&] {
        DamageParams shot(nullptr, WeaponType::Hellfire, 35, kZero, trap->Position());
        EXPECT_TRUE(trap->OnDamaged(shot));
    });
    // Up to a second from shot to blast and two for the period leave about one to spare for the
    // delay.
    EXPECT_TRUE(room.Until([&] { return !trap || !trap->GetObject().IsActive(); }, 4.0f));
    // The comparison asks for no hits on client 1 and at least one on client 0.
    room.Each([&] { EXPECT_EQ(dummy->hits.empty(), room.Me() == 1) << "the master alone applies it"; });
}

TEST(TrapsOutsideARound, TheMasterEndsATrapAtOnce) {
    Stage stage;
    EnterRange(stage);
    const Ref<Object> object =
        Network::Instantiate(Network::NameOf(*Templates::Find("Weapons/Trap")), {0, 1, -3}, kIdentity);
    const Ref<Trap> trap = object->GetComponent<Trap>();
    // No round is started on this stage. The limit of 0.2 s is far below the two seconds a blast
    // lasts, so the trap cannot have ended that way.
    EXPECT_TRUE(stage.RunUntil([&] { return !trap || !trap->GetObject().IsActive(); }, 0.2f));
}

}  // namespace
}  // namespace qh
