/*
 * Builds the local player's arms-and-shoulders body under the camera rig on spawn and poses it
 * again each late frame. The frame runs head first, then hands: the body is moved until its eye
 * point meets the tracked eye, each arm is bound to its hand's present model, the arm's target is
 * laid on that model's hand bone, and then weights and bend goals are worked out from the target.
 * A null arm target means that the hand has no usable model, and the later steps read it that way.
 * After a successful build armIKs and armTargets run in parallel, left at 0 and right at 1.
 */
#include "game/body/tracked/tracked_body_fps.h"

#include "engine/animation/ik/arm_ik.h"
#include "engine/animation/ik/hand_poser.h"
#include "engine/xr/controllers.h"
#include "engine/xr/headset.h"
#include "game/body/first_person/hand_bones.h"
#include "game/hands/hand.h"
#include "game/presentation/camera/scene_camera.h"

namespace qh {
namespace {

constexpr float kTrackingSmoothTime = 0.2f;
constexpr float kRollRemoved = 0.75f;
constexpr float kHeadFollow = 0.75f;             ///< of the head's own turn, against its level heading
constexpr Vec3 kLeftBendGoal{1.0f, 0.0f, 1.0f};  ///< in the hand target's space
constexpr Vec3 kRightBendGoal{1.0f, 0.0f, -1.0f};

void SetArmWeights(ArmIK& arm, float weight) {
    arm.arm.positionWeight = arm.arm.rotationWeight = weight;
}

/// The rotation of a hand bone. A left hand model that is a right one seen in a mirror has a left-handed frame,
/// whose axes describe a proper left hand once the fingers' axis is turned round.
Quat HandFrame(const Object& bone) {
    const glm::mat3 axes(bone.WorldMatrix());
    // A negative determinant means a mirrored frame, which no quaternion can express. Turning the
    // first axis round makes it proper again: axes (-1, 0, 0), (0, 1, 0), (0, 0, 1) become the
    // identity.
    if (glm::determinant(axes) >= 0.0f) return bone.Rotation();
    return Normalized(glm::quat_cast(glm::mat3(-Normalized(axes[0]), Normalized(axes[1]), Normalized(axes[2]))));
}

/// Puts the arm's own target on the hand bone that its poser copies.
void FollowHandBone(ArmIK& arm, const HandPoser& poser) {
    if (!arm.arm.target || !poser.poseRoot) return;
    arm.arm.target->SetPose(poser.poseRoot->Position(), HandFrame(*poser.poseRoot));
}

}  // namespace

void TrackedBodyFPS::Describe(Type<TrackedBodyFPS>& type) {
    QH_FIELDS(type.Base<TrackedBodyGhost>(), bodyPrefab);
}

void TrackedBodyFPS::SetLayerOnAll(Object& object, Layer layer) {
    object.SetLayer(layer);
    for (Object& child : object.Children()) SetLayerOnAll(child, layer);
}

bool TrackedBodyFPS::ShowBody(bool active) {
    if (!body) return false;
    body->SetActive(active);
    return true;
}

Ref<ArmIK> TrackedBodyFPS::leftArmIK() const {
    return armIKs.empty() ? nullptr : armIKs[0];
}

Ref<ArmIK> TrackedBodyFPS::rightArmIK() const {
    return armIKs.size() < 2 ? nullptr : armIKs[1];
}

void TrackedBodyFPS::OnSpawnFlag() {
    TrackedBodyGhost::OnSpawnFlag();
    // The rig has to be set before this runs, as this is the one place that calls BuildBody.
    if (IsLocal() && bodyPrefab && cameraRig) BuildBody();
}

void TrackedBodyFPS::OnKillFlag() {
    TrackedBodyGhost::OnKillFlag();
    // The hand controller shows it again with the hands.
    ShowBody(false);
}

void TrackedBodyFPS::OnDestroy() {
    TrackedBodyGhost::OnDestroy();
    // The body is a child of the camera rig, not of this object, so it is destroyed explicitly.
    Destroy(body);
}

void TrackedBodyFPS::BuildBody() {
    body = &Instantiate(*bodyPrefab, &cameraRig->GetObject());
    body->SetLocalPose(kZero, kIdentity);
    armIKs = body->GetComponentsInChildren<ArmIK>(Inactive::Include);
    centerEyePoint = body->Find("CenterEyePoint");
    // Failure leaves no body at all, so ShowBody returns false and OnLateFrame stops at its first
    // test, before it would dereference solvers or posers that were not set up.
    if (armIKs.size() < 2 || !centerEyePoint) {
        Log::Error("[TrackedBodyFPS] {} needs two arm solvers and a \"CenterEyePoint\"", body->Name());
        Destroy(body);
        body = nullptr;
        armIKs.clear();
        armTargets.clear();
        return;
    }
    for (const Ref<ArmIK>& arm : armIKs) {
        // The solver does not get this target yet; FollowHandModel assigns it when the hand has a
        // model with hand bones.
        Object& target = Object::Create("IK Target " + arm->hand->Name(), body);
        target.SetPose(arm->hand->Position(), arm->hand->Rotation());
        armTargets.push_back(&target);
    }
    if (cameraRig->leftHandAnchor) leftHand = cameraRig->leftHandAnchor->GetComponent<Hand>();
    if (cameraRig->rightHandAnchor) rightHand = cameraRig->rightHandAnchor->GetComponent<Hand>();

    bendGoalLeft = &Object::Create("Bend Goal Left", body);
    bendGoalRight = &Object::Create("Bend Goal Right", body);
    ArmIK& left = *leftArmIK();
    ArmIK& right = *rightArmIK();
    left.arm.bendGoal = bendGoalLeft;
    right.arm.bendGoal = bendGoalRight;
    for (ArmIK* arm : {&left, &right}) {
        arm->arm.bendGoalWeight = 0.3f;
        arm->arm.armLengthMultiplier = 0.85f;
        // Two steps up from the hand, past the forearm. An arm with a shorter chain goes without
        // the relaxer.
        const Ref<Object> upperArm = arm->hand->Parent() ? arm->hand->Parent()->Parent() : nullptr;
        if (upperArm) {
            upperArm->AddComponent<TwistRelaxer>([&](TwistRelaxer& relaxer) {
                relaxer.ik = arm;
                relaxer.hand = arm->hand;
            });
        }
    }
    // The arms mirror each other, so the swivel has one size and opposite signs.
    left.arm.swivelOffset = 15.0f;
    right.arm.swivelOffset = -15.0f;
    leftHandPoser = left.hand->AddComponent<HandPoser>();
    rightHandPoser = right.hand->AddComponent<HandPoser>();
}

void TrackedBodyFPS::OnLateFrame() {
    if (!body || !body->IsActive() || !cameraRig || !cameraRig->centerEyeAnchor) return;
    // The layer test lets the walk over the hierarchy happen once, since the root has left the
    // Player layer after it.
    if (Headset::IsMixedRealityCaptureActive() && body->GetLayer() == Layer::Player) {
        SetLayerOnAll(*body, Layer::IgnoreRaycast);
    }
    FollowEye();
    FollowHandModel(leftHand, lastModelLeft, *leftArmIK(), *leftHandPoser, armTargets[0]);
    FollowHandModel(rightHand, lastModelRight, *rightArmIK(), *rightHandPoser, armTargets[1]);
    // The targets are children of the body, so they are placed after FollowEye has moved it;
    // otherwise that move would carry them off the hand bones. This runs each frame because the
    // bones move even when the model stays the same.
    FollowHandBone(*leftArmIK(), *leftHandPoser);
    FollowHandBone(*rightArmIK(), *rightHandPoser);

    const float secs = Time::Delta();
    const auto track = [&](Controller controller, float& weight, float& velocity, ArmIK& arm) {
        const float tracked = Controllers::IsPositionTracked(controller) ? 1.0f : 0.0f;
        // The smoothed weight runs on even without a target and only the arm's own weight is
        // forced to 0, so a model that returns takes up the weight where it stands.
        weight = SmoothDamp(weight, tracked, velocity, kTrackingSmoothTime, secs);
        SetArmWeights(arm, arm.arm.target ? weight : 0.0f);
    };
    track(Controller::Left, leftTrackingWeight, leftTrackingWeightV, *leftArmIK());
    track(Controller::Right, rightTrackingWeight, rightTrackingWeightV, *rightArmIK());

    // The bend goal is fixed in the hand target's frame and so turns with the wrist. Without a
    // target it keeps its last place on the body, while the arm has no weight.
    if (const Ref<Object> target = leftArmIK()->arm.target)
        bendGoalLeft->SetPosition(target->TransformPoint(kLeftBendGoal));
    if (const Ref<Object> target = rightArmIK()->arm.target) {
        bendGoalRight->SetPosition(target->TransformPoint(kRightBendGoal));
    }
}

void TrackedBodyFPS::FollowEye() {
    const Object& eye = *cameraRig->centerEyeAnchor;
    // The heading comes from the right axis because that stays level when the player looks
    // straight up or down, where the forward axis has no heading. A right axis of (1, 0, 0) gives
    // (0, 0, 1).
    const Vec3 level = Cross(eye.Right(), kUp);
    // With no roll, a head pitched 40 degrees down pitches the body 30.
    Quat rotation = Slerp(LookRotation(Vec3(level.x, 0.0f, level.z)), eye.Rotation(), kHeadFollow);
    const Vec3 right = rotation * kRight;
    // Three quarters of the roll left by the blend is taken out: a pure head roll of 20 degrees is
    // 15 by now and ends as 3.75.
    rotation = Slerp(kIdentity, FromToRotation(right, Flattened(right)), kRollRemoved) * rotation;
    body->SetRotation(rotation);
    // The eye point moves with the body's rotation, so the gap to the eye is measured only after
    // the rotation is set.
    body->SetPosition(body->Position() + eye.Position() - centerEyePoint->Position());
}

void TrackedBodyFPS::FollowHandModel(const Ref<Hand>& hand, Ref<Object>& lastModel, ArmIK& arm, HandPoser& poser,
                                     Ref<Object> target) {
    const Ref<Object> model = hand ? hand->GetHandModel() : nullptr;
    if (model == lastModel) return;
    // Remembered even when the model turns out to have no hand bones, so the component lookup
    // happens once for each change of model and not each frame.
    lastModel = model;
    const Ref<HandBones> bones = model ? model->GetComponent<HandBones>() : nullptr;
    if (bones && bones->hand) {
        arm.arm.target = target;
        SetArmWeights(arm, 1.0f);
        poser.poseRoot = bones->hand;
    } else {
        arm.arm.target = nullptr;
        SetArmWeights(arm, 0.0f);
        poser.poseRoot = nullptr;
    }
}

}  // namespace qh
