/*
 * Sets up a turret that fires by itself and checks when it shoots, where it aims and what its
 * bullets carry. The turret's bullet prefab is replaced by one that records the parameters of each
 * launch and then flies on as usual, so aim and damage can be read without waiting for an impact.
 * Without a room the turret keeps putting its shot off; in the range it aims near the player, or
 * at a target if it is given one.
 */
#include "game/weapons/guns/auto_fire.h"

#include "game/weapons/range.h"

namespace qh {
namespace {

using namespace testing;

/// Something that counts the hits that it takes, and who dealt them.
class Target : public Damageable {
public:
    bool OnDamaged(DamageParams& hit) override {
        hits.push_back(hit);
        return true;
    }
    std::vector<DamageParams> hits;
};

/// A bullet that keeps a copy of each shot that it is launched with.
class RecordingBullet : public Bullet {
public:
    void Launch(const DamageParams& shot) override {
        shots.push_back(shot);
        Bullet::Launch(shot);
    }
    // Static, because the turret makes its bullets itself and a test has no hold on the single
    // ones.
    static inline std::vector<DamageParams> shots;
};

/// Reaches an avatar's death.
struct DeathAccess : AvatarBase {
    // Naming the member through a derived class gets past its access level. The pointer has the
    // type of a member of AvatarBase, so it can be applied to any avatar.
    static constexpr auto member = &DeathAccess::isDead;
};

// The overrides name RecordingBullet by its template, so a test defines that template before it
// adds the turret.
constexpr std::string_view kTurret = R"({"template": "Weapons/Turret", "position": [4, 1.2, 6], "rotation": [0, -90, 0],
    "AutoFire": {"bulletPrefab": "@RecordingBullet"}})";

TEST(AutoFire, OutsideARoomItKeepsPuttingItsShotOff) {
    Types::Register<RecordingBullet>();
    Stage stage;
    stage.DefineTemplate("RecordingBullet", R"({"RecordingBullet": {}})");
    AutoFire& turret = stage.Add<AutoFire>(kTurret);
    for (int second = 0; second < 3; ++second) {
        stage.Run(1.0f);
        // The fire time stays ahead of the clock each time it is looked at, and no bullet has come
        // out at the end.
        EXPECT_GT(turret.NextFireTime(), Time::Now());
    }
    EXPECT_EQ(CountInScene<Bullet>(), 0);
}

class ATurret : public Test {
protected:
    void SetUp() override {
        Types::Register<Target, RecordingBullet>();
        EnterRange(stage);
        stage.DefineTemplate("RecordingBullet", R"({"layer": "Projectiles", "MeshRenderer": {"mesh": {"sphere": 0.01}},
            "RecordingBullet": {"impactLayers": 1675362249, "bulletSpeed": 90}})");
    }

    Stage stage;
    std::vector<DamageParams>& shots = RecordingBullet::shots;
};

TEST_F(ATurret, ShootsAtThePlayerWithARandomAimAndHoldsFireWhileThePlayerIsDead) {
    AutoFire& turret = stage.Add<AutoFire>(kTurret);
    stage.Run(3.0f);
    // At the longest gap of 0.5 s, 3 s still hold six shots.
    ASSERT_GE(shots.size(), 6u) << "one every 0.2 to 0.5 s";
    const Vec3 feet = AvatarPlayer::GetLocalAvatar()->Position();
    for (const DamageParams& shot : shots) {
        EXPECT_EQ(shot.cause, &turret);
        EXPECT_EQ(shot.weapon, WeaponType::Turret);
        EXPECT_EQ(shot.damage, 10.0f);
        // 20% beyond a point within 0.2 m of 1.5 m above the feet.
        const Vec3 aimed = shot.launchPoint + (shot.hitPoint - shot.launchPoint) / 1.2f;
        EXPECT_NEAR(aimed.x, feet.x, 0.201f);
        EXPECT_NEAR(aimed.y, feet.y + 1.5f, 0.201f);
        // Depth has a far tighter bound than the other two axes, as the random part of the aim
        // lies across x and y.
        EXPECT_NEAR(aimed.z, feet.z, 1e-3f);
    }

    AvatarBase& player = *AvatarPlayer::GetLocalAvatar();
    player.*DeathAccess::member = true;
    // Longer than the longest gap between shots, so that the count is taken once the turret has
    // settled into holding its fire.
    stage.Run(0.6f);
    const size_t whileDead = shots.size();
    stage.Run(2.0f);
    EXPECT_EQ(shots.size(), whileDead);
    player.*DeathAccess::member = false;
    // The fire time is not moved on while the player is dead, so a single step is enough for one
    // shot, and for no more than one.
    stage.Step();
    EXPECT_EQ(shots.size(), whileDead + 1) << "the first frame after, as its time is long past";
}

TEST_F(ATurret, GivenATargetItShootsAFifthBeyondItAndHitsItOnceAShot) {
    Target& target = stage.Add<Target>(R"({"Target": {}, "position": [0, 1.2, 6], "layer": "Wood",
        "BoxCollider": {"size": [0.4, 0.4, 0.4]}})");
    AutoFire& turret = stage.Add<AutoFire>(kTurret);
    turret.target = target.GetObject();
    stage.Run(2.0f);
    ASSERT_FALSE(shots.empty());
    // The turret stands at x = 4 and the target at x = 0, so a fifth beyond it is 4 + 1.2 x (0 -
    // 4) = -0.8. Height and depth are the same for both and stay as they are. With a target given,
    // the aim has no random part.
    for (const DamageParams& shot : shots) EXPECT_THAT(shot.hitPoint, IsNear({-0.8f, 1.2f, 6.0f}));
    stage.Run(0.5f);
    EXPECT_GE(target.hits.size(), shots.size() - 1) << "the last may still be in the air";
    for (const DamageParams& hit : target.hits) EXPECT_EQ(hit.damage, 10.0f);
}

}  // namespace
}  // namespace qh
