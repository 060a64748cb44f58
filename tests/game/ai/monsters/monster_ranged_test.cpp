/*
 * Drives a sniper and a lobber through whole attack cycles in an offline room and checks their
 * timing, aim and cover. The sniper tests share a fixture that joins the room, sets up a bullet
 * pool and a target, and leaves the spawn to the test, which can change the sniper first. The
 * lobber tests build their own scene around a target that can be marked dead. Waits go through
 * RunUntil, which steps the stage and returns whether its condition came true within the limit, so
 * it serves both as the clock and as the assertion.
 */
#include "engine/animation/ik/aim_ik.h"
#include "engine/net/network.h"
#include "engine/render/components/renderer.h"
#include "engine/scene/loading/scenes.h"
#include "game/ai/monsters/monster_lobber.h"
#include "game/ai/monsters/monster_sniper.h"
#include "game/avatar/avatar_base.h"
#include "game/core/name_id.h"
#include "game/weapons/throwables/throwable.h"
#include "support/stage.h"

namespace qh {
namespace {

using State = MonsterBase::State;

/// A sniper alone on an empty plain, offline, with a bare avatar ten metres ahead of it to shoot at.
class ASniper : public testing::Test {
protected:
    // EXPECT stands here and not ASSERT, because the gtest ASSERT macros return from the function,
    // which a constructor does not allow. The room is joined before anything is added, so the
    // sniper starts its life already in a room.
    ASniper() {
        Network::Client().SetOffline(true);
        Network::Client().JoinOrCreateRoom("plain", {});
        EXPECT_TRUE(stage.RunUntil(Network::InRoom));
        stage.Add(
            R"({"name": "Pools", "ObjectPool": {"objectCaches": [{"template": "@Bullets/Bullet", "cacheSize": 8}]}})");
        mark = &Object::Create("Mark").AddComponent<AvatarBase>();
        mark->GetObject().SetPosition(Vec3(0, 0, 10));
        sniper = &stage.Add<MonsterSniper>(R"({"template": "Monsters/Sniper"})");
        sniper->SetTargetOverride(&mark->GetObject());
    }
    // Starts the sniper's life with no delay. It is kept out of the constructor so that a test can
    // set fields such as shotCount before the spawn.
    void Rise(MonsterBase::SpawnAnim anim = MonsterBase::SpawnAnim::SpawnDefault) {
        sniper->InitSpawn(MonsterBase::SpawnedFrom::ScenePoolInstance, anim, 0.0f, false, false, false);
    }

    Stage stage;
    Ref<AvatarBase> mark;
    Ref<MonsterSniper> sniper;
};

TEST_F(ASniper, HalvesItsSpreadShotByShotAndLightsNothingBeyondAHundredMetres) {
    Rise();
    ASSERT_TRUE(stage.RunUntil([&] { return !sniper->InCover(); }, 2.0f)) << "a short first wait";
    // Read before a shot is counted, this is the full spread that the three samples below are
    // measured against.
    const float first = Length(sniper->ShotSpread());
    std::vector<float> spreads;
    int shots = 0;
    ASSERT_TRUE(stage.RunUntil(
        [&] {
            // Takes one sample in the step in which the shot count changes. The sample for the
            // first shot still shows the full spread, so a halving appears only with the next
            // shot: 1, 0.5, then 0.25 of the first value. Two shots counted in one step would
            // leave a single sample, and the size check below would catch it.
            if (sniper->ShotsFired() != shots) {
                shots = sniper->ShotsFired();
                spreads.push_back(Length(sniper->ShotSpread()));
            }
            if (sniper->laserSight->IsEnabled()) {
                // The beam's length is set by its z scale, so 100 metres come out as 100 / 1.265,
                // about 79.05.
                EXPECT_NEAR(sniper->laserSight->GetObject().LocalScale().z, 100.0f / 1.265f, 0.01f)
                    << "nothing in the way";
                bool additive = true;
                EXPECT_EQ(sniper->ResolveHitReactionAnim(StringHash("Body"), additive), "") << "no flinch while aiming";
            }
            return shots == 3;
        },
        20.0f));
    ASSERT_EQ(spreads.size(), 3u);
    EXPECT_GT(first, 0.0f);
    EXPECT_NEAR(spreads[0], first, 1e-4f) << "the first shot at full spread";
    EXPECT_NEAR(spreads[1], first * 0.5f, 1e-4f) << "the second at half";
    EXPECT_NEAR(spreads[2], first * 0.25f, 1e-4f) << "the third at a quarter";
    ASSERT_TRUE(stage.RunUntil([&] { return sniper->InCover(); }, 2.0f));
    EXPECT_TRUE(stage.RunUntil([&] { return !sniper->laserSight->IsEnabled(); }, 2.0f)) << "ducking puts it out";
    bool additive = false;
    EXPECT_EQ(sniper->ResolveHitReactionAnim(StringHash("Body"), additive), "HitBody_Cover");
}

TEST_F(ASniper, ThatRisesStandingTakesCoverFirstAndWithOneShotAimsStraightAhead) {
    // Must be set before the spawn, while no burst has begun.
    sniper->shotCount = 1;
    Rise(MonsterBase::SpawnAnim::SpawnStanding);
    EXPECT_FALSE(sniper->InCover());
    EXPECT_TRUE(stage.RunUntil([&] { return sniper->InCover(); }, 1.0f)) << "a sniper that rose standing ducks first";
    ASSERT_TRUE(stage.RunUntil([&] { return !sniper->InCover(); }, 8.0f));
    // The mark stands at z = 10 and height 0, so the expected point differs from it only by 0.3
    // downwards; a sideways spread above 0.01 would fail.
    EXPECT_THAT(sniper->AimSolver()->targetPosition, IsNear(Vec3(0, -0.3f, 10), 0.01f))
        << "10 m ahead, less the offset";
}

/// Something to throw at, that can die.
struct Mark : AvatarBase {
    // Sets the flag alone, with no damage or death sequence, so the lobber can only be reacting to
    // isDead.
    void Die() { isDead = true; }
};

TEST(ALobber, ThrowsFirstAfterTwoAndAHalfSecondsThenEveryFewAndNeverAtTheDead) {
    Stage stage;
    Types::Register<Mark>();
    Network::Client().SetOffline(true);
    Network::Client().JoinOrCreateRoom("plain", {});
    ASSERT_TRUE(stage.RunUntil(Network::InRoom));
    Mark& mark = Object::Create("Mark").AddComponent<Mark>();
    mark.GetObject().SetPosition(Vec3(0, 0, 8));
    MonsterLobber& lobber = stage.Add<MonsterLobber>(R"({"template": "Monsters/Lobber"})");
    lobber.SetTargetOverride(&mark.GetObject());
    lobber.InitSpawn(MonsterBase::SpawnedFrom::ScenePoolInstance, MonsterBase::SpawnAnim::SpawnCrawlOut, 0.0f, false,
                     true, true);
    EXPECT_FALSE(lobber.AllowStumbling()) << "lobbers never stumble";
    ASSERT_TRUE(stage.RunUntil([&] { return lobber.CurrentStateId() == State::Idle; }, 3.0f));
    // The wait is measured from the step in which Idle is first seen. The tolerance of 0.05 s
    // leaves room for the length of a step.
    const float settled = Time::Now();
    ASSERT_TRUE(stage.RunUntil([&] { return lobber.CurrentStateId() == State::ThrowAttack; }, 4.0f));
    EXPECT_NEAR(Time::Now() - settled, 2.5f, 0.05f);
    const float first = Time::Now();
    ASSERT_TRUE(stage.RunUntil([&] { return lobber.HeldBottle() != nullptr; }, 1.0f)) << "a bottle to hand";
    ASSERT_TRUE(stage.RunUntil([&] { return lobber.HeldBottle() == nullptr; }, 1.0f)) << "and away";
    ASSERT_TRUE(stage.RunUntil([&] { return lobber.CurrentStateId() == State::Idle; }, 2.0f));
    ASSERT_TRUE(stage.RunUntil([&] { return lobber.CurrentStateId() == State::ThrowAttack; }, 8.0f));
    // Measured from the start of one throw to the start of the next, so the first throw's own
    // duration is part of the 3 seconds.
    EXPECT_GE(Time::Now() - first, 3.0f);

    // The throw under way has to end first, or the check below would find ThrowAttack at once and
    // fail.
    ASSERT_TRUE(stage.RunUntil([&] { return lobber.CurrentStateId() == State::Idle; }, 2.0f));
    mark.Die();
    // Runs the full 8 seconds, the same limit within which the living target drew its second
    // throw.
    EXPECT_FALSE(stage.RunUntil([&] { return lobber.CurrentStateId() == State::ThrowAttack; }, 8.0f));
    EXPECT_FALSE(lobber.InCover()) << "it waits up, for a living target";
}

TEST(ALobber, TakenAwayWithABottleInHandComesBackEmptyHanded) {
    Stage stage;
    Types::Register<Mark>();
    Network::Client().SetOffline(true);
    Network::Client().JoinOrCreateRoom("plain", {});
    ASSERT_TRUE(stage.RunUntil(Network::InRoom));
    Mark& mark = Object::Create("Mark").AddComponent<Mark>();
    mark.GetObject().SetPosition(Vec3(0, 0, 8));
    MonsterLobber& lobber = stage.Add<MonsterLobber>(R"({"template": "Monsters/Lobber"})");
    lobber.SetTargetOverride(&mark.GetObject());
    lobber.InitSpawn(MonsterBase::SpawnedFrom::ScenePoolInstance, MonsterBase::SpawnAnim::SpawnDefault, 0.0f, false,
                     false, false);
    ASSERT_TRUE(stage.RunUntil([&] { return lobber.HeldBottle() != nullptr; }, 6.0f));
    // Held separately because the lobber is expected to forget its bottle, which must still be
    // examined afterwards.
    const Ref<Throwable> bottle = lobber.HeldBottle();

    // Despawned between taking the bottle and throwing it, as at the end of a round, then used again.
    lobber.GetObject().SetActive(false);
    // Goes off and on again with no step between, so the lobber has only the switch itself and the
    // one step after it to drop its old bottle.
    lobber.GetObject().SetActive(true);
    stage.Step();
    EXPECT_EQ(lobber.HeldBottle(), nullptr);
    // Either end is accepted: the bottle destroyed, which leaves the Ref empty, or still there but
    // inactive.
    EXPECT_TRUE(!bottle || !bottle->GetObject().IsActive())
        << "the unthrown bottle is not left hanging in the hand of its next life";
}

}  // namespace
}  // namespace qh
