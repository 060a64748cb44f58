/*
 * Checks how hits reach a body, alive and dead. The fixture's Shoot casts a ray at a bone and
 * gives the collider it meets. On a living body Hit tells the props and, if the collider is a hit
 * point, sets off its flinch; on a dead one the same call pushes the struck ragdoll part instead,
 * and the props hear nothing. CountingProp records the calls that the body makes to its props. The
 * last test covers the choice of a death animation from the direction of the hit.
 */
#include "engine/animation/ik/hit_reaction_ik.h"
#include "engine/base/enum.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "game/body/body.h"
#include "game/body/death_procedures.h"
#include "game/body/prop.h"
#include "game/weapons/damage/hits.h"

namespace qh {
namespace {

using namespace testing;

/// Counts what the body tells it.
class CountingProp : public Prop {
public:
    void OnKill() override { ++kills; }
    void OnHit() override { ++hits; }
    void OnReset() override { ++resets; }

    int kills = 0;
    int hits = 0;
    int resets = 0;
};

class BodyHits : public Test {
protected:
    BodyHits() : body(AddBody(stage)) {
        // Added last, as Prop() takes the list's last entry and casts it to this type.
        body.props.push_back(&body.GetObject().AddComponent<CountingProp>());
        body.Spawn(nullptr, 1.78f, false);
        stage.Step(2);
        // As the avatar does at spawn.
        body.SetCollisionLayer(int(Layer::Flesh));
    }

    /// The collider that a bullet from 2 m in front meets on its way to the middle of the bone's own.
    Ref<Collider> Shoot(HumanoidBone bone, std::optional<Ray>* ray = nullptr) {
        const Object& target = BoneOf(body, bone);
        const Vec3 at = target.TransformPoint(target.GetComponent<Collider>()->Center());
        // Starts 2 m in front and 0.1 m to the side, aimed through the middle. The 4 m range
        // reaches about 2 m beyond it, so a miss is not due to the range.
        const Ray shot(at + Vec3(0.1f, 0, 2), Vec3(-0.1f, 0, -2));
        if (ray) *ray = shot;
        const auto hit = Physics::Raycast(shot, 4.0f, kDefaultImpactLayers);
        return hit ? hit->collider : nullptr;
    }

    // The collider must be one that has an offset, as the search result is dereferenced as it is.
    // The reference points into the solver's own list, so later hits show through it.
    const HitReactionIK::PositionOffset& FlinchOf(Ref<Collider> collider) const {
        const auto& offsets = body.hitReaction->positionOffsets;
        return *std::ranges::find_if(offsets, [&](const auto& offset) { return offset.collider == collider; });
    }

    CountingProp& Prop() const { return static_cast<CountingProp&>(*body.props.back()); }

    Stage stage;
    AvatarBody& body;
};

TEST_F(BodyHits, FindsAColliderOnEachOfItsFifteenBonesAndABulletMeetsThatBone) {
    for (size_t i = 0; i < body.hitPoints.size(); ++i) {
        // The two lists run in parallel: entry i of the hit points belongs to bone i of hitBones.
        const HumanoidBone bone = TrackedBodyHits::hitBones[i];
        const Ref<Collider> collider = body.hitPoints[i].collider;
        ASSERT_TRUE(collider) << EnumName(bone);
        EXPECT_TRUE(collider->GetObject().IsWithin(BoneOf(body, bone))) << EnumName(bone);
    }
    for (const HumanoidBone bone : {HumanoidBone::Head, HumanoidBone::Spine, HumanoidBone::Hips,
                                    HumanoidBone::LeftLowerLeg, HumanoidBone::RightUpperLeg}) {
        EXPECT_EQ(Shoot(bone), BoneOf(body, bone).GetComponent<Collider>()) << EnumName(bone);
    }
    EXPECT_EQ(Shoot(HumanoidBone::Head)->GetObject().Tag(), "Head");

    body.SetCollisionLayer(int(Layer::IgnoreRaycast));
    EXPECT_FALSE(Shoot(HumanoidBone::Spine)) << "the avatar hides them this way";
}

TEST_F(BodyHits, AHitOnABoneFlinchesItAlongTheShotAndTellsTheProps) {
    std::optional<Ray> ray;
    const Ref<Collider> head = Shoot(HumanoidBone::Head, &ray);
    // Cast again along the same ray, because Shoot gives the collider but not the whole hit that
    // this form of Hit needs.
    const auto hit = Physics::Raycast(*ray, 4.0f, kDefaultImpactLayers);
    body.Hit(*hit, *ray);
    EXPECT_EQ(Prop().hits, 1);
    const HitReactionIK::PositionOffset& flinch = FlinchOf(head);
    EXPECT_EQ(flinch.hitTime, Time::Now());
    EXPECT_NEAR(Length(flinch.force), 1.0f, 1e-4f);
    EXPECT_LT(Angle(flinch.force, Vec3(-0.1f, 0, -2)), 25.0f) << "flattened, with a little spread";
    EXPECT_GT(Angle(flinch.force, Vec3(-0.1f, 0, -2)), 0.01f);
    // A copy, as flinch refers to the live entry that the second hit overwrites.
    const Vec3 first = flinch.force;

    const Vec3 still = BoneOf(body, HumanoidBone::Head).Position();
    stage.Run(0.1f);
    EXPECT_GT(Distance(BoneOf(body, HumanoidBone::Head).Position(), still), 0.005f) << "the head gives way";

    body.Hit(head, ray->direction, hit->point);
    EXPECT_NE(flinch.force, first) << "the same shot again spreads differently";
    EXPECT_EQ(Prop().hits, 2);

    // A collider that is no hit point tells the props and nothing more.
    Collider& hat = body.Model()->Find("Hips/Spine/Chest/Neck/Head/Hat")->AddComponent<SphereCollider>();
    const float before = flinch.hitTime;
    // Moves the clock on, so that a flinch started by the next hit would carry a different time.
    stage.Step();
    body.Hit(&hat, kBack, hat.GetObject().Position());
    EXPECT_EQ(Prop().hits, 3);
    EXPECT_EQ(flinch.hitTime, before);
}

TEST_F(BodyHits, ABulletPushesTheDeadOnlyWhereItHits) {
    body.Kill(kBack);
    stage.Run(1.0f);
    EXPECT_EQ(Prop().kills, 1);
    EXPECT_EQ(Prop().resets, 0) << "only the local player's props are reset at death";

    RigidBody& hand = *BoneOf(body, HumanoidBone::RightHand).GetComponent<RigidBody>();
    RigidBody& foot = *BoneOf(body, HumanoidBone::LeftFoot).GetComponent<RigidBody>();
    // Read right before the hits with no frame in between, so gravity can not change them and a
    // difference comes from the push alone.
    const Vec3 handBefore = hand.Velocity(), footBefore = foot.Velocity();
    const Vec3 push(0, 0, 3);
    body.Hit(BoneOf(body, HumanoidBone::RightHand).GetComponent<Collider>(), push, hand.CenterOfMass());
    // The velocity gains five times the push: a push of 3 adds 15 m/s along z.
    EXPECT_THAT(hand.Velocity(), IsNear(handBefore + 5.0f * push, 1e-3f));
    EXPECT_THAT(foot.Velocity(), IsNear(footBefore));
    EXPECT_EQ(Prop().hits, 0) << "the dead do not flinch";

    foot.SetKinematic(true);
    body.Hit(BoneOf(body, HumanoidBone::LeftFoot).GetComponent<Collider>(), push, foot.Position());
    EXPECT_THAT(foot.Velocity(), IsNear(kZero));

    body.Respawn(nullptr);
    stage.Step();
    EXPECT_EQ(Prop().resets, 1);
}

TEST_F(BodyHits, TheRagdollsJointsButTheFirstGetASoftDrive) {
    const auto joints = body.Model()->GetComponentsInChildren<SixAxisJoint>();
    ASSERT_GT(joints.size(), 10u);
    // The first joint keeps the default drive, so the loop below starts at 1.
    EXPECT_EQ(joints.front()->slerpDrive, JointDrive{});
    for (size_t i = 1; i < joints.size(); ++i) {
        EXPECT_EQ(joints[i]->slerpDrive, (JointDrive{.spring = 3.0f, .damper = 0.3f, .maxForce = 10.0f}));
    }
}

TEST(DeathProcedures, ChoosesADeathByWhereTheHitCameFrom) {
    Stage stage;
    DeathProcedures& deaths = stage.Add<DeathProcedures>(R"({"DeathProcedures": {
        "deathsBack": [{"anim": "Back"}, {"anim": "Back2"}], "deathsForward": [{"anim": "Forward"}],
        "deathsLeft": [{"anim": "Left"}], "deathsRight": [{"anim": "Right"}]}})");
    // Turns an angle into a flat direction: 0 is forward along z, and 90 is right along x.
    const auto at = [](float degrees) { return Vec3(std::sin(degrees * kDegToRad), 0, std::cos(degrees * kDegToRad)); };
    // The front borders belong to the sides: 44 is still forward, 45 is right and -45 is left. At
    // the rear -134 is still left, while 135, checked below, already counts as back.
    for (const auto& [degrees, anim] :
         {std::pair{0.0f, "Forward"}, std::pair{44.0f, "Forward"}, std::pair{45.0f, "Right"}, std::pair{50.0f, "Right"},
          std::pair{-45.0f, "Left"}, std::pair{-134.0f, "Left"}}) {
        EXPECT_EQ(deaths.GetDeath(at(degrees))->anim, anim) << degrees;
    }
    EXPECT_THAT(deaths.GetDeath(at(180.0f))->anim, StartsWith("Back"));
    EXPECT_THAT(deaths.GetDeath(at(135.0f))->anim, StartsWith("Back"));
    EXPECT_EQ(deaths.GetDeath(kZero)->anim, "Back") << "the first of those from behind";

    deaths.deathsRight.clear();
    // An empty list gives null; no other side's death is taken instead.
    EXPECT_EQ(deaths.GetDeath(at(90.0f)), nullptr);
}

}  // namespace
}  // namespace qh
