#include "engine/net/network.h"
#include "engine/physics/rigid_body.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_base.h"
#include "game/body/avatar_body.h"
#include "game/body/props/hat.h"
#include "game/match/game_mode.h"
#include "game/match/spawning/spawn_manager.h"
#include "game/match/spawning/spawn_point.h"
#include "support/hands.h"
#include "support/room.h"

namespace qh {
namespace {

/// A figure with a hat, and nothing to carry.
constexpr std::string_view kFigure = R"({"template": "Humanoid/Body", "NetView": {}, "AvatarBase": {}})";

/// Six free points in two rows, and the match that counts the kills.
constexpr std::string_view kPoints = R"({"name": "Points", "children": [
    {"name": "P0", "position": [0, 0, 0], "SpawnPoint": {}},
    {"name": "P1", "position": [4, 0, 0], "SpawnPoint": {}},
    {"name": "P2", "position": [8, 0, 0], "SpawnPoint": {}},
    {"name": "P3", "position": [0, 0, 8], "SpawnPoint": {}},
    {"name": "P4", "position": [4, 0, 8], "SpawnPoint": {}},
    {"name": "P5", "position": [8, 0, 8], "SpawnPoint": {}}]})";
constexpr std::string_view kMatch = R"({"name": "Match", "NetView": {}, "GameMode": {
    "currentType": "Deathmatch", "numPlayersAndBots": 3, "invulnerabilitySecs": 1.5}})";

int deaths = 0;
void CountDeath(Ref<AvatarBase>, Vec3) {
    ++deaths;
}

/// Clients, each with a figure of its own at a point that the master gave it, ready in one match; the figure of
/// client N is figures[N].
class AMatchInARoom : public testing::Test {
protected:
    explicit AMatchInARoom(int clients = 3) : room(clients, {.delayMs = 30}) {
        room.Each([&](Stage& stage) {
            AddHands(stage);
            stage.Add(R"({"template": "Game/GameVariables"})");
            stage.Add(kPoints);
            stage.Add(R"({"name": "Spawns", "NetView": {}, "SpawnManager": {}})");
            stage.Add(kMatch);
            stage.DefineTemplate("Figure", kFigure);
            GameManager::Instance()->respawnTimeSecs = 2.0f;
            AvatarBase::OnPlayerDied.Subscribe(&CountDeath);
        });
    }

    /// Brings the clients in, one by one, each with its figure placed.
    void Enter(std::initializer_list<int> clients) {
        for (const int client : clients) {
            room.Join(client);
            room.On(client, [&] {
                const Ref<AvatarBase> figure =
                    Network::Instantiate("Figure", kZero, kIdentity)->GetComponent<AvatarBase>();
                SpawnManager::RequestSpawnPosition(figure->ViewID(), Team::Undefined, SpawnGroup::Team, "", false);
            });
            ASSERT_TRUE(room.Until(client, [&] { return Find(client) && Find(client)->IsAlive(); }));
        }
        for (const int client : clients) {
            ASSERT_TRUE(room.Until(client, [&] {
                return std::ranges::all_of(clients, [&](int each) { return Find(each) && Find(each)->IsAlive(); });
            }));
        }
        room.Run(0.5f);
    }
    /// The level's script sets the match up on every client, the master last; each figure gets ready, and the
    /// master starts the round, which puts every figure on a new point. Damage counts once the start's grace is over.
    void StartMatch(std::vector<int> clients) {
        std::ranges::sort(clients, std::greater());
        for (const int client : clients) {
            room.On(client, [] { Scenes::Find<GameMode>()->ActivateGameMode(); });
        }
        const auto onAll = [&](const std::function<bool()>& done) {
            return std::ranges::all_of(clients, [&](int client) { return room.Until(client, done); });
        };
        ASSERT_TRUE(onAll([] { return GameMode::WaitingForPlayers(); }));
        for (const int client : clients) {
            room.On(client, [&] { GameMode::Get()->SetPlayerReady(Find(client), Team::Undefined, true); });
        }
        ASSERT_TRUE(onAll([&] { return GameMode::Get()->ReadyPlayers().Count() == int(clients.size()); }));
        room.On(0, [] { GameMode::Get()->SetServerState(GameMode::ServerState::RoundStarted); });
        ASSERT_TRUE(onAll([] { return GameMode::RoundStarted(); }));
        room.Run(2.0f);
    }
    /// The figure of a client, as this client sees it.
    Ref<AvatarBase> Find(int client) {
        for (const Ref<AvatarBase>& figure : AvatarBase::allAvatars) {
            if (figure->OwnerPlayer() && figure->OwnerPlayer()->ActorNumber() == client + 1) return figure;
        }
        return nullptr;
    }
    /// What a bullet of client 1 does on every client: the same hit on each one's copy of the target.
    void Shoot(int target, float damage) {
        room.Each([&] {
            const Ref<AvatarBase> victim = Find(target);
            if (!victim || !Find(1)) return;  // not in the room yet
            DamageParams hit(Find(1), WeaponType::Hellfire, damage, Find(1)->Position(), victim->Position() + kUp);
            hit.bulletVector = Normalized(victim->Position() - Find(1)->Position());
            victim->OnDamaged(hit);
        });
    }
    int Calls(std::string_view name) {
        const auto& counts = Network::CallCounts();
        const auto found = counts.find(name);
        return found == counts.end() ? 0 : found->second;
    }

    Room room;
};

TEST_F(AMatchInARoom, ALethalHitKillsOnceEverywhereAndTheRespawnIsImmuneForAWhile) {
    Enter({0, 1, 2});
    StartMatch({0, 1, 2});
    Ref<Hat> hat;
    room.Each([&] { hat = Find(2)->Body()->GetComponentInChildren<Hat>(Inactive::Include); });
    Shoot(2, 60.0f);
    Shoot(2, 60.0f);
    ASSERT_TRUE(room.Until([&] { return Find(2)->IsDead() && Find(1)->Kills() == 1 && Find(2)->Deaths() == 1; }));
    // A flying hat flutters down like a leaf, and is slowest at the top of each swing: follow its whole flight.
    std::optional<Vec3> tossedAt;
    float topSpeed = 0.0f;
    for (int frame = 0; frame < 72; ++frame) {
        room.Step();
        room.Each([&] {
            if (!hat || hat->GetObject().Parent()) return;
            if (!tossedAt) tossedAt = hat->Position();
            topSpeed = std::max(topSpeed, Length(hat->GetComponent<RigidBody>()->Velocity()));
        });
    }
    room.Each([&] {
        const AvatarBody& body = *Find(2)->Body();
        EXPECT_EQ(deaths, 1);
        EXPECT_EQ(Calls("OnKillPlayer"), 1);
        EXPECT_EQ(Find(1)->Kills(), 1) << "the killer's owner counts it, and the others hear";
        EXPECT_EQ(Find(2)->Deaths(), 1);
        EXPECT_EQ(Find(0)->Kills() + Find(2)->Kills() + Find(0)->Deaths() + Find(1)->Deaths(), 0);
        EXPECT_FALSE(body.isAlive);
        EXPECT_TRUE(std::ranges::any_of(body.rigidbodies, [](const Ref<RigidBody>& bone) {
            return bone && !bone->IsKinematic() && Length(bone->Velocity()) > 0.05f;
        })) << "a ragdoll";
        ASSERT_TRUE(hat);
        EXPECT_FALSE(hat->GetObject().Parent()) << "the hat flies";
        EXPECT_FALSE(hat->GetComponent<RigidBody>()->IsKinematic());
        EXPECT_EQ(hat->GetObject().GetLayer(), Layer::Default) << "and can be shot";
        ASSERT_TRUE(tossedAt);
        EXPECT_GT(topSpeed, 0.5f);
        EXPECT_GT(Distance(hat->Position(), *tossedAt), 0.5f);
    });

    // The owner asks the master, which brings it back after the respawn time, immune.
    ASSERT_TRUE(room.Until([&] { return !Find(2)->IsDead(); }, 4.0f));
    room.Step(2);
    room.Each([&] {
        const Ref<AvatarBase> back = Find(2);
        EXPECT_EQ(deaths, 1);
        EXPECT_TRUE(back->IsAvatarInvulnerable());
        EXPECT_TRUE(back->Body()->isAlive);
        // The owner sees no hat of its own.
        if (room.Me() != 2) EXPECT_TRUE(hat->GetObject().Parent()) << "the hat is worn again";
        EXPECT_THAT(back->Position(), IsNear(back->GetSpawnPoint()->Position(), 0.01f));
    });

    const int dealt = room.On(2, [&] { return Calls("OnDamageDealt"); });
    Shoot(2, 30.0f);
    room.Run(0.3f);
    room.Each([&] { EXPECT_EQ(Find(2)->health, room.Me() == 2 ? 100.0f : Damageable::INVULNERABLE_HEALTH); });
    EXPECT_EQ(room.On(2, [&] { return Calls("OnDamageDealt"); }), dealt) << "damage during immunity does nothing";

    ASSERT_TRUE(room.Until([&] { return !Find(2)->IsAvatarInvulnerable() && Find(2)->health == 100.0f; }, 3.0f));
    Shoot(2, 30.0f);
    EXPECT_TRUE(room.Until([&] { return Find(2)->health == 70.0f; }, 2.0f));
    room.Each([&] { EXPECT_EQ(deaths, 1); });
}

class ALateJoiner : public AMatchInARoom {};

TEST_F(ALateJoiner, SeesEachAvatarWhereItStandsAndNotAtItsPointAndHearsTheScores) {
    Enter({0, 1});
    StartMatch({0, 1});
    Shoot(0, 60.0f);
    Shoot(0, 60.0f);
    ASSERT_TRUE(room.Until(0, [&] { return Find(0)->IsDead() && Find(1)->Kills() == 1; }));
    ASSERT_TRUE(room.Until(0, [&] { return !Find(0)->IsDead(); }));
    room.Run(0.5f);

    // Each owner walks its figure off its point.
    const std::array<Vec3, 2> stands{Vec3(1.5f, 0.0f, 3.0f), Vec3(6.0f, 0.5f, 5.0f)};
    const std::array<Quat, 2> facings{Euler(0.0f, 90.0f, 0.0f), Euler(0.0f, 200.0f, 0.0f)};
    for (const int owner : {0, 1}) {
        room.On(owner, [&] { Find(owner)->GetObject().SetPose(stands[size_t(owner)], facings[size_t(owner)]); });
    }
    room.Run(0.5f);

    const std::array<int, 2> points{room.On(0, [&] { return Find(0)->SpawnIndex(); }),
                                    room.On(1, [&] { return Find(1)->SpawnIndex(); })};
    room.Join(2);
    ASSERT_TRUE(
        room.Until(2, [&] { return Find(0) && Find(1) && Find(0)->GetSpawnPoint() && Find(1)->GetSpawnPoint(); }));
    room.Run(1.0f);
    room.On(2, [&] {
        for (const int owner : {0, 1}) {
            const Ref<AvatarBase> figure = Find(owner);
            EXPECT_THAT(figure->Position(), IsNear(stands[size_t(owner)], 0.01f)) << owner;
            EXPECT_LT(Angle(figure->Rotation(), facings[size_t(owner)]), 0.5f) << owner;
            EXPECT_EQ(figure->SpawnIndex(), points[size_t(owner)]);
        }
        EXPECT_EQ(Find(1)->Kills(), 1) << "an owner in a match sends every statistic to a newcomer";
        EXPECT_EQ(Find(0)->Deaths(), 1);
    });
    room.Each([&] { EXPECT_EQ(Calls("SendSpawnPosition"), room.Me()) << "each owner tells each newcomer alone"; });
}

}  // namespace
}  // namespace qh
