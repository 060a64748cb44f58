/*
 * Turns a wheel to follow the hand on its handle and passes each frame's change, in degrees, to
 * the gears, ropes, movers and scalers. A frame takes one path: Wind while a hand here holds on,
 * Unwind once it is let go with distanceMoved above zero, Rest at the start. All three go through
 * UpdateStuff, which adds the change to distanceMoved. Past distanceToComplete the crank drops the
 * hand and refuses grabs until Unwind reaches zero and Rest allows them again.
 */
#include "game/hands/handles/crank.h"

#include "engine/render/components/renderer.h"
#include "game/core/game_utils.h"
#include "game/flow/optional_flow.h"
#include "game/hands/handles/moving_handle.h"

namespace qh {

void Gear::Describe(Type<Gear>& type) {
    QH_FIELDS(type, gear, speed);
}

void Gear::Rotate(float x, float y, float z) const {
    if (gear) gear->SetLocalRotation(Normalized(gear->LocalRotation() * Euler(x, y, speed * z)));
}

void Rope::Describe(Type<Rope>& type) {
    QH_FIELDS(type, rope, speed);
}

void Rope::Translate(float delta) {
    // The first call only looks for the renderer and scrolls nothing. The flag is set even when
    // the search fails, so it runs just once.
    if (std::exchange(rendererFound, true)) {
        if (renderer) renderer->OwnMaterial()->SetTextureOffset({offset += speed * delta, 0.0f});
        return;
    }
    if (rope) renderer = rope->GetComponent<Renderer>();
    if (!renderer) Log::Info("[Crank] Rope could not find renderer");
}

void CrankMover::Describe(Type<CrankMover>& type) {
    QH_FIELDS(type, mover, moveDir, speed);
}

void CrankMover::Translate(float delta) const {
    if (mover) mover->SetPosition(mover->Position() + moveDir * speed * delta);
}

void CrankScaler::Describe(Type<CrankScaler>& type) {
    QH_FIELDS(type, scaler, axis, speed);
}

void CrankScaler::Scale(float delta) const {
    if (scaler) scaler->SetLocalScale(glm::max(scaler->LocalScale() + axis * speed * delta, kZero));
}

void Crank::Describe(Type<Crank>& type) {
    QH_FIELDS(type.Base<ImmobileGrabbable>(), flipped, distanceToComplete, completedActions, onResetActions,
              onRotateActions, completedReverseSpeed, wrongReverseSpeed, distanceMoved, gears, ropes, movers, scalers,
              soundSpeaker, crankClank);
}

void Crank::OnCreate() {
    Grabbable::OnCreate();
    center = GetObject().Parent();
    if (!center) {
        Log::Error("[Crank] {} must be the child of its wheel", Name());
        return SetEnabled(false);
    }
    // Kept in world space from before any winding, as a fixed zero for the hand's angle. The
    // wheel's own up turns with it.
    initialUp = center->Up();
    originalRotation = center->LocalRotation();
    targetRotation = EulerAngles(originalRotation);
    audioSource = SetUpSpeaker(soundSpeaker);
}

void Crank::UpdatePositionGrabbed() {
    if (IsGrabbed()) return Wind();
    if (grabbed) return;  // on another client
    distanceMoved > 0.0f ? Unwind() : Rest();
}

float Crank::CalcUserAngle() const {
    // Dropping the part along the axle leaves the hand's direction around it, so reaching nearer
    // or further does not turn the wheel.
    const Vec3 arm = ProjectOnPlane(HandPosition() - center->Position(), center->Forward());
    return GameUtils::GetAngleSigned(initialUp, arm, center->Forward());
}

void Crank::TurnWheelTo(float degrees) {
    targetRotation.z = degrees;
    center->SetLocalRotation(Euler(targetRotation));
}

void Crank::Wind() {
    const Vec3 previous = EulerAngles(center->LocalRotation());
    float angle = CalcUserAngle();
    // A hand more than 5 degrees off is caught up with by a fifth of the gap each frame: from 0,
    // with the hand at 90, the wheel goes to 18.
    if (std::abs(DeltaAngle(targetRotation.z, angle)) > 5.0f) angle = LerpAngle(targetRotation.z, angle, 0.2f);
    const float delta = GameUtils::GetAngleDiff(angle, previous.z) * (flipped ? -1.0f : 1.0f);
    const bool blocked = distanceMoved <= 0.0f && delta < 0.0f;

    targetRotation = previous;
    TurnWheelTo(blocked ? 0.0f : angle);
    UpdateStuff(blocked ? 0.0f : delta);
    UpdateHaptics(distanceMoved);
    if (distanceMoved > distanceToComplete) Completed();
}

void Crank::Unwind() {
    // Never past the start, or what it drives would creep a little further with each use.
    const float step = std::min((completed ? completedReverseSpeed : wrongReverseSpeed) * Time::Delta(), distanceMoved);
    TurnWheelTo(EulerAngles(center->LocalRotation()).z + (flipped ? -step : step));
    UpdateStuff(-step);
}

void Crank::Rest() {
    // Rest runs every frame at the start, so the exchange lets OnReset through once for each
    // completed winding.
    if (std::exchange(completed, false)) OnReset();
    center->SetLocalRotation(originalRotation);
    distanceMoved = targetRotation.z = 0.0f;
    grabbable = true;
    UpdateStuff(0.0f);
}

void Crank::UpdateStuff(float delta) {
    for (const Gear& gear : gears) gear.Rotate(0.0f, 0.0f, delta);
    for (Rope& rope : ropes) rope.Translate(delta);
    for (const CrankMover& mover : movers) mover.Translate(delta);
    for (const CrankScaler& scaler : scalers) scaler.Scale(delta);

    // Taken before the change and compared after it. Going back starts nothing, but winding over
    // the same mark again does.
    const int turns = ToInt(distanceMoved / 360.0f);
    distanceMoved += delta;
    if (ToInt(distanceMoved / 360.0f) > turns) {
        OptionalFlow::Start(onRotateActions);
        Log::Info("Did a rotation");
    }
    if (!audioSource) return;
    if (!audioSource->IsPlaying()) audioSource->Play();
    // Five degrees in a frame is full level. Unwinding 4 degrees in a frame gives level 0.8,
    // halved to a volume of 0.4 because no hand holds it.
    FollowLevel(*audioSource, InverseLerp(0.0f, 5.0f, std::abs(delta)), grabbed ? 1.0f : 0.5f);
}

void Crank::Completed() {
    grabbed = grabbable = false;
    completed = true;
    if (audioSource) audioSource->Stop();
    OptionalFlow::Start(completedActions);
    // The haptics need currentHand, so they come before the drop.
    PlayOnHand(hapticsRelease);
    DropFromHand();
    crankClank.PlayAt(Position());
}

void Crank::OnReset() {
    OptionalFlow::Start(onResetActions);
    crankClank.PlayAt(Position());
}

}  // namespace qh
