/*
 * Decides where the game is shown and where its input comes from, and does both. Station::Open
 * makes a window, tries for a headset and starts the renderer, then gives a headset station, or a
 * desk station if there is no headset. The plain Station serves headless runs, and its calls in
 * each frame do nothing. Both window stations poll the window in ReadInput and present it in Draw.
 * RangeAtCrosshair measures along the current rig's gaze, and the desk hands the result to its
 * simulator.
 */
#include "engine/host/station.h"

#include "engine/audio/audio.h"
#include "engine/console/console.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/scene/frame.h"
#include "engine/scene/time.h"
#include "engine/window/window.h"
#include "engine/xr/desk_overlay.h"
#include "engine/xr/desk_simulator.h"
#include "engine/xr/headset.h"
#include "engine/xr/openxr_devices.h"
#include "engine/xr/simulated_devices.h"
#include "engine/xr/tracked_rig.h"

namespace qh {
namespace {

constexpr glm::ivec2 kWindowSize{1280, 720};

class WindowStation : public Station {
protected:
    explicit WindowStation(std::unique_ptr<Window> window) : window(std::move(window)) {}
    // Runs before the window member is destroyed, so the renderer stops while its window still
    // exists.
    ~WindowStation() override { Render::Stop(); }

    DeskInput PollWindow() {
        window->Poll();
        if (window->CloseRequested()) RequestQuit();
        return window->Input();
    }

    const std::unique_ptr<Window> window;
};

/// "A B stick" for the right hand, "X Y stick menu" for the left: the buttons that the game sees held.
std::string HeldButtons(Controller hand) {
    const bool left = hand == Controller::Left;
    const std::pair<Button, std::string_view> names[] = {{Button::One, left ? "X" : "A"},
                                                         {Button::Two, left ? "Y" : "B"},
                                                         {Button::Stick, "stick"},
                                                         {Button::Start, "menu"}};
    std::string held;
    for (const auto& [button, name] : names) {
        // The space goes before each name but the first: One and Stick held in the right hand give
        // "A stick".
        if (Controllers::IsHeld(hand, button)) held += fmt::format("{}{}", held.empty() ? "" : " ", name);
    }
    return held.empty() ? "none" : held;
}

class Desk final : public WindowStation {
public:
    explicit Desk(std::unique_ptr<Window> window) : WindowStation(std::move(window)) {
        open = this;
        // Captures nothing and looks at the open desk on each call, so once the desk has gone the
        // command gives false instead of reaching a dead object.
        Console::Register("desk", [](std::string_view) { return open && open->Report(); });
    }
    ~Desk() override { open = nullptr; }

    void ReadInput(float delta) override {
        DeskInput input = PollWindow();
        simulator.Step(input, RangeAtCrosshair(), delta, SimulatedDevices::Get().state);
        Keys::Feed(input);
        // Comes after Step, so that the capture follows what the simulator holds once this frame's
        // input is in.
        window->CaptureMouse(simulator.HasMouse());
        // The simulated headset keeps its focus, or two clients on one desk would pause each other.
        Application::SetFocused(window->HasFocus());
    }

    void Draw() override {
        const glm::ivec2 size = window->Size();
        Render::DrawCameras({.width = size.x, .height = size.y});
        // Drawn after the cameras, so that it lies over their picture, and before the window
        // presents both.
        overlay.Draw(simulator, size);
        window->Present();
    }

private:
    /// What the keys have made of the headset and the controllers, as the game sees them.
    bool Report() const {
        const Vec3 head = SimulatedDevices::Get().state.head.position;
        const Vec2 right = Controllers::Stick(Controller::Right);
        const Vec2 left = Controllers::Stick(Controller::Left);
        Log::Info(
            "[Desk] mouse {}, controls {}; head at ({:.2f}, {:.2f}, {:.2f}) in the play area; right stick ({:.2f}, "
            "{:.2f}), held {}; left stick ({:.2f}, {:.2f}), held {}; frame {}, {:.2f} s played",
            simulator.HasMouse() ? "taken" : "free", simulator.ShowsControls() ? "shown" : "hidden", head.x, head.y,
            head.z, right.x, right.y, HeldButtons(Controller::Right), left.x, left.y, HeldButtons(Controller::Left),
            Time::FrameCount(), Time::UnscaledNow());
        return true;
    }

    static inline const Desk* open = nullptr;  // the console's command outlives the station
    DeskSimulator simulator;
    DeskOverlay overlay;
};

/// The window shows onlookers what the left eye sees.
class HeadsetStation final : public WindowStation {
public:
    HeadsetStation(std::unique_ptr<Window> window, std::unique_ptr<OpenXrDevices> opened)
        : WindowStation(std::move(window)), devices(std::move(opened)) {
        UseDevices(*devices);
    }
    // Puts the simulated devices back while the headset's still exist; the member is destroyed
    // only after this body.
    ~HeadsetStation() override { UseDevices(SimulatedDevices::Get()); }

    bool WaitForFrame() override { return devices->WaitForFrame(); }

    void ReadInput(float) override {
        Keys::Feed(PollWindow());
        wasWorn = wasWorn || Headset::IsUserPresent();
        // Until the headset has been worn once, focus and pause are left as they are, so a game
        // started with the headset on a table runs on. After that, taking it off pauses the game.
        if (!wasWorn) return;
        Application::SetFocused(Headset::HasInputFocus());
        Application::SetPaused(!Headset::IsUserPresent());
    }

    void Draw() override {
        bool mirrored = false;
        devices->DrawEyes([&](const EyeImage& eye) {
            Render::DrawCameras(
                {eye.framebuffer, eye.size.x, eye.size.y,
                 Render::Eye{eye.pose.position, eye.pose.rotation, eye.left, eye.right, eye.down, eye.up}});
            // The exchange gives false only the first time, so one eye is mirrored however many
            // are drawn. A frame without eyes presents nothing.
            if (!std::exchange(mirrored, true)) Mirror(eye, window->Size());
        });
        if (mirrored) window->Present();
    }

private:
    // Destroyed before the base class stops the renderer and closes the window.
    const std::unique_ptr<OpenXrDevices> devices;
    bool wasWorn = false;
};

std::unique_ptr<Window> OpenWindow() {
    try {
        return std::make_unique<Window>("Quillhaven", kWindowSize);
    } catch (const std::runtime_error& error) {
        Log::Error("No display ({}), so no window and no headset: start with --headless to play without one.",
                   error.what());
        return nullptr;
    }
}

std::unique_ptr<OpenXrDevices> OpenHeadset() {
    // Outside the try, so that an error in the bindings is not reported as a missing headset.
    const std::vector<ProfileBindings> bindings = LoadBindings();
    try {
        return OpenXrDevices::Open(bindings);
    } catch (const std::runtime_error& error) {
        Log::Info("No headset: {}. Playing with keyboard and mouse.", error.what());
        return nullptr;
    }
}

}  // namespace

float RangeAtCrosshair() {
    constexpr float kFurthest = 100.0f;
    constexpr LayerMask kUnseen{Layer::IgnoreRaycast,       Layer::Player,        Layer::AvatarClip,
                                Layer::AvatarTrigger,       Layer::Walkable,      Layer::PlayerClip,
                                Layer::CharacterController, Layer::BulletCasings, Layer::Projectiles};
    const Ref<TrackedRig> rig = TrackedRig::Current();
    if (!rig || !rig->centerEyeAnchor) return kFurthest;

    const Ray gaze(rig->centerEyeAnchor->Position(), rig->centerEyeAnchor->Forward());
    float range = kFurthest;
    // Looks at all hits and not just the nearest, which may belong to the rig itself and must not
    // hide what lies behind it. With the rig's own collider at 0.3 m and a wall at 4 m the range
    // is 4; with no other hit it stays at kFurthest.
    for (const RaycastHit& hit : Physics::RaycastAll(gaze, kFurthest, ~kUnseen)) {
        if (!hit.collider->GetObject().IsWithin(rig->GetObject())) range = std::min(range, hit.distance);
    }
    return range;
}

std::unique_ptr<Station> Station::Open() {
    std::unique_ptr<Window> window = OpenWindow();
    if (!window) return nullptr;
    std::unique_ptr<OpenXrDevices> headset = OpenHeadset();
    // Without a renderer there is no station, while a missing headset only leads to the desk. The
    // speakers are opened after this, once nothing more can end in null.
    if (!Render::Start()) return nullptr;
    Audio::OpenSpeakers();
    if (!headset) return std::make_unique<Desk>(std::move(window));
    Log::Info("Playing in the headset \"{}\".", headset->ModelName());
    return std::make_unique<HeadsetStation>(std::move(window), std::move(headset));
}

std::unique_ptr<Station> Station::Headless() {
    return std::make_unique<Station>();
}

bool Station::SaveScreenshot(const std::filesystem::path& path) {
    if (Render::IsStarted()) return Render::SaveScreenshot(path);
    // Nothing is being drawn in a headless run, so the renderer is started for this one picture
    // and stopped again, whether or not the picture was saved.
    if (!Render::StartOffScreen()) return false;
    const bool saved = Render::SaveScreenshot(path);
    Render::Stop();
    return saved;
}

}  // namespace qh
