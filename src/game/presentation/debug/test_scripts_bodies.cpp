/*
 * Debug components that try out a bird ragdoll, draw a skeleton's bones, lock hands together for
 * high fives and print hand velocities. The bird test records a pose at start, then moves the
 * ragdoll's target root from frame to frame and runs a timed death and restart on a key press. The
 * bone view hooks into the cameras' pre-cull event and rebuilds its mesh there. The other two look
 * up their objects at start and poll them in OnFrame, skipping whatever was not found.
 */
#include "engine/animation/animator.h"
#include "engine/animation/ragdoll/muscle.h"
#include "engine/animation/ragdoll/ragdoll_controller.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/assets/material.h"
#include "engine/render/graphics.h"
#include "engine/render/text/text_mesh.h"
#include "engine/scene/loading/scenes.h"
#include "engine/scene/time.h"
#include "engine/window/keys.h"
#include "game/body/ik_lock_mode.h"
#include "game/body/tracked/tracked_body_networked.h"
#include "game/hands/attach_point.h"
#include "game/hands/hand.h"
#include "game/presentation/debug/test_scripts.h"
#include "game/presentation/visibility/network_emulation.h"

namespace qh {
namespace {

constexpr float kLiftForce = 100.0f;  ///< newtons, up on the sixth muscle
constexpr size_t kLiftedMuscle = 5;
constexpr float kFallSecs = 1.0f;
constexpr float kDeadSecs = 3.0f;
constexpr float kAnchorTestNearClip = 0.25f;  ///< metres
constexpr float kBoneLineWidth = 0.004f;      ///< metres

Ref<TextMesh> TextOf(Object& root, std::string_view child) {
    const Ref<Object> found = root.Find(child);
    return found ? found->GetComponent<TextMesh>() : Ref<TextMesh>();
}

Ref<Hand> HandAt(Object& root, std::string_view path) {
    const Ref<Object> found = root.Find(path);
    return found ? found->GetComponent<Hand>() : Ref<Hand>();
}

}  // namespace

void BirdTest::Describe(Type<BirdTest>& type) {
    QH_FIELDS(type, ragdoll, velocity);
}

void BirdTest::OnStart() {
    // Restart gives this pose to the target root, which undoes the drift that OnFrame adds.
    defaultPosition = Position();
    defaultRotation = Rotation();
    animator = GetComponentInChildren<Animator>();
    if (animator) animator->Play("TakeOff");
}

void BirdTest::OnFrame() {
    if (ragdoll && ragdoll->targetRoot) {
        Object& target = *ragdoll->targetRoot;
        // Velocity is per second: 2 along an axis moves the target 0.04 in a frame of 0.02 s. Life
        // is not checked, so the target keeps moving while the bird is dead.
        target.SetPosition(target.Position() + velocity * Time::Delta());
    }
    if (Keys::WentDown(KeyCode::K)) Kill();
}

// Life stays Alive for the first second of Killing, so a second press in that time drops the
// running routine and begins again with a new push. Once Dead, presses do nothing until Restart.
void BirdTest::Kill() {
    if (!ragdoll || ragdoll->life != RagdollLife::Alive) return;
    StopRoutines();
    StartRoutine(Killing());
}

// The pin weight goes to zero before the push. Life turns Dead after 1 s and Restart follows 3 s
// later, 4 s after the key press.
Routine BirdTest::Killing() {
    ragdoll->pinWeight = 0.0f;
    const std::vector<Ref<Muscle>>& muscles = ragdoll->Muscles();
    // Index 5 needs at least six muscles. A smaller ragdoll skips the push but still dies and
    // restarts.
    if (muscles.size() > kLiftedMuscle && muscles[kLiftedMuscle]->Body()) {
        muscles[kLiftedMuscle]->Body()->AddForce(kUp * kLiftForce);
    }
    co_await Seconds(kFallSecs);
    ragdoll->life = RagdollLife::Dead;
    co_await Seconds(kDeadSecs);
    Restart();
}

void BirdTest::Restart() {
    if (!ragdoll) return;
    if (ragdoll->targetRoot) {
        ragdoll->targetRoot->SetPosition(defaultPosition);
        ragdoll->targetRoot->SetRotation(defaultRotation);
    }
    ragdoll->life = RagdollLife::Alive;
    ragdoll->pinWeight = 1.0f;
    // Comes last, so that it snaps to the target root already put back, not to where it had
    // drifted.
    ragdoll->SnapToTargets();
}

void BoneDebug::Describe(Type<BoneDebug>& type) {
    QH_FIELDS(type, color, length);
}

std::vector<BoneDebug::Line> BoneDebug::Lines() const {
    std::vector<Line> lines;
    AddLines(GetObject(), lines);
    return lines;
}

// Walks the hierarchy depth first. A bone adds one line to each child and three for its own axes,
// so a chain of three bones gives 2 + 9 = 11 lines.
void BoneDebug::AddLines(const Object& bone, std::vector<Line>& lines) const {
    const Vec3 at = bone.Position();
    for (const Object& child : bone.Children()) {
        lines.push_back({at, child.Position(), color});
        AddLines(child, lines);
    }
    lines.push_back({at, at + bone.Right() * length, kRed});
    lines.push_back({at, at + bone.Up() * length, kGreen});
    lines.push_back({at, at + bone.Forward() * length, kBlue});
}

void BoneDebug::OnEnable() {
    // Drawn over everything, as the bones lie inside the body.
    if (!material) material = std::make_shared<Material>(Shader::Find("Hidden/Gizmo"));
    // Removed before it is added, so that enabling twice leaves one subscription and one draw.
    Camera::OnAnyPreCull.Unsubscribe(this, &BoneDebug::Draw);
    Camera::OnAnyPreCull.Subscribe(this, &BoneDebug::Draw);
}

void BoneDebug::OnDisable() {
    Camera::OnAnyPreCull.Unsubscribe(this, &BoneDebug::Draw);
}

// The strips depend on the eye's position, so the mesh is built anew for the camera about to cull.
void BoneDebug::Draw(Camera& camera) {
    // Each line is a thin strip turned towards the camera.
    mesh->Clear();
    const Vec3 eye = camera.Position();
    for (const Line& line : Lines()) {
        // The cross product is at right angles to both the line and the view, which turns the
        // strip's face to the eye. Half the width, 0.002 m, goes to either side.
        const Vec3 side = Normalized(Cross(line.to - line.from, line.from - eye)) * (kBoneLineWidth * 0.5f);
        mesh->AddQuad({line.from - side, line.to - side, line.to + side, line.from + side}, line.color);
    }
    mesh->Changed();
    // The corners are already in world space, hence the identity matrix.
    Graphics::DrawMesh(mesh, material, Mat4(1.0f));
}

void AnchorTest::Describe(Type<AnchorTest>& type) {
    QH_FIELDS(type, leftHand, rightHand);
}

// Read through the harness on each call, so a remote body set after start is picked up.
Ref<TrackedBodyNetworked> AnchorTest::character() const {
    return harness ? harness->trackedBodyRemote : nullptr;
}

void AnchorTest::OnStart() {
    harness = Scenes::Find<NetworkEmulation>();
    if (const Ref<Camera> main = Camera::Main()) main->nearClip = kAnchorTestNearClip;
}

void AnchorTest::OnFrame() {
    if (!character() || !leftHand || !rightHand) return;
    CheckHighFive(leftHand, nextHighFiveTimeLeft, lastHighFiveHandLeft);
    CheckHighFive(rightHand, nextHighFiveTimeRight, lastHighFiveHandRight);
}

// Time and last hand come in by reference, so left and right keep separate cooldowns. The found
// point's type, not the side of the hand passed in, decides which of the character's hands is
// locked.
void AnchorTest::CheckHighFive(const Ref<Object>& hand, float& nextTime, Ref<AttachPoint>& lastHand) {
    if (Time::Now() <= nextTime) return;
    const Ref<AttachPoint> found = AttachPoint::FindClosestHand(*hand, kSqrHighFiveRange);
    if (found && found != lastHand) {
        if (found->pointType == AttachPointType::LeftHandAnchor) {
            character()->LockLeftHandToTransform(hand, kLockSecs, IKLockMode::HighFive);
        } else {
            character()->LockRightHandToTransform(hand, kLockSecs, IKLockMode::HighFive);
        }
        nextTime = Time::Now() + timeBetweenHighFivesSecs;
    }
    // Stored even when null: once the hand has left the range, the same point counts as new again.
    // During the cooldown this is not reached, so leaving and coming back within it starts no
    // second lock.
    lastHand = found;
}

void DebugHandGestureUI::OnStart() {
    // The hands are searched from the top of the hierarchy, the text labels under this object.
    Object& root = GetObject().Root();
    right = HandAt(root, "TrackingSpace/RightHandAnchor");
    left = HandAt(root, "TrackingSpace/LeftHandAnchor");
    rightAvgVel = TextOf(GetObject(), "right_avgvel");
    leftAvgVel = TextOf(GetObject(), "left_avgvel");
    framesKept = TextOf(GetObject(), "framesKept");
}

void DebugHandGestureUI::OnFrame() {
    if (right && rightAvgVel) rightAvgVel->SetText(fmt::format("{}", right->Info().localAvgVel));
    if (left && leftAvgVel) leftAvgVel->SetText(fmt::format("{}", left->Info().localAvgVel));
    if (right && framesKept) {
        framesKept->SetText(
            fmt::format("sum delta: {}, frames: {}", right->Info().sumDeltaTime, right->MotionWindow().size()));
    }
}

}  // namespace qh
