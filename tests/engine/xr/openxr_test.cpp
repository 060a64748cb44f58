/*
 * Plays whole frames of the game against a small OpenXR runtime living in the same process. A test
 * sets poses, inputs and coming session states in the runtime's World, plays frames through
 * Station, and compares what Headset and Controllers report, or what the World has recorded of
 * images and vibrations. Whatever decides how the station opens, such as the plugged-in headset or
 * the profile in use, must be set before Start. Each fixture test ends by searching the validation
 * layer's output for complaints.
 */
#include <dlfcn.h>
#include <epoxy/gl.h>

#include <fstream>

#include "engine/base/system/files.h"
#include "engine/host/station.h"
#include "engine/window/window.h"
#include "engine/xr/haptics.h"
#include "engine/xr/headset.h"
#include "engine/xr/openxr_devices.h"
#include "engine/xr/runtime/world.h"
#include "engine/xr/simulated_devices.h"
#include "support/program.h"
#include "support/stage.h"

namespace qh {
namespace {

using enum Controller;
using namespace testing;

/// The game's side runs through the installed loader and validation layer, against the runtime in runtime/.
class OpenXrTest : public Test {
protected:
    // The variables must be in place before Start opens the station, since the loader and the
    // layer read them from the environment. The null driver lets OpenAL Soft run without a sound
    // card.
    OpenXrTest() {
        setenv("XR_RUNTIME_JSON", (Files::ExecutableDir() / "test_runtime.json").c_str(), 1);
        setenv("XR_ENABLE_API_LAYERS", "XR_APILAYER_LUNARG_core_validation", 1);
        setenv("XR_CORE_VALIDATION_EXPORT_TYPE", "text", 1);
        setenv("XR_CORE_VALIDATION_FILE_NAME", complaints.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
    }

    // The station closes first, so complaints about the shutdown are in the file before it is
    // read. A missing file counts as no complaints.
    ~OpenXrTest() override {
        station.reset();
        EXPECT_THAT(Files::Read(complaints).value_or(""), Not(HasSubstr("VALID_")));
    }

    // Opening a library that is already loaded gives the same copy, so what a test writes here is
    // what the loader's runtime reads. The handle is never closed, which keeps the reference valid
    // for the whole test.
    static test_runtime::World& LoadWorld() {
        void* library = dlopen((Files::ExecutableDir() / "libqh_test_runtime.so").c_str(), RTLD_NOW);
        return *reinterpret_cast<test_runtime::World* (*)()>(dlsym(library, "TestRuntimeWorld"))();
    }

    // Opens the station here and not in the constructor, so that a test can first prepare the
    // world and subscribe to events. After three frames the tests count on a session with focus.
    void Start() {
        station = Station::Open();
        Play(3);
    }

    // Keeps the order of a real frame: wait, read input, step, draw.
    void Play(int frames = 1) {
        for (int frame = 0; frame < frames; ++frame) {
            paced = station->WaitForFrame();
            station->ReadInput(Time::kFrameStep);
            stage.Step();
            station->Draw();
        }
    }

    // Declared first, so it outlives the station, which needs a display for its window.
    VirtualDisplay display;
    Stage stage;
    const std::filesystem::path complaints = Files::DataDir() / "validation.txt";
    test_runtime::World& world = LoadWorld();
    std::unique_ptr<Station> station;
    // The last answer of WaitForFrame: false while the session is stopped.
    bool paced = false;
};

TEST_F(OpenXrTest, EachEyeGetsItsOwnImagePoseAndFieldOfView) {
    const Window window("Eyes", {64, 64});
    const std::unique_ptr<OpenXrDevices> devices = OpenXrDevices::Open(LoadBindings());
    UseDevices(*devices);
    EXPECT_EQ(Headset::ModelName(), "Test headset");
    // Proves that the layer was really loaded; without it the destructor's search would find
    // nothing and pass.
    EXPECT_THAT((std::stringstream() << std::ifstream("/proc/self/maps").rdbuf()).str(), HasSubstr("core_validation"));

    const auto paint = [](const EyeImage& eye) {
        // The runtime moves the eyes 0.03 to either side of a head at x = 0, so the sign of x
        // tells them apart.
        const bool isLeft = eye.pose.position.x < 0.0f;
        EXPECT_THAT(eye.pose.position, IsNear((isLeft ? kLeft : kRight) * 0.03f));
        // The runtime gives angles, while EyeImage holds their tangents.
        EXPECT_FLOAT_EQ(eye.left, std::tan(isLeft ? -0.8f : -0.7f));
        EXPECT_FLOAT_EQ(eye.down, std::tan(-0.5f));
        const float color[] = {isLeft ? 1.0f : 0.0f, isLeft ? 0.0f : 1.0f, 0.0f, 1.0f};
        glBindFramebuffer(GL_FRAMEBUFFER, eye.framebuffer);
        glClearBufferfv(GL_COLOR, 0, color);
    };
    // The runtime recommends 96 x 64 and allows at most 150 x 150. At scale 2 the width of 192 is
    // cut to 150, while the height of 128 fits. The repeated 1.0 covers a further frame at an
    // unchanged size.
    for (auto [scale, width, height] : {std::tuple(1.0f, 96, 64), {1.0f, 96, 64}, {2.0f, 150, 128}}) {
        Headset::Settings().renderScale = scale;
        ASSERT_TRUE(devices->WaitForFrame());
        devices->DrawEyes(paint);
        EXPECT_THAT(world.eyeImages, ElementsAre(FieldsAre(width, height, ElementsAre(255, 0, 0, 255)),
                                                 FieldsAre(width, height, ElementsAre(0, 255, 0, 255))));
    }
    // Switched back before the local devices are destroyed, so that nothing reads through them
    // afterwards.
    UseDevices(SimulatedDevices::Get());
}

TEST_F(OpenXrTest, PosesArriveInTheGamesAxes) {
    Start();
    Headset::Settings().trackingOrigin = TrackingOrigin::FloorLevel;
    EXPECT_THAT(Headset::EyePose(Eye::Right).position, IsNear(Vec3(0.03f, 1.6f, 0.0f)));

    // A step forward and a quarter turn to the left; the right hand points straight up.
    const float half = std::sqrt(0.5f);
    // OpenXR looks along -z, so z changes sign on the way to the game: -0.7 becomes 0.7. The
    // quaternion is 90 degrees about y, since the sine and cosine of half that angle are both
    // sqrt(0.5).
    world.head = {{0.0f, half, 0.0f, half}, {0.2f, 1.6f, -0.7f}};
    world.poses["/user/hand/right/input/grip/pose"] = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.3f, 1.1f, -0.9f}};
    // Aim is 0.1 higher than grip, which shows below that the position comes from grip and the
    // rotation from aim.
    world.poses["/user/hand/right/input/aim/pose"] = {{half, 0.0f, 0.0f, half}, {0.3f, 1.2f, -0.9f}};
    Play();
    EXPECT_THAT(Headset::HeadPose().position, IsNear(Vec3(0.2f, 1.6f, 0.7f)));
    EXPECT_THAT(Headset::HeadPose().rotation * kForward, IsNear(kLeft));
    EXPECT_THAT(Controllers::LocalPose(Right).position, IsNear(Vec3(0.3f, 1.1f, 0.9f)));
    EXPECT_THAT(Controllers::LocalPose(Right).rotation * kForward, IsNear(kUp));
    EXPECT_TRUE(Controllers::PairIsConnected() && Controllers::IsPositionTracked(Right));
    // The left hand has no pose in the world, so it is connected but not tracked.
    EXPECT_FALSE(Controllers::IsPositionTracked(Left));
    // The play area is 3 x 2, so the edge at z = 1 is 0.3 away from the head and the one at x =
    // 1.5 is 1.3 away.
    EXPECT_THAT(Headset::ClosestBoundaryPoint().value(), IsNear(Vec3(0.2f, 0.0f, 1.0f)));

    // The world's head stays where it is; the game's side has to answer the event by moving its
    // origin. At floor level the height of 1.6 remains.
    world.recenterComing = true;
    Play();
    EXPECT_THAT(Headset::HeadPose() * kForward, IsNear(Vec3(0.0f, 1.6f, 1.0f)));
}

TEST_F(OpenXrTest, ButtonsAndHapticsFollowTheBindings) {
    Start();
    world.inputs = {{"/user/hand/right/input/trigger/value", {0.8f}},
                    {"/user/hand/right/input/primary/click", {1.0f}},
                    {"/user/hand/left/input/squeeze/value", {0.9f}},
                    {"/user/hand/left/input/thumbstick", {0.25f, -1.0f}},
                    {"/user/hand/left/input/secondary/click", {1.0f}}};
    // Two samples are over within one frame. The second Play therefore finds the list empty, which
    // also shows that the runtime was told to stop.
    Haptics::Preempt(Left, {255, 255});
    Play();
    EXPECT_EQ(Controllers::Trigger(Right), 0.8f);
    EXPECT_EQ(Controllers::Trigger(Left), 0.0f);
    EXPECT_EQ(Controllers::Stick(Left), Vec2(0.25f, -1.0f));
    EXPECT_TRUE(Controllers::WentDown(Right, Button::One) && Controllers::WentDown(Left, Button::Start));
    EXPECT_TRUE(Controllers::WentDown(Left, Button::Grip) && Controllers::IsTouched(Left, Touch::Trigger));
    EXPECT_THAT(world.vibrations, ElementsAre(Pair("/user/hand/left/output/haptic", 1.0f)));
    Play();
    EXPECT_THAT(world.vibrations, IsEmpty());
}

TEST_F(OpenXrTest, OnTheSimpleControllerMenuTogglesTheGripAndARefusedProfileCostsOnlyItself) {
    // The runtime does not know this profile and refuses its bindings; the simple controller's
    // must still work.
    Content::AddText("input/odd.json",
                     R"({"profile": "/interaction_profiles/odd/one", "left": {"one": "input/a/click"}})");
    world.offersGenericController = false;
    world.profileInUse = "/interaction_profiles/khr/simple_controller";
    Start();
    EXPECT_EQ(stage.log.Count("are not in use"), 1);
    EXPECT_TRUE(stage.log.Contains("/interaction_profiles/odd/one"));

    std::vector<float> grips;
    // The first press switches the grip on, holding and letting go change nothing, and the next
    // press switches it off.
    for (float menu : {1.0f, 1.0f, 0.0f, 1.0f}) {
        world.inputs = {{"/user/hand/left/input/menu/click", {menu}}, {"/user/hand/left/input/select/click", {1.0f}}};
        Play();
        grips.push_back(Controllers::Grip(Left));
    }
    EXPECT_THAT(grips, ElementsAre(1.0f, 1.0f, 1.0f, 0.0f));
    EXPECT_EQ(Controllers::Trigger(Left), 1.0f);
}

TEST_F(OpenXrTest, FocusIsLostAndRegainedAndTheSessionStopsRestartsAndExits) {
    std::string events;
    Headset::OnFocusLost.Subscribe(&stage, [&] { events += "lost "; });
    Headset::OnFocusAcquired.Subscribe(&stage, [&] { events += "gained "; });
    world.inputs = {{"/user/hand/left/input/squeeze/value", {1.0f}}, {"/user/hand/left/input/trigger/value", {1.0f}}};
    Start();
    EXPECT_EQ(std::exchange(events, ""), "lost ");
    EXPECT_TRUE(Headset::HasInputFocus());

    world.comingStates = {XR_SESSION_STATE_VISIBLE};
    Play();
    EXPECT_EQ(events, "lost ");
    EXPECT_EQ(Controllers::Trigger(Left), 0.0f);
    // The runtime reports no inputs without focus, so the grip that stays is held by the game's
    // side.
    EXPECT_EQ(Controllers::Grip(Left), 1.0f);

    world.comingStates = {XR_SESSION_STATE_SYNCHRONIZED};
    Play();
    EXPECT_FALSE(Headset::IsUserPresent());
    EXPECT_THAT(world.eyeImages, IsEmpty());
    // The session must be ended between these two states, because EndSession is refused once IDLE
    // has been polled.
    world.comingStates = {XR_SESSION_STATE_STOPPING, XR_SESSION_STATE_IDLE};
    Play();
    EXPECT_FALSE(paced);

    // BeginSession queues the three states up to FOCUSED, and all of them must be taken in this
    // one frame for focus to return.
    world.comingStates = {XR_SESSION_STATE_READY};
    Play();
    EXPECT_EQ(events, "lost gained ");
    EXPECT_TRUE(paced && Headset::IsUserPresent() && !Headset::ShouldQuit());

    // An exit asks the game to quit but leaves the headset connected, unlike a loss.
    world.comingStates = {XR_SESSION_STATE_STOPPING, XR_SESSION_STATE_IDLE, XR_SESSION_STATE_EXITING};
    Play();
    EXPECT_TRUE(Headset::ShouldQuit() && Headset::IsConnected());
}

TEST_F(OpenXrTest, ALostHeadsetIsOneLineAndAQuit) {
    Start();
    world.comingStates = {XR_SESSION_STATE_LOSS_PENDING};
    // Three frames, so that a message repeated each frame would be counted.
    Play(3);
    EXPECT_EQ(stage.log.Count("The headset is lost"), 1);
    EXPECT_TRUE(Headset::ShouldQuit() && !Headset::IsConnected());
}

TEST_F(OpenXrTest, ARuntimeWithoutAHeadsetLeavesTheDesk) {
    world.headsetPluggedIn = false;
    Start();
    EXPECT_EQ(stage.log.Count("No headset: could not find one plugged in"), 1);
    EXPECT_THAT(Headset::ModelName(), HasSubstr("Simulated"));
}

// Needs no fixture, as reading the bindings fails before any runtime is involved.
TEST(Bindings, AnUnknownActionNamesFileAndPath) {
    Content::AddText("input/odd.json",
                     R"({"profile": "/interaction_profiles/odd/one", "left": {"jump": "input/a/click"}})");
    EXPECT_THAT(LoadBindings, ThrowsMessage<ContentError>(AllOf(HasSubstr("input/odd.json"), HasSubstr("jump"))));
}

}  // namespace
}  // namespace qh
