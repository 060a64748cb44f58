#pragma once

#include "engine/host/station.h"
#include "engine/render/components/camera.h"
#include "engine/scene/frame.h"
#include "engine/window/keys.h"
#include "engine/xr/desk_simulator.h"
#include "support/hands.h"
#include "support/player.h"
#include "support/stage.h"

namespace qh {

/// A person at a desk, with keys and a mouse, that the game's own simulator turns into a headset and two hands.
class Desk {
public:
    /// Runs the stage's frames.
    Desk(Stage&, Player& player) : player(player) {}

    /// Steps the frames, each `frameSecs` long, with the distance to what is under the crosshair.
    void Run(float secs) {
        for (const float end = Time::Now() + secs; Time::Now() < end; Frame::Step(frameSecs)) {
            DeskInput seen = input;
            simulator.Step(seen, RangeAtCrosshair(), frameSecs, player.State());
            Keys::Feed(seen);  // what the simulator leaves to the game, as the desk station does
            input.NextFrame();
        }
    }
    void Tap(KeyCode key, float thenSecs) {
        input.Press(key);
        input.Release(key);
        Run(thenSecs);
    }
    /// Moves the mouse until the crosshair is on the point.
    void LookAt(Vec3 point, float secs = 0.6f) {
        const Vec3 from = EulerAngles(Eye().Rotation());
        const Vec3 to = EulerAngles(LookRotation(point - Eye().Position()));
        input.motion = Vec2(DeltaAngle(from.y, to.y), -DeltaAngle(from.x, to.x)) / 0.12f;
        Run(secs);
    }
    /// Steps about the play area with Ctrl and W A S D until the eyes are above the point, or as near as the area
    /// allows.
    void StepTo(Vec3 point) {
        input.Press(KeyCode::LeftControl);
        for (const float end = Time::Now() + 4.0f; Time::Now() < end;) {
            const Vec3 way = Inverse(Euler(0.0f, EulerAngles(Eye().Rotation()).y, 0.0f)) * (point - Eye().Position());
            const auto hold = [&](KeyCode key, bool held) { held ? input.Press(key) : input.Release(key); };
            hold(KeyCode::D, way.x > 0.05f);
            hold(KeyCode::A, way.x < -0.05f);
            hold(KeyCode::W, way.z > 0.05f);
            hold(KeyCode::S, way.z < -0.05f);
            Run(0.1f);
        }
        for (KeyCode key : {KeyCode::W, KeyCode::A, KeyCode::S, KeyCode::D, KeyCode::LeftControl}) input.Release(key);
        Run(0.1f);
    }
    /// Holds F to reach for what is under the crosshair, and closes the right hand on it with E.
    void Grab(Vec3 point) {
        LookAt(point);
        input.Press(KeyCode::F);
        Run(0.8f);
        Tap(KeyCode::E, 0.2f);
    }
    /// Moves the gripping right hand to the point with the mouse and the wheel, in steps of 20 degrees or less,
    /// as a handle's path needs.
    void DragAlong(const std::function<Vec3(float)>& path, int steps) {
        for (int step = 1; step <= steps; ++step) {
            const Vec3 point = path(float(step) / float(steps));
            LookAt(point, 0.1f);
            input.wheel =
                (Distance(point, Eye().Position()) - Distance(HandOf(Controller::Right).Position(), Eye().Position())) /
                kMetresPerNotch;
            Run(0.1f);
        }
        Run(0.3f);
    }
    /// Opens the right hand, and lets the arm come back.
    void LetGo() {
        Tap(KeyCode::E, 0.2f);
        input.Release(KeyCode::F);
        Run(0.3f);
    }
    static Object& Eye() { return Camera::Main()->GetObject(); }

    /// How far one notch of the wheel moves a reaching hand, in metres.
    static constexpr float kMetresPerNotch = 0.05f;

    DeskInput input;
    /// Real seconds; a software renderer under load may draw only a few frames a second.
    float frameSecs = Time::kFrameStep;

private:
    Player& player;
    DeskSimulator simulator;
};

}  // namespace qh
