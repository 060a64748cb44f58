/*
 * Turns the recent motion of a hand into gesture events. Each check first feeds the frame to
 * `motion`, then passes the resulting averages to the Gestures detectors and raises an event for
 * what they find. Flicks of a remote take a second path, from its tracker's rotation, and end in
 * the same reload event. Pausing clears the motion that the first path reads.
 */
#include "engine/render/effects/ribbon_renderer.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_base.h"
#include "game/hands/hand.h"
#include "game/weapons/weapon.h"

namespace qh {

void Hand::DetectGestures() {
    // A skipped frame still stores the hand's pose, so the next frame that counts measures only
    // its own movement.
    if (!useGestures || gesturesPaused || Time::Now() <= nextGestureCheck) return motion.Skip(GetObject());
    // A motion's speed is its change over the part of the frame in which it was made.
    const float moving = Time::Delta() * (IsRemote() ? 1.0f : Controllers::MovingShare(controller));
    // False when `moving` is 0. The averages are then unchanged, and the detectors would judge the
    // same motion twice.
    if (!motion.Track(GetObject(), cameraTransform ? cameraTransform->Rotation() : kIdentity, moving)) return;

    const HandGesture move = Gestures::DetectPosition(Info());
    positionGesture = move.dir;
    if (move) OnGesture.Raise(*this, move.dir, move.strength);

    const Ref<Weapon> weapon = CurrentWeapon();
    const HandGesture flick =
        Gestures::DetectReload(Info(), weapon && weapon->CanReload() && weapon->NeedsReload(true));
    if (flick) OnReloadGesture.Raise(*this, flick.dir, flick.strength);

    if (Gestures::IsShaking(Info())) OnShakeGesture.Raise(*this);
    if (Gestures::IsRotationShaking(Info())) OnRotationShakeGesture.Raise(*this);

    const HandGesture turn = Gestures::DetectRotation(Info());
    rotationGesture = turn.dir;
    if (turn) OnGesture.Raise(*this, turn.dir, turn.strength);

    if (enableDebugTracking && !Controllers::IsPositionTracked(controller)) DrawDebugTrail();
}

void Hand::DetectOrientationGestures() {
    if (hand != GameManager::DominantHand()) return;
    for (const HandGesture gesture : remoteGestures.Detect(remoteControllerTracker.GetAveragedRotationalVelocity(),
                                                           remoteControllerTracker.GetOrientationDisplacement())) {
        if (gesture) OnReloadGesture.Raise(*this, gesture.dir, gesture.strength);
    }
}

void Hand::PauseGestures(Ref<AvatarBase> avatar, bool pause) {
    if (!avatar || !avatar->IsLocalPlayer()) return;
    gesturesPaused = pause;
    // Pausing and resuming both start this quarter of a second, in which DetectGestures only
    // skips.
    nextGestureCheck = Time::Now() + 0.25f;
    motion.Reset(GetObject());
}

void Hand::DrawDebugTrail() const {
    // Shared by all hands: ten markers used in turn, so the eleventh trail redraws the first.
    static std::array<Ref<LineRenderer>, 10> lines;
    static size_t next = 0;
    Ref<LineRenderer>& line = lines[next++ % lines.size()];
    if (!line) {
        Object& marker = Object::Create("HandDebugTrail");
        line = marker.AddComponent<LineRenderer>();
        line->width = 0.01f;
    }
    line->GetObject().SetPosition(Position());
    line->points.clear();
    for (const HandMotion::Sample& sample : motion.Window()) line->points.push_back(sample.position);
}

}  // namespace qh
