/*
 * Exercises a local player's body whose arms hang under the camera rig, and the physics bones that
 * follow its hands. The fixture adds hands, joins an offline room and instantiates the body, but
 * leaves spawning to the tests, so that state can be changed before the body is set up. They then
 * move the simulated hands, step the stage and read IK targets, colliders and visibility back. The
 * Rigidbone test needs no player: it feeds hand-made collisions straight to the component.
 */
#include "body.h"
#include "engine/animation/ik/arm_ik.h"
#include "engine/animation/ragdoll/muscle.h"
#include "engine/net/network.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigid_body.h"
#include "game/ai/skeletons/skeleton_bone.h"
#include "game/ai/skeletons/skeleton_manager.h"
#include "game/body/first_person/hand_bones.h"
#include "game/body/first_person/rigidbone.h"
#include "game/presentation/camera/scene_camera.h"
#include "support/hands.h"
#include "support/player.h"

namespace qh {
namespace {

using namespace testing;
using enum Controller;

/// The local player at the simulated headset, in a body with first-person arms.
class FirstPerson : public Test {
protected:
    FirstPerson() {
        AddHands(stage);
        // The template has to be defined before Network::Instantiate names it, and the offline
        // room is joined before the body is instantiated.
        stage.DefineTemplate("LocalBody", R"({"template": "Humanoid/Body", "NetView": {}, "AvatarPlayer": {},
            "AvatarBody": {"bodyPrefab": "@Player/FirstPersonBody"}})");
        Network::Client().SetOffline(true);
        Network::Client().JoinOrCreateRoom("first person", {});
        body = Network::Instantiate("LocalBody", kZero, kIdentity)->GetComponent<AvatarBody>();
        // Climbs from the right hand to its root and searches down again for the rig, so AddHands
        // has to run first.
        rig = &HandOf(Right).GetObject().Root().GetComponentInChildren<DefaultCameraRig>()->GetObject();
    }

    // The rig is set before the body spawns, and the two steps let spawning settle before a test
    // reads anything. What must differ from the start, such as a missing component, has to be
    // changed before this call.
    void Spawn() {
        body->SetFirstPersonCameraRig(rig->GetComponent<DefaultCameraRig>());
        body->Spawn(nullptr, 1.78f, false);
        stage.Step(2);
    }

    // Needs the hand model to still have its HandBones component.
    Object& HandBoneOf(Controller hand) { return *HandOf(hand).GetHandModel()->GetComponent<HandBones>()->hand; }

    Stage stage;
    Player player;
    Ref<AvatarBody> body;
    Ref<Object> rig;
};

TEST_F(FirstPerson, TheLivingSeeTheirArmsReachTheirHandsAndTheDeadTheirBody) {
    Spawn();
    ASSERT_TRUE(body->body);
    EXPECT_EQ(body->body->Parent(), rig);
    EXPECT_TRUE(body->body->IsActive());
    EXPECT_FALSE(body->IsVisible()) << "never the whole body while alive";
    EXPECT_FALSE(body->Model()->IsActive());

    player.Reach(Right, {0.25f, 1.3f, 0.4f});
    player.Reach(Left, {-0.2f, 1.2f, 0.35f});
    stage.Step(3);
    EXPECT_THAT(body->rightArmIK()->hand->Position(), IsNear(HandBoneOf(Right).Position(), 0.02f));
    EXPECT_THAT(body->leftArmIK()->hand->Position(), IsNear(HandBoneOf(Left).Position(), 0.02f));
    // The left hand model is the right one in a mirror; the arm's hand still lies the way it does.
    const Object& leftHand = *body->leftArmIK()->hand;
    const Object& mirrored = HandBoneOf(Left);
    // TransformVector carries the model's mirroring scale while Rotation() does not, so the
    // model's right axis is matched with the arm's left one. Normalizing removes the size, and a
    // dot product above 0.95 allows about 18 degrees between the two.
    EXPECT_GT(Dot(leftHand.Rotation() * kLeft, Normalized(mirrored.TransformVector(kRight))), 0.95f) << "fingers";
    EXPECT_GT(Dot(leftHand.Rotation() * kUp, Normalized(mirrored.TransformVector(kUp))), 0.95f) << "back of the hand";
    const Object& eye = *rig->GetComponent<DefaultCameraRig>()->centerEyeAnchor;
    EXPECT_THAT(body->centerEyePoint->Position(), IsNear(eye.Position(), 1e-3f));

    // Death swaps the two views within one step: the first-person arms go off and the whole body,
    // hidden until now, comes on.
    body->Kill({0, 0, 1});
    stage.Step();
    EXPECT_FALSE(body->body->IsActive());
    EXPECT_TRUE(body->IsVisible()) << "the player sees their own body fall";
    EXPECT_TRUE(body->ShowBody(true));
}

TEST_F(FirstPerson, AHandModelWithoutItsBoneLeavesTheArmAlone) {
    // Destroyed before Spawn, so the bone is already gone when the arms are set up. The right arm
    // is then left without a target at weight 0, while the left one is still driven at full
    // weight.
    DestroyImmediate(Ref<Component>(HandOf(Right).GetHandModel()->GetComponent<HandBones>()));
    Spawn();
    EXPECT_FALSE(body->rightArmIK()->arm.target);
    EXPECT_EQ(body->rightArmIK()->arm.positionWeight, 0.0f);
    EXPECT_EQ(body->leftArmIK()->arm.positionWeight, 1.0f);
}

TEST_F(FirstPerson, TheHitColliderStandsForTheLivingAndMeleeBonesFollowTheHands) {
    // Asked for before Spawn has supplied the camera rig, the request is kept in setMeleeFlag; the
    // rigidbones checked further down show that it is honoured after spawning.
    body->SetMeleeEnabled(true);
    EXPECT_TRUE(body->setMeleeFlag) << "no camera yet";
    Spawn();
    ASSERT_TRUE(body->firstPersonHitCollider);
    EXPECT_EQ(body->firstPersonHitCollider->GetLayer(), Layer::AvatarClip);
    player.Reach(Right, {0.3f, 1.4f, 0.5f});
    stage.Run(0.1f);
    EXPECT_TRUE(body->firstPersonHitCollider->IsActive());
    EXPECT_THAT(body->firstPersonHitCollider->Position(), IsNear(body->centerEyeAnchor->Position(), 0.05f));

    ASSERT_TRUE(body->rigidbones);
    ASSERT_EQ(body->rigidbones->ChildCount(), 2);
    const Rigidbone& bone = *body->rigidbones->Child(1).GetComponent<Rigidbone>();
    EXPECT_EQ(bone.target, body->rightHandAnchor);
    EXPECT_THAT(bone.Position(), IsNear(body->rightHandAnchor->Position(), 0.02f));

    // From 0.05 the weight has to climb 0.95 in 0.34 s, a rate of about 2.8 a second or more, and
    // it stops at exactly 1.
    Rigidbone& weakened = *body->rigidbones->Child(0).GetComponent<Rigidbone>();
    weakened.w = 0.05f;
    stage.Run(0.34f);
    EXPECT_EQ(weakened.w, 1.0f) << "regained within a third of a second";

    // Melee goes off at once, without a step, whereas the hit collider is checked only after death
    // and a short run.
    body->SetMeleeEnabled(false);
    EXPECT_FALSE(body->rigidbones->IsActive());
    body->Kill({0, 0, 1});
    stage.Run(0.05f);
    EXPECT_FALSE(body->firstPersonHitCollider->IsActive());
}

TEST(Rigidbone, AStrikeWeakensItByTheImpulseAndASkeletonsBoneByItsGroupToo) {
    Stage stage;
    Object::Create("Skeletons").AddComponent<SkeletonManager>();
    Object& anchor = Object::Create("Anchor");
    Rigidbone& hand = stage.Add(R"({"name": "Hand", "RigidBody": {"useGravity": false}})").AddComponent<Rigidbone>();
    hand.target = &anchor;
    hand.groupResistanceMultipliers = {{.group = MuscleGroup::Head, .multiplier = 2.0f}, {.group = MuscleGroup::Leg}};
    Object& skull = stage.Add(R"({"name": "Skull", "layer": "Character", "SphereCollider": {"radius": 0.1},
        "RigidBody": {"useGravity": false}})");
    skull.AddComponent<Muscle>().group = MuscleGroup::Head;
    skull.AddComponent<SkeletonBone>();
    stage.Step();

    // Calls the handler directly, so no real contact has to be simulated. Resetting the weight to
    // 1 keeps one strike from adding to the one before.
    const auto strike = [&](float impulse) {
        Collision collision;
        collision.collider = skull.GetComponent<Collider>();
        collision.body = skull.GetComponent<RigidBody>();
        collision.impulse = Vec3(0.0f, 0.0f, impulse);
        collision.pointCount = 1;
        hand.w = 1.0f;
        hand.OnCollisionEnter(collision);
    };
    // The Head entry doubles the impulse: 1 - 0.2 * 2 = 0.6. The bone that was struck is also
    // remembered in z.
    strike(0.2f);
    EXPECT_FLOAT_EQ(hand.w, 0.6f) << "a skull resists twice as hard";
    EXPECT_EQ(hand.z, skull.GetComponent<SkeletonBone>());
    // 1 - 5 * 2 would be far below zero, so the result is held at 0.05.
    strike(5.0f);
    EXPECT_FLOAT_EQ(hand.w, 0.05f) << "no weaker than that";

    // Off the Character layer the same skull loses its group multiplier, giving 1 - 0.2 = 0.8, and
    // z is cleared although the SkeletonBone is still attached.
    skull.SetLayer(Layer::Default);
    strike(0.2f);
    EXPECT_FLOAT_EQ(hand.w, 0.8f) << "anything else, by the impulse alone";
    EXPECT_FALSE(hand.z);

    // This collision leaves body unset and bypasses the lambda, so the weight is still 0.8 from
    // the last strike. Had the impulse of 1 counted, it would have dropped.
    Collision glancing;
    glancing.collider = skull.GetComponent<Collider>();
    glancing.impulse = Vec3(0.0f, 0.0f, 1.0f);
    glancing.pointCount = 1;
    hand.OnCollisionEnter(glancing);
    EXPECT_FLOAT_EQ(hand.w, 0.8f) << "what has no rigid body is not felt";
}

}  // namespace
}  // namespace qh
