/*
 * Opens the real window on a virtual display and drives it with key and mouse events from the
 * xdotool program. Each event is sent first, and then frames are played until its effect shows in
 * the controllers, keys or head pose, or 20 seconds have passed.
 */
#include "engine/host/station.h"

#include "engine/window/keys.h"
#include "engine/xr/controllers.h"
#include "engine/xr/headset.h"
#include "engine/xr/tracked_rig.h"
#include "support/program.h"
#include "support/stage.h"

namespace qh {
namespace {

// The shell splits the commands into arguments. A failed assertion leaves only this helper, and
// the calling test goes on.
void Xdotool(const std::string& commands) {
    Program xdotool({"sh", "-c", "xdotool " + commands});
    ASSERT_EQ(xdotool.Finish(), 0) << xdotool.output;
}

TEST(Station, WithoutAHeadsetRealKeysAndMouseMoveThePlayerInAWindow) {
    // Both variables must be set before the station opens, as it looks for a headset there.
    setenv("XR_RUNTIME_JSON", "/dev/null/none.json", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    const VirtualDisplay display;
    Stage stage;
    const std::unique_ptr<Station> station = Station::Open();
    ASSERT_TRUE(station);
    EXPECT_EQ(stage.log.Count("No headset: no OpenXR runtime is active"), 1);

    // The events come from another process, so they are waited for on the real clock.
    const auto playUntil = [&](const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        do {
            station->ReadInput(Time::kFrameStep);
            stage.Step();
        } while (!done() && std::chrono::steady_clock::now() < limit);
        // The condition is asked once more after the loop, so it must be free of side effects.
        return done();
    };
    const auto& rig = stage.Add<TrackedRig>(R"({"name": "Rig", "TrackedRig": {}})");
    stage.Add(R"({"name": "Wall", "position": [0, 0, 2.5], "BoxCollider": {}})");
    station->Draw();
    Xdotool("search --sync --name Quillhaven windowfocus --sync");

    Xdotool("keydown w");
    EXPECT_TRUE(playUntil([] { return Controllers::Stick(Controller::Left) == Vec2(0.0f, 1.0f); }));
    Xdotool("keyup w key Prior");
    EXPECT_TRUE(playUntil([] { return Keys::WentDown(KeyCode::PageUp); }));
    // The key's release was sent before Page Up, so it has been read by the time Page Up is seen.
    EXPECT_EQ(Controllers::Stick(Controller::Left), Vec2());

    const Vec3 toWall = Normalized(Vec3(0.0f, 0.0f, 2.0f) - rig.rightHandAnchor->Position());
    EXPECT_TRUE(playUntil([&] { return Angle(rig.rightHandAnchor->Forward(), toWall) < 0.1f; }));

    Xdotool("mousemove_relative -- 250 -100");
    // The mouse turns the head by 0.12 degrees a pixel: 250 pixels give 30 degrees of yaw, and
    // -100 give -12 of pitch.
    EXPECT_TRUE(playUntil([] { return Angle(Headset::HeadPose().rotation, Euler(-12.0f, 30.0f, 0.0f)) < 1.0f; }));
    Xdotool("mousedown 1");
    EXPECT_TRUE(playUntil([] { return Controllers::WentDown(Controller::Right, Button::Trigger); }));
}

}  // namespace
}  // namespace qh
