#include "engine/navigation/navigation.h"
#include "engine/net/network.h"
#include "engine/physics/physics.h"
#include "engine/scene/loading/templates.h"
#include "game/ai/bots/bot_node.h"
#include "game/ai/monsters/monster_base.h"
#include "game/avatar/avatar_player.h"
#include "game/core/pools/scene_pool.h"
#include "game/match/game_mode.h"
#include "game/match/game_variables_manager.h"
#include "game/match/spawning/item_spawner.h"
#include "game/match/spawning/respawn_anchor.h"
#include "game/match/spawning/spawn_manager.h"
#include "game/match/spawning/spawn_point.h"
#include "game/match/triggers/ready_up_trigger.h"
#include "game/net/net_manager.h"
#include "game/weapons/throwables/throwable.h"
#include "support/player.h"
#include "support/stage.h"

namespace qh {
namespace {

using Type = SpawnPoint::SpawnType;
using Cover = SpawnPoint::CoverMask;

struct Level {
    std::string_view scene;
    GameModeType mode;
    int redPlaces, bluePlaces, freePlaces;  ///< player spawn points of each team
    int readyRings;
    int lobbyPlaces;   ///< one for everyone who can take part
    bool roams;        ///< its bots walk between waypoints
    bool bots = true;  ///< its mode fills empty places with bots
};

void PrintTo(const Level& level, std::ostream* out) {
    *out << level.scene;
}

std::string Describe(const std::vector<NavPiece>& pieces) {
    std::string text;
    for (const NavPiece& piece : pieces) text += fmt::format(" {:.1f} m2 at {};", piece.area, piece.point);
    return text;
}

bool Has(Cover mask, Cover pose) {
    return (mask & pose) != Cover::None;
}

/// Each shipped level, loaded as a player would find it, before anyone has arrived.
class ALevel : public testing::TestWithParam<Level> {
protected:
    ALevel() {
        stage.Load(GetParam().scene);
        NetManager::TakeOffline();
        stage.Run(1.5f);
    }

    /// Ground that a figure can stand on, in the piece of the mesh that holds everything else.
    static bool OnTheGround(Vec3 point, float within = 0.3f) { return Navigation::PieceAt(point, within) == 0; }

    static std::vector<Ref<SpawnPoint>> Points(Type type) {
        std::vector<Ref<SpawnPoint>> points;
        for (const Ref<SpawnPoint>& point : SpawnManager::AllPoints()) {
            if (point && point->pointType == type) points.push_back(point);
        }
        return points;
    }

    /// Steps onto the ring nearest the local player and faces its sign; none when that did not ready the player.
    Ref<ReadyUpTrigger> ReadyOnTheNearestRing() {
        const Ref<AvatarPlayer> player = AvatarPlayer::GetLocalAvatar();
        Ref<ReadyUpTrigger> ring;
        for (const Ref<ReadyUpTrigger>& nearby : Scenes::FindAll<ReadyUpTrigger>()) {
            if (!ring ||
                Distance(nearby->Position(), player->Position()) < Distance(ring->Position(), player->Position()))
                ring = nearby;
        }
        if (!ring) return nullptr;
        Player().StepTo(ring->Position());
        Player().Face(ring->Position() + ring->Forward() * 0.9f + Vec3(0.0f, 1.3f, 0.0f));  // its sign
        if (!stage.RunUntil([&] { return GameMode::Get()->IsAvatarReady(player); }, 1.0f)) return nullptr;
        return ring;
    }

    Stage stage;
};

TEST_P(ALevel, WaitsForPlayersInItsMode) {
    ASSERT_TRUE(AvatarPlayer::LocalPlayerHasSpawned());
    EXPECT_EQ(AvatarPlayer::GetLocalAvatar()->GetSpawnPoint()->pointType, Type::Lobby);
    ASSERT_TRUE(GameMode::IsValid());
    EXPECT_EQ(GameMode::CurrentGameType(), GetParam().mode);
    EXPECT_TRUE(GameMode::WaitingForPlayers());
    EXPECT_EQ(GameMode::Get()->allowBots, GetParam().bots);
    EXPECT_GE(GameVariablesManager::KillCount(), 10);

    stage.Run(12.0f);
    EXPECT_TRUE(GameMode::WaitingForPlayers()) << "nobody has readied, so nobody plays";
    EXPECT_EQ(GameMode::Get()->ReadyPlayers().Count(), 0);
}

TEST_P(ALevel, IsOnePieceOfGroundThatHoldsEveryPlaceAndEveryStand) {
    const std::vector<NavPiece> pieces = Navigation::Pieces();
    ASSERT_EQ(pieces.size(), 1u) << "what nobody can reach only strands a bot:" << Describe(pieces);

    int red = 0, blue = 0, free = 0;
    for (const Ref<SpawnPoint>& point : Points(Type::Player)) {
        EXPECT_TRUE(OnTheGround(point->position())) << point->GetObject().Path();
        (point->team == Team::Red ? red : point->team == Team::Blue ? blue : free) += 1;
    }
    EXPECT_EQ(red, GetParam().redPlaces);
    EXPECT_EQ(blue, GetParam().bluePlaces);
    EXPECT_EQ(free, GetParam().freePlaces);
    EXPECT_EQ(Points(Type::Lobby).size(), size_t(GetParam().lobbyPlaces))
        << "everyone who takes part arrives somewhere";
    for (const Ref<SpawnPoint>& point : Points(Type::Lobby)) {
        EXPECT_TRUE(OnTheGround(point->position())) << point->GetObject().Path();
    }

    int rings = 0;
    for (const Ref<ReadyUpTrigger>& ring : Scenes::FindAll<ReadyUpTrigger>()) {
        ++rings;
        EXPECT_EQ(ring->gameMode, GameMode::Get()) << ring->GetObject().Path();
        EXPECT_TRUE(OnTheGround(ring->Position())) << ring->GetObject().Path();
    }
    EXPECT_EQ(rings, GetParam().readyRings);

    // A stand is reached when a hand gets to its gun from the ground beside it. Its height band is the one bots
    // walk in, or their sector lists never hold it. A bot throws nothing, so it must not go for what is thrown.
    for (const Ref<ItemSpawner>& stand : Scenes::FindAll<ItemSpawner>(Inactive::Include)) {
        EXPECT_TRUE(stand->IsEnabled()) << stand->GetObject().Path() << " turned itself off";
        if (stand->itemPrefab && stand->itemPrefab->GetComponent<Throwable>()) {
            EXPECT_EQ(stand->GetItemRating(), ItemRating::Ignore) << stand->GetObject().Path() << " lures bots";
        } else {
            EXPECT_GT(stand->GetItemRating(), ItemRating::Default)
                << stand->GetObject().Path() << " offers nothing better";
        }
        if (stand->GetObject().IsActive()) {
            EXPECT_TRUE(OnTheGround(stand->Position(), 0.9f)) << stand->GetObject().Path();
            EXPECT_EQ(std::floor(stand->Position().y), 0.0f) << stand->GetObject().Path();
        }
    }
    for (const Ref<ItemSpawnPoint>& place : Scenes::FindAll<ItemSpawnPoint>(Inactive::Include)) {
        EXPECT_TRUE(OnTheGround(place->Position(), 0.9f)) << place->GetObject().Path();
    }
}

TEST_P(ALevel, LetsBotsRoamAllOfIt) {
    const FastList<Ref<BotNode>>& waypoints = BotNode::AllWaypoints;
    if (!GetParam().roams) {
        EXPECT_EQ(waypoints.Count(), 0);
        return;
    }
    ASSERT_GE(waypoints.Count(), 8);
    for (const Ref<BotNode>& waypoint : waypoints) {
        EXPECT_TRUE(OnTheGround(waypoint->Position(), 0.1f)) << waypoint->GetObject().Path() << " is not in the open";
        float nearest = kInfinity;
        for (const Ref<BotNode>& other : waypoints) {
            if (other != waypoint) nearest = std::min(nearest, Distance(waypoint->Position(), other->Position()));
        }
        EXPECT_LT(nearest, 8.0f) << waypoint->GetObject().Path() << " stands apart";
    }
    // Whatever a bot goes for lies near a waypoint, so that roaming passes by it.
    std::vector<Vec3> goals;
    for (const Ref<SpawnPoint>& point : Points(Type::Player)) goals.push_back(point->position());
    for (const Ref<ItemSpawner>& stand : Scenes::FindAll<ItemSpawner>()) goals.push_back(stand->Position());
    for (const Vec3 goal : goals) {
        float nearest = kInfinity;
        for (const Ref<BotNode>& waypoint : waypoints)
            nearest = std::min(nearest, Distance(goal, waypoint->Position()));
        EXPECT_LT(nearest, 6.0f) << fmt::format("{}", goal);
    }
}

/// A place with cover hides a crouching bot from every enemy place, and lets it lean or stand out to shoot.
TEST_P(ALevel, HidesACrouchingBotAndLetsItShootStandingUp) {
    for (const Ref<SpawnPoint>& point : Points(Type::Player)) {
        if (point->coverMask == Cover::None) continue;
        const std::string name = point->GetObject().Path();
        EXPECT_TRUE(Has(point->coverMask, Cover::Crouched)) << name;
        ASSERT_FALSE(point->ValidAttackPositions().empty()) << name << " has no enemies";

        Cover canShoot = Cover::None;
        for (const auto& [enemy, poses] : point->ValidAttackPositions()) {
            EXPECT_FALSE(Has(poses, Cover::Crouched)) << name << " is in the open to " << enemy->GetObject().Path();
            canShoot = canShoot | (poses & point->coverMask);

            const Vec3 head = point->position() + Vec3(0.0f, 1.0f, 0.0f);
            const Vec3 enemyHead = enemy->position() + Vec3(0.0f, 1.5f, 0.0f);
            const std::optional<RaycastHit> hit = Physics::Raycast(Ray(head, enemyHead - head), 2.5f);
            EXPECT_TRUE(hit) << name << ": nothing within reach stands between its head and "
                             << enemy->GetObject().Path();
        }
        EXPECT_NE(canShoot, Cover::None) << name << " cannot shoot from any pose it offers";
    }
}

/// The round's respawn takes a player off the ring where they readied: they stay in the match, and the rings come back.
TEST_P(ALevel, KeepsAPlayerWhoReadiedOnARingInTheMatchFromRoundToRound) {
    const Ref<AvatarPlayer> player = AvatarPlayer::GetLocalAvatar();
    ASSERT_TRUE(player);
    const Ref<ReadyUpTrigger> ring = ReadyOnTheNearestRing();
    ASSERT_TRUE(ring);
    EXPECT_TRUE(ring->IsTaken());

    ASSERT_TRUE(stage.RunUntil([] { return GameMode::RoundStarted(); }, 12.0f));
    stage.Run(3.0f);
    ASSERT_TRUE(player->GetSpawnPoint());
    EXPECT_EQ(player->GetSpawnPoint()->pointType, Type::Player);
    EXPECT_GT(Distance(player->Position(), ring->Position()), 1.0f)
        << "the round has not taken the player off the ring";
    EXPECT_TRUE(GameMode::Get()->IsAvatarReady(player)) << "stepping off the ring took the player out of the match";
    EXPECT_FALSE(stage.log.Contains("Player NOT READY"));

    // The next round here, as when no next level is loaded.
    GameMode::Get()->EndTheRound();
    stage.Run(4.0f);
    GameMode::Get()->SyncServerState(GameMode::ServerState::WaitingForPlayers);
    ASSERT_TRUE(stage.RunUntil([] { return GameMode::WaitingForPlayers(); }, 2.0f));
    EXPECT_TRUE(stage.RunUntil([&] { return ring->GetObject().IsActive(); }, 1.0f)) << "the rings are back to ready on";
    ASSERT_TRUE(stage.RunUntil([] { return GameMode::RoundStarted(); }, 15.0f));
    EXPECT_TRUE(GameMode::Get()->IsAvatarReady(player)) << "the player is in the next round too";
    stage.Run(15.0f);
    EXPECT_EQ(Scenes::ActiveName(), GetParam().scene) << "the last round's board took the player away";
}

/// Whoever falls through the world goes no further: a player in the round dies below it and comes back on the ground,
/// and a monster is taken back into its pool with no kill to count.
TEST_P(ALevel, TakesBackWhateverFallsThroughTheWorld) {
    const Ref<AvatarPlayer> player = AvatarPlayer::GetLocalAvatar();
    ASSERT_TRUE(player);
    ASSERT_TRUE(ReadyOnTheNearestRing());
    ASSERT_TRUE(stage.RunUntil([] { return GameMode::RoundStarted(); }, 12.0f));
    ASSERT_TRUE(stage.RunUntil([&] { return !player->IsAvatarInvulnerable() && !player->IsInvulnerable(); }, 10.0f))
        << "the round's places leave a player to take hits";
    stage.Run(1.0f);
    ASSERT_FALSE(player->IsDead());

    const Vec3 below = player->Position() - Vec3(0.0f, 8.0f, 0.0f);
    player->Teleport(below);
    EXPECT_TRUE(stage.RunUntil([&] { return player->IsDead(); }, 1.0f)) << "nothing waits below the ground";
    // Back where a place of the round stands; the head may lean over the cover beside it.
    const auto backAtAPlace = [&] {
        const Ref<SpawnPoint> place = player->GetSpawnPoint();
        return !player->IsDead() && place && place->pointType == Type::Player &&
               Distance(player->Position(), place->position()) < 2.0f;
    };
    EXPECT_TRUE(stage.RunUntil(backAtAPlace, 20.0f))
        << "the player is still below the ground, at " << fmt::format("{}", player->Position());

    const Ref<ScenePool> pool = ScenePool::Instance();
    const GameModeType mode = GetParam().mode;
    if (mode != GameModeType::Horde && mode != GameModeType::Survival) return;
    ASSERT_TRUE(pool);
    const Ref<MonsterBase> monster =
        pool->Instantiate<MonsterBase>(Templates::Find("Monsters/Ghoul"), below, kIdentity);
    ASSERT_TRUE(monster);
    monster->GetObject().SetActive(true);
    EXPECT_TRUE(stage.RunUntil([&] { return pool->IsReleased(monster->GetObject()); }, 1.0f))
        << "a monster below the ground is still about";
}

INSTANTIATE_TEST_SUITE_P(Levels, ALevel,
                         testing::Values(Level{"alpine_dm", GameModeType::Deathmatch, 0, 0, 12, 8, 8, true},
                                         Level{"saloon", GameModeType::Shootout, 4, 4, 0, 8, 8, false},
                                         Level{"traindepot", GameModeType::Shootout, 4, 4, 0, 8, 8, false},
                                         Level{"trainheist", GameModeType::Robbery, 4, 4, 0, 6, 6, false},
                                         Level{"Courthouse_Horde", GameModeType::Horde, 0, 0, 4, 4, 4, false},
                                         Level{"saloon_horde", GameModeType::Horde, 0, 0, 4, 4, 4, false},
                                         Level{"theater_horde", GameModeType::Horde, 0, 0, 4, 4, 4, false},
                                         Level{"spookytown_horde", GameModeType::Horde, 0, 0, 4, 4, 4, false},
                                         Level{"saloon_survival", GameModeType::Survival, 0, 0, 12, 4, 4, false}),
                         [](const testing::TestParamInfo<Level>& info) { return std::string(info.param.scene); });

}  // namespace
}  // namespace qh
