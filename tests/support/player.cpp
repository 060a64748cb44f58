/*
 * Plays a person by writing poses, sticks, triggers and buttons into the simulated device state
 * and running frames, so that the game sees motion spread over time as from real devices. World
 * points are turned into room space first, since the device poses are kept there. Hand moves go
 * through MoveTo, which limits their speed, except for the deliberately fast ones, which write the
 * pose frame by frame. Whatever an action leaves in the state, such as a closed grip, stays for
 * the next one.
 */
#include "support/player.h"

#include "engine/navigation/navigation.h"
#include "engine/scene/frame.h"
#include "engine/xr/tracked_rig.h"

namespace qh {
namespace {

constexpr float kStep = Time::kFrameStep;
constexpr float kWristDegreesPerSec = 120.0f;
constexpr int kSwingFrames = 4;
constexpr float kCornerMetres = 0.3f;  // how near a walk passes the corners of its way

// Reads the rig at each call, so a loop that asks again in each frame follows a rig that moves
// under the player. Without a rig, world and tracking space are taken as one.
TrackedPose RoomFromWorld() {
    TrackedPose space;
    if (const Ref<TrackedRig> rig = TrackedRig::Current()) {
        space = {rig->trackingSpace->Position(), rig->trackingSpace->Rotation()};
    }
    return (space * TrackingFromRoom()).Inverted();
}

}  // namespace

Player::Player(std::function<void()> step) : stepFrame(std::move(step)) {
    if (!stepFrame) stepFrame = [] { Frame::Step(kStep); };
}

void Player::Wait(float secs) {
    // At least one frame, so that Wait(0) still lets the game see the state just set.
    for (int frames = std::max(1, RoundToInt(secs / kStep)); frames > 0; --frames) stepFrame();
}

bool Player::WaitUntil(const std::function<bool()>& done, float maxSecs) {
    // The condition is asked before the first frame and again after the last, so one that holds
    // already costs no time.
    for (float secs = 0.0f; !done(); secs += kStep) {
        if (secs >= maxSecs) return false;
        stepFrame();
    }
    return true;
}

void Player::LookAt(Vec3 point) {
    TrackedPose& head = State().head;
    head.rotation = LookRotation(RoomFromWorld() * point - head.position);
    stepFrame();
}

void Player::Face(Vec3 point) {
    TrackedPose& head = State().head;
    const float heading = EulerAngles(LookRotation(Flattened(RoomFromWorld() * point - head.position))).y;
    const float degrees = DeltaAngle(head.Heading(), heading);
    const int frames = std::max(1, CeilToInt(std::abs(degrees) / (kWristDegreesPerSec * kStep)));
    // Moves the head's position to the origin, turns there and moves back, so the eyes stay in
    // place while the hands swing round them. The turn is cut into equal shares: 90 degrees at 120
    // a second is spread over about 0.75 s.
    const TrackedPose turn =
        TrackedPose{head.position, Euler(0.0f, degrees / float(frames), 0.0f)} * TrackedPose{-head.position};
    for (int frame = 0; frame < frames; ++frame) {
        for (TrackedPose* pose : {&head, &State()[Controller::Left].pose, &State()[Controller::Right].pose}) {
            *pose = turn * *pose;
        }
        stepFrame();
    }
}

void Player::MoveTo(Controller hand, const TrackedPose& target) {
    const TrackedPose from = State()[hand].pose;
    // The slower of travel and turn sets the time: a turn of 60 degrees takes at least 0.5 s,
    // however short the way.
    const float secs = std::max(Distance(from.position, target.position) / kHandSpeed,
                                Angle(from.rotation, target.rotation) / kWristDegreesPerSec);
    const int frames = std::max(1, CeilToInt(secs / kStep));
    for (int frame = 1; frame <= frames; ++frame) {
        // Interpolating from the starting pose, not adding up steps, makes the last frame land
        // exactly on the target.
        const float t = float(frame) / float(frames);
        State()[hand].pose = {Lerp(from.position, target.position, t), Slerp(from.rotation, target.rotation, t)};
        stepFrame();
    }
}

void Player::Reach(Controller hand, Vec3 point) {
    MoveTo(hand, {RoomFromWorld() * point, State()[hand].pose.rotation});
}

void Player::ReachToHolster(Controller hand) {
    MoveTo(hand, {HolsterPlace(State().head, hand), State()[hand].pose.rotation});
}

void Player::Rest(Controller hand) {
    // Only the heading of the head counts, so looking up or down does not shift the resting place.
    const TrackedPose body{State().head.position, Euler(0.0f, State().head.Heading(), 0.0f)};
    MoveTo(hand, body * TrackedPose{SimulatedDevices::RestingPlace(hand)});
}

void Player::Aim(Controller hand, Vec3 point) {
    const Vec3 position = State()[hand].pose.position;
    MoveTo(hand, {position, LookRotation(RoomFromWorld() * point - position)});
}

/// For two frames, so that what reacts to the first has happened too.
void Player::Hold(float& axis, float value) {
    axis = value;
    Wait(2.0f * kStep);
}

void Player::Grip(Controller hand) {
    Hold(State()[hand].grip, 1.0f);
}

void Player::Release(Controller hand) {
    Hold(State()[hand].grip, 0.0f);
}

void Player::Pull(Controller hand, float heldSecs) {
    // The trigger is down for at least one frame even with no time given, and Hold then shows it
    // released for two.
    State()[hand].trigger = 1.0f;
    Wait(heldSecs);
    Hold(State()[hand].trigger, 0.0f);
}

void Player::PullAt(Controller hand, Vec3 point, float heldSecs) {
    LookAt(point);
    Aim(hand, point);
    Pull(hand, heldSecs);
}

bool Player::PressUntil(Controller hand, const Object& button, const std::function<bool()>& done, float maxSecs) {
    State()[hand].trigger = 1.0f;
    bool pressed = false;
    for (float secs = 0.0f; secs < maxSecs && !(pressed = done()); secs += kStep) {
        const Vec3 toButton = RoomFromWorld() * button.Position() - State()[hand].pose.position;
        const Vec3 pointing = State()[hand].pose.rotation * Vec3(0.0f, 0.0f, 1.0f);
        // Aims anew only when more than half a degree off, so the hand keeps still on a resting
        // button. While the button is inactive, frames simply pass with the trigger held.
        if (button.IsActive() && Angle(pointing, toButton) > 0.5f) {
            LookAt(button.Position());
            Aim(hand, button.Position());
        } else {
            stepFrame();
        }
    }
    Hold(State()[hand].trigger, 0.0f);
    return pressed;
}

void Player::Draw(Controller hand) {
    ReachToHolster(hand);
    Grip(hand);
    Rest(hand);
}

void Player::Press(Controller hand, Button button, float heldSecs) {
    State()[hand].buttons.Set(button, true);
    Wait(heldSecs);
    State()[hand].buttons.Set(button, false);
    stepFrame();
}

void Player::Flick(Controller hand, FlickDirection direction) {
    const TrackedPose from = State()[hand].pose;
    // Rounded down, so the stroke never takes longer than the flick's time; the drift's frames are
    // rounded up, which keeps it slow. A stroke of 0.1 m drifts back over about 0.4 s.
    const int strokeFrames = FloorToInt(kFlickSecs / kStep);
    // Under the slowest motion that counts as a gesture at all, or the way back would close what the flick opened.
    const int driftFrames = CeilToInt(Length(Flicked(direction, 1.0f).position) / 0.25f / kStep);
    const auto strike = [&](int frame, int frames) {
        State()[hand].pose = from * Flicked(direction, float(frame) / float(frames));
        stepFrame();
    };
    for (int frame = 1; frame <= strokeFrames; ++frame) strike(frame, strokeFrames);
    for (int frame = driftFrames - 1; frame >= 0; --frame) strike(frame, driftFrames);
}

void Player::Throw(Controller hand, Vec3 velocity) {
    // A velocity has a direction but no place, so only the rotation is applied.
    const Vec3 step = RoomFromWorld().rotation * velocity * kStep;
    for (int frame = 0; frame <= kSwingFrames; ++frame) {
        // Four frames swing with the grip closed; the fifth opens it and still moves, so the hand
        // has its full speed at the release.
        if (frame == kSwingFrames) State()[hand].grip = 0.0f;
        State()[hand].pose.position += step;
        stepFrame();
    }
}

void Player::Strike(Controller hand, const Object& target, float speed) {
    constexpr float kWindUp = 0.5f;         // metres short of the object
    constexpr float kFollowThrough = 0.3f;  // metres past it
    const Vec3 way = Normalized(RoomFromWorld() * target.Position() - State().head.position);
    MoveTo(hand, {RoomFromWorld() * target.Position() - way * kWindUp, State()[hand].pose.rotation});
    // Following the object as it moves, as an eye would.
    for (float travelled = 0.0f; travelled < kWindUp + kFollowThrough; travelled += speed * kStep) {
        const Vec3 end = RoomFromWorld() * target.Position() + way * kFollowThrough;
        Vec3& position = State()[hand].pose.position;
        const float left = Length(end - position);
        if (left < 1e-4f) break;
        // The last step is cut to what is left, so the hand does not overshoot, and the check
        // above keeps this from dividing by zero.
        position += (end - position) * (std::min(speed * kStep, left) / left);
        stepFrame();
    }
}

void Player::PushStick(Controller hand, Vec2 stick, float secs) {
    State()[hand].stick = stick;
    Wait(secs);
    State()[hand].stick = {};
    stepFrame();
}

void Player::StepTo(Vec3 point) {
    constexpr float kWalkMetresPerSec = 1.2f;
    // Flattened, so the head keeps its height; the hands shift by the same amount and stay with
    // the body.
    const Vec3 way = Flattened(RoomFromWorld() * point - State().head.position);
    const int frames = std::max(1, CeilToInt(Length(way) / (kWalkMetresPerSec * kStep)));
    for (int frame = 0; frame < frames; ++frame) {
        for (TrackedPose* pose : {&State().head, &State()[Controller::Left].pose, &State()[Controller::Right].pose}) {
            pose->position += way / float(frames);
        }
        stepFrame();
    }
}

bool Player::WalkStraightTo(Vec3 point, float withinMetres, float& secs, float maxSecs) {
    const auto way = [&] { return Flattened(RoomFromWorld() * point - State().head.position); };
    Face(point);
    Vec2& stick = State()[Controller::Left].stick;
    for (; secs < maxSecs && Length(way()) > withinMetres; secs += kStep) {
        // Turning the way back by the heading makes it relative to the face: a point 3 m straight
        // ahead gives (0, 3), clamped to a full stick of (0, 1), while one 0.4 m ahead gives 0.4,
        // which slows the arrival.
        const Vec3 ahead = Euler(0.0f, -State().head.Heading(), 0.0f) * way();
        stick = ClampMagnitude(Vec2(ahead.x, ahead.z), 1.0f);
        stepFrame();
    }
    stick = {};
    stepFrame();
    return Length(way()) <= withinMetres;
}

bool Player::WalkTo(Vec3 point, float withinMetres, float maxSecs) {
    const TrackedPose head = State().head;
    const Vec3 feet = RoomFromWorld().Inverted() * Vec3(head.position.x, 0.0f, head.position.z);
    std::vector<Vec3> corners = Navigation::FindPath(feet, point);
    if (corners.empty()) corners = {point};
    // The last leg goes to the point itself, wherever the path ended.
    corners.back() = point;
    float secs = 0.0f;
    // The first corner is where the path starts and the last is walked below: of four corners,
    // only 1 and 2 are passed here. All legs draw on the same seconds.
    for (size_t i = 1; i + 1 < corners.size(); ++i) {
        if (!WalkStraightTo(corners[i], kCornerMetres, secs, maxSecs)) return false;
    }
    return WalkStraightTo(point, withinMetres, secs, maxSecs);
}

bool Player::StandOn(const Object& place, const std::function<bool()>& done, float maxSecs) {
    StepTo(place.Position());
    // Looks 10 m beyond the place, as the place itself lies underfoot and gives no clear heading;
    // standing 0.1 m off then turns the face by less than a degree.
    Face(place.Position() + place.Forward() * 10.0f);
    return WaitUntil(done, maxSecs);
}

}  // namespace qh
