/*
 * Prepares a humanoid model to be posed by full-body IK. Creation finds the animator and records
 * the model's authored local pose; start then builds the camera-rig proxies, the solver and its
 * targets, the wrist limits and the ground IK. Each frame the eye and hand proxies drive the
 * targets, and the solver bends the model to reach them. Start dereferences the animator that
 * creation found, so a body without one disables itself. The offsets between proxies and bones are
 * measured from the pose the model has at start.
 */
#include "game/body/tracked/tracked_body.h"

#include "engine/animation/animator.h"
#include "engine/animation/ik/full_body_ik.h"
#include "engine/animation/ik/ground_ik.h"
#include "engine/animation/ik/rotation_limit.h"
#include "game/body/eyes.h"
#include "game/body/legs/body_animated_locomotion.h"
#include "game/body/legs/body_culling.h"

namespace qh {
namespace {

constexpr LayerMask kGroundLayers{Layer::Ground, Layer::Stone, Layer::Dirt, Layer::Metal, Layer::Wood};

// Goes depth first with each parent ahead of its children, so the object first passed in lands at
// index 0 of an empty list.
void Snapshot(Ref<Object> object, std::vector<Ref<Object>>& into) {
    into.push_back(object);
    for (Object& child : object->Children()) Snapshot(&child, into);
}

Object& CreateAt(std::string name, Ref<Object> parent, Vec3 position, Quat rotation) {
    Object& created = Object::Create(std::move(name), parent);
    created.SetPose(position, rotation);
    return created;
}

// Reached just for a solver that start has to add; one already on the model keeps its authored
// settings, apart from the weight, targets and leg swivel that start sets on either.
void ConfigureSolver(FullBodyIK& solver, const Curve& stretchCurve) {
    solver.plantFeet = false;
    solver.spine.positionWeight = 1.0f;
    solver.spine.rotationWeight = 1.0f;
    for (Arm* arm : {&solver.leftArm, &solver.rightArm}) {
        arm->positionWeight = 1.0f;
        arm->rotationWeight = 1.0f;
        arm->shoulderRotationWeight = 0.75f;
        arm->stretchCurve = stretchCurve;
    }
    solver.leftLeg.stretchCurve = stretchCurve;
    solver.rightLeg.stretchCurve = stretchCurve;
    solver.spine.bodyPositionStiffness = 0.88f;
    solver.spine.bodyRotationStiffness = 0.085f;
    solver.spine.neckStiffness = 0.1f;
    solver.spine.maintainPelvisPosition = 0.1f;
    solver.leftArm.palmToThumbAxis = Vec3(0.0f, 0.0f, 1.0f);
    solver.leftArm.wristToPalmAxis = Vec3(-1.0f, 0.0f, 0.0f);
    solver.rightArm.palmToThumbAxis = Vec3(0.0f, 0.0f, -1.0f);
    solver.rightArm.wristToPalmAxis = Vec3(-1.0f, 0.0f, 0.0f);
    solver.weight = 0.0f;
}

}  // namespace

void TrackedBody::Describe(Type<TrackedBody>& type) {
    QH_FIELDS(type, headIKTarget, blendIKTime, swivelOffset, swivelOffsetCrouched, stretchCurve, ikControllerLeftHand,
              ikControllerRightHand, groundingEnabled, enableIK, cameraHeight, ikMode, eyes);
}

Ref<Object> TrackedBody::Model() const {
    return animator ? &animator->GetObject() : nullptr;
}

void TrackedBody::OnCreate() {
    animator = GetComponentInChildren<Animator>(Inactive::Include);
    if (!animator) {
        Log::Warning("[TrackedBody] \"{}\" has no animator beside its IK component.", GetObject().Path());
        return SetEnabled(false);
    }
    Snapshot(&animator->GetObject(), children);
    // Starts at 1 to leave out the model itself, whose own pose is not part of the defaults. The
    // lists filled here therefore run one behind children: children[5] has its defaults at index
    // 4.
    for (size_t i = 1; i < children.size(); ++i) {
        const Object& child = *children[i];
        defaultLocalPositions.push_back(child.LocalPosition());
        defaultLocalRotations.push_back(child.LocalRotation());
        childNames.push_back(child.Parent() ? fmt::format("{}/{}", child.Parent()->Name(), child.Name())
                                            : child.Name());
    }
    locomotion = animator->GetComponent<BodyAnimatedLocomotion>();
}

void TrackedBody::OrientHandAnchor(Object& hand, std::string_view name, Vec3 rotationOffset) {
    const Ref<Object> anchor = hand.Find(name);
    if (!anchor) return;
    // The conjugate undoes the offset: where the hand bone is turned by the tracked rotation times
    // this offset, the anchor below it comes out at the tracked rotation alone.
    anchor->SetLocalRotation(glm::conjugate(Euler(rotationOffset)));
    // A reset of the pose must keep what a held item's aim depends on.
    const auto found = std::ranges::find(children, anchor);
    // Index 0 is the model, which has no stored default, and an anchor that is not in the snapshot
    // has none either. The - 1 follows the shift between the lists, so children[3] updates entry
    // 2.
    if (found != children.end() && found != children.begin()) {
        defaultLocalRotations[size_t(found - children.begin()) - 1] = anchor->LocalRotation();
    }
}

void TrackedBody::OnStart() {
    isAlive = true;
    Object& model = animator->GetObject();
    ik = model.GetComponent<FullBodyIK>();
    if (!ik) ik = model.AddComponent<FullBodyIK>([&](FullBodyIK& added) { ConfigureSolver(added, stretchCurve); });

    neckModel = Vec3(0.0f, -0.25f, 0.0f);
    ik->weight = 0.0f;
    // OnFrame steps the animator and runs the solver itself, in that order, so neither may also
    // update on its own.
    ik->SetEnabled(false);
    animator->SetEnabled(false);

    const Vec3 position = Position();
    const Quat rotation = Rotation();
    const Ref<Object> head = animator->Bone(HumanoidBone::Head);
    const Ref<Object> leftHand = animator->Bone(HumanoidBone::LeftHand);
    const Ref<Object> rightHand = animator->Bone(HumanoidBone::RightHand);

    cameraRigProxy = &CreateAt("Camera Rig Proxy", &GetObject(), position, rotation);
    // Placed 5 cm above the head bone along the body's up axis and turned like the body, not like
    // the bone, whose axes depend on how the model was authored.
    centerEyeProxy =
        &CreateAt("CenterEyeProxy", cameraRigProxy, head->Position() + rotation * Vec3(0.0f, 0.05f, 0.0f), rotation);
    // The head bone as seen from the eye. With unit scale this comes to (0, -0.05, 0), the reverse
    // of the offset above, and UpdateIKTargets uses it to get from the tracked eye back to the
    // bone.
    headLocalPosition = headRelToCenterEyePos = centerEyeProxy->InverseTransformPoint(head->Position());
    // Keeps the bone's own axes out of the tracking: UpdateIKTargets multiplies this onto the
    // eye's rotation, so an eye facing as the body did at start gives the head its starting
    // rotation.
    headLocalRotation = glm::conjugate(centerEyeProxy->Rotation()) * head->Rotation();
    leftHandProxy = &CreateAt("LeftHandProxy", cameraRigProxy, leftHand->Position(), rotation);
    rightHandProxy = &CreateAt("RightHandProxy", cameraRigProxy, rightHand->Position(), rotation);
    leftHandLock = &CreateAt("LeftHandLock", cameraRigProxy, leftHand->Position(), rotation);
    rightHandLock = &CreateAt("RightHandLock", cameraRigProxy, rightHand->Position(), rotation);

    OrientHandAnchor(*leftHand, "LeftHandAnchor", ikControllerLeftHand.rotationOffset);
    OrientHandAnchor(*rightHand, "RightHandAnchor", ikControllerRightHand.rotationOffset);

    // Unlike the proxies, the targets take the bones' rotations as well as their positions, so at
    // first they ask the solver for the pose the model already has.
    headTarget = &CreateAt("Head Target", &GetObject(), head->Position(), head->Rotation());
    leftArmTarget = &CreateAt("Left Arm Target", &GetObject(), leftHand->Position(), leftHand->Rotation());
    rightArmTarget = &CreateAt("Right Arm Target", &GetObject(), rightHand->Position(), rightHand->Rotation());
    ik->spine.headTarget = headTarget;
    ik->leftArm.target = leftArmTarget;
    ik->rightArm.target = rightArmTarget;

    // Opposite signs mirror the swivel between the legs.
    ik->leftLeg.swivelOffset = -swivelOffset;
    ik->rightLeg.swivelOffset = swivelOffset;

    // Applied by hand after each solve, and only in the normal aiming mode.
    const auto addLimit = [&](HumanoidBone forearm, Ref<Object> hand) -> Ref<RotationLimit> {
        const Ref<Object> lower = animator->Bone(forearm);
        if (!lower || !hand) return nullptr;
        // The axis runs from forearm to hand, in the hand's own space, and the rest rotation is
        // the hand's present one. Both come from the current pose, so this has to happen before a
        // solve bends the wrist.
        RotationLimit& limit = hand->AddComponent<RotationLimit>([&](RotationLimit& added) {
            added.axis = Normalized(hand->InverseTransformDirection(hand->Position() - lower->Position()));
            added.limit = 80.0f;
            added.restRotation = hand->LocalRotation();
        });
        limit.SetEnabled(false);
        return &limit;
    };
    leftHandLimit = addLimit(HumanoidBone::LeftLowerArm, leftHand);
    rightHandLimit = addLimit(HumanoidBone::RightLowerArm, rightHand);

    ikControllerLeftHand.Initiate(ik, HandID::Left, leftHandProxy, leftHand);
    ikControllerRightHand.Initiate(ik, HandID::Right, rightHandProxy, rightHand);
    ikControllerLeftHand.OnUnlocked = {this, &TrackedBody::OnLeftHandUnlocked};
    ikControllerRightHand.OnUnlocked = {this, &TrackedBody::OnRightHandUnlocked};

    // OnFrame returns at once until this is set. The solver, targets and hand controllers that it
    // uses without a check exist by now; the grounder, made below, is checked for null there.
    initiated = true;
    isVisible = true;

    grounder = model.AddComponent<GroundIK>([&](GroundIK& added) {
        added.ik = ik;
        added.layers = kGroundLayers;
    });
    model.AddComponent<BodyCulling>([&](BodyCulling& added) { added.ik = ik; });
    SampleModel();
}

void TrackedBody::SampleModel() {
    const Ref<Object> head = GetAvatarTransform(HumanoidBone::Head);
    const Ref<Object> model = Model();
    if (!head || !model) return;
    // A difference along world y, so it is the neck's height just while the model stands upright.
    modelNeckHeight = head->Position().y - model->Position().y;
}

Ref<Object> TrackedBody::GetAvatarTransform(HumanoidBone bone) const {
    return animator ? animator->Bone(bone) : nullptr;
}

void TrackedBody::OnLeftHandUnlocked() {
    if (leftHandLock) leftHandLock->SetParent(cameraRigProxy);
}

void TrackedBody::OnRightHandUnlocked() {
    if (rightHandLock) rightHandLock->SetParent(cameraRigProxy);
}

}  // namespace qh
