/*
 * Builds small scenes from JSON, steps them, and checks how skeletons break, crawl, spawn and
 * walk. The Bones fixture sets up one animated rig with its ragdoll; its tests strike, shoot or
 * remove parts of that ragdoll and then look at the muscle list of the shared controller, which
 * shows what is still attached. Damage to a bone, removal of its muscle and the end of the whole
 * rig happen at different times, so the steps and runs between the checks are part of what is
 * tested. The last two tests build stages of their own, one for the spawn timer and its limit, the
 * other for the distances at which walking starts and stops.
 */
#include "game/ai/skeletons/skeleton.h"
#include "engine/animation/ragdoll/muscle.h"
#include "engine/animation/ragdoll/ragdoll_behaviour.h"
#include "engine/animation/ragdoll/ragdoll_controller.h"
#include "engine/physics/collision.h"
#include "engine/scene/loading/scenes.h"
#include "game/ai/skeletons/skeleton_bone.h"
#include "game/ai/skeletons/skeleton_manager.h"
#include "game/weapons/damage/damage_params.h"
#include "support/stage.h"

namespace qh {
namespace {

constexpr std::string_view kForearm = "Rig/Physical/Hips/Spine/Chest/LeftShoulder/LeftUpperArm/LeftLowerArm";
constexpr std::string_view kSkull = "Rig/Physical/Hips/Spine/Chest/Neck/Head";
constexpr std::string_view kLeftThigh = "Rig/Physical/Hips/LeftUpperLeg";
constexpr std::string_view kRightThigh = "Rig/Physical/Hips/RightUpperLeg";

/// A sandbox skeleton standing on the ground: an animated skeleton and the ragdoll that follows it, whose forearm and
/// skull are bones that can be struck and shot.
class Bones : public testing::Test {
protected:
    // The ground box is 1 high and centred at -0.5, so its top lies at height 0, where the rig
    // stands. The manager's next spawn is put off to 1000 so that no other skeleton joins the one
    // under test; the check that its count falls to 0 depends on that. Both bones get 30 health,
    // the figure that the shots are measured against.
    Bones() {
        stage.Add(R"({"name": "Ground", "position": [0, -0.5, 0], "BoxCollider": {"size": [20, 1, 20]}})");
        stage.Add(R"({"name": "Skeletons", "SkeletonManager": {"nextSpawnTime": 1000}})");
        rig = &stage.Add(R"({"name": "Rig", "children": [
            {"name": "Animated", "template": "Humanoid/Skeleton"},
            {"name": "Physical", "template": "Humanoid/Ragdoll", "HitReactionIK": null,
             "RagdollController": {"targetRoot": "../Animated"}, "RagdollBehaviour": {},
             "Skeleton": {"ragdollController": ".", "ragdollBehaviour": "."},
             "overrides": {
               "Hips/Spine/Chest/LeftShoulder/LeftUpperArm/LeftLowerArm": {"SkeletonBone": {"health": 30, "defaultHealth": 30}},
               "Hips/Spine/Chest/Neck/Head": {"SkeletonBone": {"health": 30, "defaultHealth": 30}}}}]})");
        stage.Step(3);
        controller = rig->Find("Physical")->GetComponent<RagdollController>();
    }

    SkeletonBone& Bone(std::string_view path) { return *Scenes::FindObject(path)->GetComponent<SkeletonBone>(); }
    // One contact is enough. It lies at the bone's own position, and the other fields of the
    // collision keep their defaults.
    static Collision StrikeOn(const SkeletonBone& bone) {
        Collision collision;
        collision.points[0].point = bone.Position();
        collision.pointCount = 1;
        collision.relativeVelocity = Vec3(0, 0, -2);
        return collision;
    }
    // Reads the controller without checking it, so it may be called only while the controller
    // exists. That is why the test of the skull looks at the controller directly once the skull
    // has been struck.
    bool HasMuscle(const SkeletonBone& bone) const {
        return std::ranges::find(controller->Muscles(), bone.muscle()) != controller->Muscles().end();
    }

    Stage stage;
    Ref<Object> rig;
    Ref<RagdollController> controller;
};

TEST_F(Bones, AStrikeOfThreeSplintersFourBreaksTheBoneOffAndTheSkullTakesTheWholeSkeleton) {
    SkeletonBone& forearm = Bone(kForearm);
    ASSERT_TRUE(HasMuscle(forearm));
    forearm.ProcessCollision(StrikeOn(forearm), 3.0f, 1.0f, false);
    stage.Step(2);
    EXPECT_TRUE(HasMuscle(forearm)) << "only splinters";
    // It is the product of the two numbers that fits the outcome: 3 x 1 = 3 only splinters, while
    // 2 x 2 = 4 breaks the bone off, although 2 alone is less than the earlier 3. The skull's 4 x
    // 1 reaches the same limit.
    forearm.ProcessCollision(StrikeOn(forearm), 2.0f, 2.0f, false);
    stage.Step(2);
    EXPECT_FALSE(HasMuscle(forearm)) << "broken off on the next physics step";
    EXPECT_TRUE(forearm.IsRemoved());
    EXPECT_FALSE(controller->Muscles().empty()) << "the rest stands";

    SkeletonBone& skull = Bone(kSkull);
    skull.ProcessCollision(StrikeOn(skull), 4.0f, 1.0f, false);
    stage.Step();
    // The controller may already be destroyed at this point, so the reference is tested before its
    // muscles are read.
    EXPECT_TRUE(!controller || controller->Muscles().empty()) << "a broken skull takes all of it";
    stage.Step();
    EXPECT_FALSE(rig) << "and the rig goes";
    EXPECT_EQ(SkeletonManager::Instance()->skeletons, 0);
}

TEST_F(Bones, AShotThatEmptiesABoneBreaksItOffAndTheBoneGoesSoonAfter) {
    SkeletonBone& forearm = Bone(kForearm);
    // The forearm starts with 30 health: 10 leaves 20, which the later 25 more than uses up. The
    // second shot reads the bone's position afresh, since the first may have pushed it.
    DamageParams light(nullptr, WeaponType::Punisher, 10.0f, forearm.Position() + Vec3(0, 0, -3), forearm.Position());
    EXPECT_TRUE(forearm.OnDamaged(light));
    EXPECT_TRUE(HasMuscle(forearm)) << "pushed, not broken";
    DamageParams heavy(nullptr, WeaponType::Punisher, 25.0f, forearm.Position() + Vec3(0, 0, -3), forearm.Position());
    EXPECT_TRUE(forearm.OnDamaged(heavy));
    // No step is taken between the shot and this check: a shot takes the muscle away within the
    // call, whereas a strike needs a physics step.
    EXPECT_FALSE(HasMuscle(forearm));
    EXPECT_FALSE(forearm.OnDamaged(heavy)) << "a broken bone takes no more";
    // The Ref turns false when the bone is destroyed, whereas the plain reference would dangle, so
    // only the Ref is used from here on. The runs look at 4.9 s and at 7.1 s, just outside both
    // ends of the window.
    const Ref<SkeletonBone> held = &forearm;
    stage.Run(4.9f);
    EXPECT_TRUE(held);
    stage.Run(2.2f);
    EXPECT_FALSE(held) << "gone within 5 to 7 s";
}

/// One leg lost lets the skeleton fall; both lay it down to crawl for ten seconds; and any bone that a legless
/// skeleton loses gives it ten seconds more.
TEST_F(Bones, WithoutLegsItCrawlsTenSecondsFromTheLastBoneItLost) {
    Skeleton& skeleton = *rig->Find("Physical")->GetComponent<Skeleton>();
    const Ref<RagdollBehaviour> behaviour = rig->Find("Physical")->GetComponent<RagdollBehaviour>();
    const auto muscleAt = [](std::string_view path) { return Scenes::FindObject(path)->GetComponent<Muscle>(); };
    const Ref<Muscle> left = muscleAt(kLeftThigh);
    const Ref<Muscle> right = muscleAt(kRightThigh);
    ASSERT_TRUE(left && right && behaviour);
    // The rig's JSON names no leg joints, so they are set here, before a thigh is removed; the
    // count of legs left is then taken from these lists.
    skeleton.leftLeg = {left->GetJoint()};
    skeleton.rightLeg = {right->GetJoint()};

    controller->RemoveMuscle(left);
    stage.Step(2);
    EXPECT_EQ(skeleton.LegsLeft(), 1);
    EXPECT_NE(behaviour->State(), RagdollState::Pinned) << "one leg lost lets it fall";
    controller->RemoveMuscle(right);
    stage.Step(2);
    EXPECT_EQ(skeleton.LegsLeft(), 0);
    EXPECT_EQ(controller->pinWeight, 0.0f);
    EXPECT_FALSE(behaviour->IsEnabled());

    stage.Run(8.0f);
    // The forearm goes 8 s after the legs. At the next check 12 s have passed since the legs but
    // only 4 s since the forearm, so a skeleton that is still there shows that the time was
    // extended. Another 7 s make 11 s since the forearm, and the rig must be gone.
    controller->RemoveMuscle(muscleAt(kForearm));
    stage.Run(4.0f);
    ASSERT_TRUE(controller) << "gone ten seconds after the legs, though it lost its forearm since";
    EXPECT_FALSE(controller->Muscles().empty());
    stage.Run(7.0f);
    EXPECT_FALSE(rig) << "still there ten seconds after the forearm";
}

TEST(SkeletonManager, SpawnsFromTenSecondsOnAndNeverMoreThanItsLimit) {
    Stage stage;
    stage.DefineTemplate("Walker", R"({"name": "Walker", "Skeleton": {}})");
    const Ref<SkeletonManager> manager = &stage.Add<SkeletonManager>(R"({"name": "Skeletons",
        "SkeletonManager": {"skeletonPrefab": "@Walker", "maxSkeletons": 2, "spawnInterval": 1},
        "children": [{"name": "Gate", "position": [0, 0, 5]}, {"name": "Yard", "children": [{"name": "Corner"}]}]})");
    stage.Step();
    // Gate, Yard and Corner make three: a nested child counts as well as the parent that holds it.
    EXPECT_EQ(manager->spawnPoints.size(), 3u) << "everything below the manager";
    stage.Run(9.9f);
    EXPECT_EQ(manager->skeletons, 0);
    stage.Run(0.2f);
    EXPECT_EQ(manager->skeletons, 1);
    // At one spawn a second, five seconds would leave room for several more; the limit of 2 is
    // what stops the count.
    stage.Run(5.0f);
    EXPECT_EQ(manager->skeletons, 2);
    EXPECT_EQ(Scenes::FindAll<Skeleton>().size(), 2u);
}

TEST(ASkeleton, KeepsWalkingInsideTheDistanceFromTheHeadAtWhichItWouldNotSetOff) {
    // A head 1.7 m up: 2.4 m from it is 1.69 m away on the ground, 2.7 m is 2.1 m.
    Stage stage;
    Object& head = stage.Add(R"({"name": "Head", "position": [0, 1.7, 0]})");
    Skeleton& walker = stage.Add<Skeleton>(R"({"name": "Walker", "position": [0, 0, 3], "Skeleton": {}})");
    // Near is sqrt(2.0² + 1.7²) = 2.62 m from the head, inside 2.7 m, so it stays put. Far, at 2.2
    // m on the ground, is 2.78 m away and sets off.
    Skeleton& near = stage.Add<Skeleton>(R"({"name": "Near", "position": [0, 0, -2.0], "Skeleton": {}})");
    Skeleton& far = stage.Add<Skeleton>(R"({"name": "Far", "position": [-2.2, 0, 0], "Skeleton": {}})");
    for (Skeleton* skeleton : {&walker, &near, &far}) skeleton->target = &head;
    stage.Step();
    EXPECT_TRUE(walker.IsMoving());
    EXPECT_FALSE(near.IsMoving()) << "standing, it sets off only beyond 2.7 m from the head";
    EXPECT_TRUE(far.IsMoving());
    // 1.8 m on the ground is 2.48 m from the head. That is closer than Near, which stands still,
    // yet the walker goes on because it was already moving. At 1.6 m the distance is 2.33 m, below
    // 2.4 m, and it stops.
    walker.GetObject().SetPosition(Vec3(0, 0, 1.8f));
    stage.Step();
    EXPECT_TRUE(walker.IsMoving()) << "once moving, it goes on to 2.4 m from the head";
    walker.GetObject().SetPosition(Vec3(0, 0, 1.6f));
    stage.Step();
    EXPECT_FALSE(walker.IsMoving());
}

}  // namespace
}  // namespace qh
