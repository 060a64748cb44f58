#include <map>
#include <set>

#include "engine/console/console.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/xr/simulated_devices.h"
#include "engine/xr/tracked_rig.h"
#include "game/avatar/avatar_player.h"
#include "game/hands/grabbable.h"
#include "game/levels/fast_match.h"
#include "game/match/game_mode.h"
#include "game/match/spawning/item_spawner.h"
#include "game/match/spawning/spawn_point.h"
#include "support/stage.h"

namespace qh {
namespace {

constexpr float kRadius = 0.25f;  ///< of a standing avatar, metres
constexpr float kFeet = 0.1f;     ///< the capsule's foot above the ground it stands on
constexpr float kHeight = 1.85f;  ///< the capsule's top, over a hat
constexpr float kRoundSecs = 25.0f;
constexpr int kRounds = 6;

constexpr float kOnThePlace = 0.3f;  ///< metres from a place at which an avatar has come to it

/// Where an avatar stands: its place, whether it stands anywhere at all, and whether it is still on its way to the
/// place that it was given, which it reaches only when its respawn runs.
struct Arrival {
    int spawnIndex = -1;
    bool standing = false;
    bool coming = false;
};

bool Stands(const AvatarBase& avatar) {
    return !avatar.IsDead() && !avatar.IsHidden() && !avatar.IsSpectator() && avatar.GetSpawnPoint();
}

/// What an avatar may stand in at its place: any avatar, the player's rig, a weapon stand, a dropped gun, a spent case
/// in flight.
bool IsNoProp(const Collider& collider) {
    const Object& object = collider.GetObject();
    return object.GetLayer() == Layer::CharacterController || object.GetLayer() == Layer::BulletCasings ||
           object.GetComponentInParent<AvatarBase>() || object.GetComponentInParent<TrackedRig>() ||
           object.GetComponentInParent<ItemSpawner>() || object.GetComponentInParent<Grabbable>();
}

/// The solid props that an upright avatar's capsule at `foot` meets.
std::set<Ref<Collider>> PropsAround(Vec3 foot) {
    std::set<Ref<Collider>> found;
    const Vec3 bottom = foot + Vec3(0.0f, kFeet + kRadius, 0.0f);
    std::array<Ref<Collider>, 32> buffer;
    for (const Ref<Collider>& collider :
         Physics::OverlapSphere(bottom, kRadius, buffer, Physics::kDefaultLayers, Triggers::Ignore))
        found.insert(collider);
    for (const RaycastHit& hit : Physics::SphereCastAll(Ray(bottom, kUp), kRadius, kHeight - kFeet - 2.0f * kRadius,
                                                        Physics::kDefaultLayers, Triggers::Ignore))
        found.insert(hit.collider);
    std::erase_if(found, [](const Ref<Collider>& collider) { return !collider || IsNoProp(*collider); });
    return found;
}

// The camp on the fast path, one player and seven bots, over several round turns: whenever an avatar comes into the
// round, at a round's start or after a death, it stands clear of every other avatar that stands there and of every
// prop, also of the player who has stepped off his place during the round, or stands off it as a round starts.
TEST(RoundTurns, NeverPutAnAvatarInsideAnotherOrInsideAProp) {
    Stage stage;
    stage.Boot("alpine_dm", "fast_path true");
    ASSERT_TRUE(stage.RunUntil([] { return Stage::Arrived("alpine_dm"); }, 60.0f)) << "no arrival in the camp";

    std::map<Ref<AvatarBase>, Arrival> seen;
    int rounds = 0, arrivals = 0;
    bool wasStarted = false;
    float roundStart = 0.0f;
    float lastSinceLoad = 0.0f;
    float aside = 0.0f;  // metres to the right in the play area
    const float limit = Time::Real() + float(kRounds) * (kRoundSecs + 60.0f);
    while (rounds <= kRounds && Time::Real() < limit) {
        stage.Step();
        const Ref<GameMode> mode = GameMode::Get();
        // Short rounds, so that the round turns come often.
        if (mode && mode->defaultRoundTimeoutSecs != kRoundSecs) mode->defaultRoundTimeoutSecs = kRoundSecs;
        const bool started = GameMode::RoundStarted() && !GameMode::RoundOver();
        if (started && !wasStarted) {
            ++rounds;
            roundStart = Time::Now();
        }
        // As a player at a desk steps about the play area once the round is under way, the body stands off its place,
        // where others come back from their deaths. After an odd round he steps back before the next; after an even
        // one he stays aside into the next round's start, where everyone is given a place at once.
        if (started && Time::Now() > roundStart + 5.0f) aside = rounds % 2 == 0 ? 1.5f : -1.5f;
        if (!started && rounds % 2 == 1) aside = 0.0f;
        SimulatedDevices::Get().state.head.position.x = aside;
        // In the level loaded anew everyone comes to a place, some to the one that they held.
        const float sinceLoad = Time::SinceSceneLoad();
        if (sinceLoad < lastSinceLoad) {
            for (auto& [avatar, arrival] : seen) arrival.coming = true;
        }
        lastSinceLoad = sinceLoad;
        wasStarted = started;

        std::vector<Ref<AvatarBase>> standing;
        for (const Ref<AvatarBase>& avatar : AvatarBase::allAvatars) {
            if (!avatar || !Stands(*avatar)) continue;
            Arrival& before = seen[avatar];
            if (!before.standing || before.spawnIndex != avatar->SpawnIndex())
                before = {avatar->SpawnIndex(), true, true};
            standing.push_back(avatar);
        }
        for (const Ref<AvatarBase>& avatar : standing) {
            const Vec3 foot = avatar->Position();
            // One who stands off the middle of his play area comes to stand as far off his place.
            const Vec3 place = avatar->BodyAt(*avatar->GetSpawnPoint());
            Arrival& arrival = seen[avatar];
            if (!arrival.coming || Length(Vec2(foot.x - place.x, foot.z - place.z)) > kOnThePlace) continue;
            arrival.coming = false;
            ++arrivals;
            for (const Ref<AvatarBase>& other : standing) {
                if (other == avatar || seen[other].coming) continue;
                const Vec3 apart = other->Position() - foot;
                EXPECT_FALSE(Length(Vec2(apart.x, apart.z)) < 2.0f * kRadius && std::abs(apart.y) < kHeight)
                    << avatar->PlayerName() << " came to " << fmt::format("{}", foot) << " inside "
                    << other->PlayerName() << " at " << fmt::format("{}", other->Position()) << " in round " << rounds;
            }
            for (const Ref<Collider>& prop : PropsAround(foot)) {
                ADD_FAILURE() << avatar->PlayerName() << " came to " << fmt::format("{}", foot) << " inside "
                              << prop->GetObject().Path() << " at " << fmt::format("{}", prop->GetObject().Position())
                              << " in round " << rounds;
            }
        }
        for (auto& [avatar, arrival] : seen) {
            if (!avatar || !Stands(*avatar)) arrival.standing = false;
        }
        std::erase_if(seen, [](const auto& entry) { return !entry.first; });
    }
    EXPECT_GT(rounds, kRounds) << "the rounds did not turn";
    // Eight at each round's start, and those who came back after a death.
    EXPECT_GE(arrivals, 8 * kRounds) << "too few came into the rounds to tell";
}

class ADeathmatchRespawn : public AFastMatch {
protected:
    ADeathmatchRespawn() : AFastMatch("alpine_dm") {}
};

// A dead bot is given a place clear of everyone, and comes back to it a few seconds later: one who has walked onto
// the place by then is not stood in, for the bot is given another.
TEST_F(ADeathmatchRespawn, ABotWhosePlaceIsWalkedOntoWhileItIsDeadComesBackElsewhere) {
    ASSERT_TRUE(stage.RunUntil([] { return GameMode::RoundStarted(); }, 6.0f));
    Console::RunList("invulnerable on");
    stage.Run(5.0f);  // the start's grace time
    const Ref<AvatarBot> bot = Bots().front();
    const Ref<AvatarPlayer> me = AvatarPlayer::GetLocalAvatar();
    bot->KillOffPlayer();
    ASSERT_TRUE(stage.RunUntil([&] { return bot->IsDead(); }, 1.0f)) << "the bot did not die";
    // The place comes with the death, and may be the one that it held: nobody else stands near it.
    stage.Run(0.5f);
    ASSERT_TRUE(bot->IsDead() && bot->GetSpawnPoint()) << "the dead bot was given no place";
    const Vec3 place = bot->GetSpawnPoint()->position();
    me->Teleport(place);
    ASSERT_TRUE(stage.RunUntil([&] { return !bot->IsDead(); }, 20.0f)) << "the bot did not come back";
    const Vec3 apart = bot->Position() - me->Position();
    EXPECT_GT(Length(Vec2(apart.x, apart.z)), 2.0f * kRadius)
        << bot->PlayerName() << " came back at " << fmt::format("{}", bot->Position()) << " inside the player at "
        << fmt::format("{}", me->Position());
}

}  // namespace
}  // namespace qh
