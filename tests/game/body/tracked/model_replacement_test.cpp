/*
 * Swaps the figure under a body for another at run time and checks that what hung on the old one
 * works on the new. UpdateFBX takes a template, destroys the old model and carries over the
 * solver, flinches, ragdoll, colliders, layers, chains and hand anchors. The tests therefore note
 * counts and references on the old model before the call and look bones up afresh after it. Later
 * tests step a replaced body through walking, death and hiding, to show that the parts are wired
 * to each other and not merely present.
 */
#include "engine/animation/animator.h"
#include "engine/animation/ik/full_body_ik.h"
#include "engine/animation/ik/ground_ik.h"
#include "engine/animation/ik/hit_reaction_ik.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/loading/templates.h"
#include "game/avatar/avatar_player_events.h"
#include "game/body/avatar_body.h"
#include "game/body/body.h"
#include "game/body/legs/body_animated_locomotion.h"
#include "game/body/legs/body_culling.h"
#include "game/motion/flex.h"
#include "support/stage.h"

namespace qh {
namespace {

class ModelReplacement : public testing::Test {
protected:
    ModelReplacement()
        : body(stage.Add<AvatarBody>(R"({"name": "Body", "AvatarBody": {},
            "children": [{"name": "Model", "template": "Characters/Figure"}]})")) {
        stage.Step();
        body.Spawn(nullptr, 1.78f, false);  // shown, as a remote player's
        stage.Step(2);
        // A Ref, so that it reads as empty once the replacement has destroyed the model.
        oldModel = body.GetObject().Find("Model");
    }

    /// The plain figure, with the bones of a bandana as the characters' figure has them.
    void DefineNewModel() {
        stage.DefineTemplate("Test/NewFigure", R"({"template": "Humanoid/Figure", "overrides": {
            "Hips/Spine/Chest/Neck": {"children": [{"name": "Bandana1", "position": [0, 0.03, -0.075], "children": [
              {"name": "Bandana2", "position": [0, -0.08, 0], "children": [{"name": "Bandana3", "position": [0, -0.075, 0]}]}]}]}}})");
    }
    // Leaves bodies on hats out of the count, because the test checks the hat's body on its own.
    static int Bodies(const Object& model) {
        return std::ranges::count_if(model.GetComponentsInChildren<RigidBody>(),
                                     [](const Ref<RigidBody>& body) { return body->Name() != "Hat"; });
    }

    // Searches anew at each call, so after a replacement the path leads into the new model.
    Ref<Object> NewBone(std::string_view path) { return body.GetObject().Find("Model/" + std::string(path)); }

    Stage stage;
    AvatarBody& body;
    Ref<Object> oldModel;
};

TEST_F(ModelReplacement, TheNewModelKeepsTheRagdollTheChainsAndTheHandAnchors) {
    const Ref<Flex> bandana = oldModel->GetComponentInChildren<Flex>();
    const Ref<Object> leftAnchor = oldModel->FindDescendant("LeftHandAnchor");
    // Added by hand, so the new figure has no such child and the replacement must create one to
    // keep this collider.
    Object& pad = Object::Create("Pad", oldModel->Find("Hips/Spine"));
    pad.SetLocalPose({0, 0.1f, 0.12f}, Euler(0, 30, 0));
    pad.AddComponent<BoxCollider>().SetSize({0.1f, 0.1f, 0.02f});
    // Counted now, as UpdateFBX destroys the old model.
    const int bodies = Bodies(*oldModel);
    DefineNewModel();

    body.UpdateFBX(*Templates::Find("Test/NewFigure"));
    EXPECT_FALSE(oldModel) << "the old model is gone";
    const Ref<Animator> animator = body.GetComponentInChildren<Animator>();
    ASSERT_TRUE(animator && animator->Name() == "Model");
    EXPECT_EQ(body.animator, animator);
    ASSERT_TRUE(body.ik && body.hitReaction) << "the solver and the flinches come across";
    EXPECT_EQ(&body.ik->GetObject(), &animator->GetObject());
    EXPECT_EQ(body.hitReaction->ik, body.ik);
    // The old instance is gone by now, so its template takes its place in the comparison of
    // controllers.
    const Ref<Animator> old = Templates::Find("Characters/Figure")->GetComponent<Animator>();
    EXPECT_EQ(animator->Controller(), old->Controller()) << "the new model takes the old one's controller";
    EXPECT_TRUE(animator->GetComponent<AvatarPlayerEvents>());
    EXPECT_EQ(NewBone("Hips/Spine/Chest/Neck/Head")->Tag(), "Head");

    EXPECT_EQ(Bodies(animator->GetObject()), bodies);
    EXPECT_EQ(NewBone("Hips/Spine/Chest/Neck/Head/Hat")->GetComponents<RigidBody>().size(), 1u)
        << "a bone that has a body keeps only one";
    const Ref<SixAxisJoint> spine = NewBone("Hips/Spine")->GetComponent<SixAxisJoint>();
    ASSERT_TRUE(spine);
    // The joint must hang on the new hips; a link to the old model's body would lead to a
    // destroyed object.
    EXPECT_EQ(spine->ConnectedBody(), NewBone("Hips")->GetComponent<RigidBody>());
    EXPECT_EQ(NewBone("Hips")->GetLayer(), Layer::Flesh);
    EXPECT_EQ(NewBone("Hips/Spine/Chest")->GetLayer(), Layer::Player);
    const Ref<Object> newPad = NewBone("Hips/Spine/Pad");
    ASSERT_TRUE(newPad) << "a compound collider's child is made anew";
    EXPECT_THAT(newPad->LocalPosition(), IsNear({0, 0.1f, 0.12f}));
    EXPECT_EQ(newPad->GetComponent<BoxCollider>()->Size(), Vec3(0.1f, 0.1f, 0.02f));
    for (const TrackedBodyHits::HitPoint& point : body.hitPoints) {
        ASSERT_TRUE(point.collider);
        EXPECT_TRUE(point.collider->GetObject().IsWithin(animator->GetObject()));
    }

    // The anchor itself moves to the new hand: the reference taken from the old model still holds,
    // which it would not if the anchor had been copied and then destroyed with that model.
    EXPECT_TRUE(leftAnchor &&
                leftAnchor->Parent() == NewBone("Hips/Spine/Chest/LeftShoulder/LeftUpperArm/LeftLowerArm/LeftHand"));
    ASSERT_TRUE(bandana && bandana->initiated);
    EXPECT_TRUE(bandana->GetObject().IsWithin(*animator->GetObject().Find("flex_parent")));
    // The third link of the first chain, which must now be a bone of the new model.
    Object& tail = *bandana->chains[0].transforms[2];
    EXPECT_TRUE(tail.IsWithin(animator->GetObject()));
    stage.Run(3.0f);
    const Vec3 rest = tail.Position();
    // The body jumps 1 m in one frame. A tail fixed to the neck would land exactly at rest plus 1
    // m, so a gap over 1 cm shows that the chain lags.
    body.GetObject().SetPosition({1, 0, 0});
    stage.Step();
    EXPECT_GT(Distance(tail.Position(), rest + Vec3(1, 0, 0)), 0.01f) << "the chain still swings";
    stage.Run(3.0f);
    EXPECT_LT(Distance(tail.Position(), rest + Vec3(1, 0, 0)), 0.03f) << "and settles, on the living body";
}

TEST_F(ModelReplacement, FindsBonesByTheirParentsNamesAndSaysWhatIsMissing) {
    Object& root = stage.Add(R"({"name": "Root", "children": [
        {"name": "Arm", "children": [{"name": "Hand"}]}, {"name": "Leg", "children": [{"name": "Hand"}]}]})");
    EXPECT_EQ(TrackedBodyReplacement::FindDeepChild(root, "Hand", "Leg"), root.Find("Leg/Hand"));
    EXPECT_EQ(TrackedBodyReplacement::FindDeepChild(root, "Hand"), root.Find("Arm/Hand"));
    // Root is the grandparent of both hands, and the name must match the direct parent.
    EXPECT_FALSE(TrackedBodyReplacement::FindDeepChild(root, "Hand", "Root"));

    // Starts as neither expected result, so each call must be seen to write it; a failed search
    // leaves Hips in it.
    HumanoidBone bone = HumanoidBone::Head;
    const Ref<Animator> animator = oldModel->GetComponent<Animator>();
    EXPECT_TRUE(TrackedBodyReplacement::IsHumanoidBone(*oldModel->Find("Hips/Spine"), *animator, bone));
    EXPECT_EQ(bone, HumanoidBone::Spine);
    EXPECT_FALSE(TrackedBodyReplacement::IsHumanoidBone(root, *animator, bone));
    EXPECT_EQ(bone, HumanoidBone::Hips);

    // Arm has an animator but no humanoid bones. The replacement reports that and goes on, logging
    // the parts it can not place.
    body.UpdateFBX(root.Find("Arm")->AddComponent<Animator>().GetObject());
    EXPECT_TRUE(stage.log.Contains("The character you were trying to replace to is not a Humanoid."));
    EXPECT_TRUE(stage.log.Contains("No Transform named Hips found on the new Animator, can not copy a Rigidbody."));
    EXPECT_TRUE(stage.log.Contains("Left hand bone not found on the new model"));
    EXPECT_TRUE(stage.log.Contains("One of the chain transforms not found in Flex"));
}

TEST_F(ModelReplacement, AReplacedColliderTakesItsPlaceInTheFlinchesAndTheHitPointsAndTheOldOneGoes) {
    HitReactionIK& reaction = *body.hitReaction;
    ASSERT_FALSE(reaction.positionOffsets.empty());
    const Ref<Collider> old = reaction.positionOffsets.front().collider;
    ASSERT_TRUE(old);
    // Still usable after ReplaceCollider because the entry is rewritten in place; the new collider
    // is read through this same iterator.
    const auto hitPoint = std::ranges::find(body.hitPoints, old, &AvatarBody::HitPoint::collider);
    ASSERT_NE(hitPoint, body.hitPoints.end()) << "a flinch's collider is a hit point's";
    // A collider can appear in offsets of both kinds, so the total is compared before and after:
    // as many entries must name the new collider as named the old.
    const auto flinches = [&](const Ref<Collider>& collider) {
        return std::ranges::count(reaction.positionOffsets, collider, &HitReactionIK::PositionOffset::collider) +
               std::ranges::count(reaction.rotationOffsets, collider, &HitReactionIK::RotationOffset::collider);
    };
    const auto before = flinches(old);

    Collider& fresh = old->GetObject().AddComponent<SphereCollider>();
    body.ReplaceCollider(&reaction, old, &fresh);
    EXPECT_FALSE(old) << "destroyed at once";
    EXPECT_EQ(hitPoint->collider, &fresh);
    EXPECT_EQ(flinches(&fresh), before);
}

TEST(AReplacedModel, StillStepsAndReachesAfterItsPlayerAndLosesItsHatAtADeath) {
    Stage stage;
    AvatarBody& body = AddBody(stage);
    body.interpolate = false;
    body.ikControllerLeftHand.isTracked = body.ikControllerRightHand.isTracked = true;
    body.Spawn(nullptr, 1.78f, false);
    stage.Step(2);

    // Done after the spawn, so the legs, the ground solver and the culling have to be linked again
    // on a body already in use.
    body.UpdateFBX(*Templates::Find("Characters/Figure"));
    const Ref<Object> model = body.Model();
    ASSERT_TRUE(model && body.locomotion);
    EXPECT_EQ(&body.locomotion->GetObject(), model.Get()) << "the legs come across";
    const Ref<GroundIK> ground = model->GetComponent<GroundIK>();
    const Ref<BodyCulling> culling = model->GetComponent<BodyCulling>();
    ASSERT_TRUE(ground && culling);
    EXPECT_EQ(ground->ik, body.ik);
    EXPECT_EQ(culling->ik, body.ik);
    EXPECT_FALSE(body.ik->IsEnabled()) << "the body alone steps its solver";

    // The head walks 1.5 m ahead; the model must go along under it, not stay where it was.
    const float scale = body.GetObject().LocalScale().x;
    // Moves the anchors 1/72 m per frame for 108 frames, the last at 107 / 72 = 1.49 m, so a model
    // that follows must pass the 1 m checked below.
    for (int frame = 0; frame < 108; ++frame) {
        const Vec3 at(0, 0, frame / 72.0f);
        body.SetProxyAnchor(Anchor::CenterEye, at + Vec3(0, 1.65f * scale, 0.1f), kIdentity);
        body.SetProxyAnchor(Anchor::LeftHand, at + Vec3(-0.25f, 1.0f * scale, 0.2f), kIdentity);
        body.SetProxyAnchor(Anchor::RightHand, at + Vec3(0.25f, 1.0f * scale, 0.2f), kIdentity);
        stage.Step();
    }
    EXPECT_GT(model->Position().z, 1.0f);
    stage.Run(1.0f);
    EXPECT_LT(Distance(BoneOf(body, HumanoidBone::RightHand).Position(), body.rightHandProxy->Position()), 0.15f)
        << "the solver poses it, and the animation does not undo the pose";

    // Looked up after the replacement, so this is the new model's hat.
    const Ref<Object> hat = BoneOf(body, HumanoidBone::Head).Find("Hat");
    ASSERT_TRUE(hat && hat->IsActive());
    EXPECT_EQ(hat->GetLayer(), Layer::IgnoreRaycast) << "a worn hat is kept out of rays";
    body.Kill(Vec3(0, 0, 2));
    // Longer than the hat's delay between the kill and the toss.
    stage.Run(0.5f);
    EXPECT_FALSE(hat->Parent()) << "the new model's hat flies off at a death";
}

TEST(AReplacedModel, StaysHiddenWhileTheBodyIsHidden) {
    Stage stage;
    AvatarBody& body = AddBody(stage);
    stage.Step();
    ASSERT_FALSE(body.IsVisible()) << "not spawned yet";
    // The new model must take over the hidden state of the old one, or the figure would appear
    // before its player has spawned.
    body.UpdateFBX(*Templates::Find("Characters/Figure"));
    EXPECT_FALSE(body.Model()->IsActiveSelf());
    body.Spawn(nullptr, 1.78f, false);
    stage.Step(2);
    EXPECT_TRUE(body.IsVisible() && body.Model()->IsActive()) << "and shows at the spawn";
}

}  // namespace
}  // namespace qh
