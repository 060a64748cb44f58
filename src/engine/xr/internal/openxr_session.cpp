/*
 * Drives a real headset through OpenXR and keeps one `DeviceState` up to date from it. `Open`
 * picks the extensions, then `Session` brings up instance, headset, session, spaces and hands, and
 * a failure there reaches the caller. After that each frame is a pair of calls: `WaitForFrame`
 * handles events, begins a frame and fills `state`, and `DrawEyes` draws into that frame and ends
 * it. Both go through `Attempt`, which turns a `CallFailed` into a request to quit. `running`
 * decides whether frames are begun, and `frame` holds the one still open.
 */
#include <cstdlib>

#include <algorithm>
#include <set>
#include "engine/base/text/log.h"
#include "engine/xr/headset.h"
#include "engine/xr/internal/openxr_graphics.h"
#include "engine/xr/internal/openxr_hands.h"
#include "engine/xr/openxr_devices.h"

namespace qh::openxr {
namespace {

constexpr auto kStereo = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
constexpr float kAssumedEyeHeight = 1.7f;  // for a runtime that does not know where the floor is

using DrawEye = std::function<void(const EyeImage&)>;

std::set<std::string> OfferedExtensions() {
    // The loader would otherwise print half a dozen lines about having no runtime.
    setenv("XR_LOADER_DEBUG", "none", 0);
    // Asking with no room for results gives only the count, so a failure here can be told apart
    // and reported as a missing runtime before the real listing starts.
    uint32_t count = 0;
    if (XR_FAILED(xrEnumerateInstanceExtensionProperties(nullptr, 0, &count, nullptr))) {
        throw CallFailed("no OpenXR runtime is active");
    }
    const auto list = [](auto... rest) { return xrEnumerateInstanceExtensionProperties(nullptr, rest...); };
    std::set<std::string> names;
    for (const auto& extension :
         Enumerate("list extensions", list, XrExtensionProperties{XR_TYPE_EXTENSION_PROPERTIES})) {
        names.insert(extension.extensionName);
    }
    return names;
}

XrInstance CreateInstance(std::span<const ProfileBindings> profiles) {
    // A set, so that an extension named by several profiles is asked for once. The pointers in
    // `names` lead into its strings, so it must stay unchanged until the instance exists.
    std::set<std::string> extensions{kOpenGlExtension};
    for (const ProfileBindings& profile : profiles) {
        if (!profile.extension.empty()) extensions.insert(profile.extension);
    }
    std::vector<const char*> names;
    names.reserve(extensions.size());
    for (const std::string& name : extensions) names.push_back(name.c_str());

    const XrInstanceCreateInfo info{.type = XR_TYPE_INSTANCE_CREATE_INFO,
                                    .applicationInfo = {"Quillhaven", 1, "Quillhaven", 1, XR_MAKE_VERSION(1, 0, 0)},
                                    .enabledExtensionCount = uint32_t(names.size()),
                                    .enabledExtensionNames = names.data()};
    XrInstance instance = XR_NULL_HANDLE;
    Check(xrCreateInstance(&info, &instance), "start the OpenXR runtime");
    return instance;
}

XrSystemProperties FindHeadset(XrInstance instance) {
    const XrSystemGetInfo info{XR_TYPE_SYSTEM_GET_INFO, nullptr, XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY};
    XrSystemId id = XR_NULL_SYSTEM_ID;
    Check(xrGetSystem(instance, &info, &id), "find one plugged in");
    XrSystemProperties properties{XR_TYPE_SYSTEM_PROPERTIES};
    Check(xrGetSystemProperties(instance, id, &properties), "ask for its properties");
    return properties;
}

// Gives the limits of the first eye, which serve for both. The check for exactly two views is what
// lets the rest of the session use arrays of two.
XrViewConfigurationView EyeLimits(XrInstance instance, XrSystemId system) {
    const auto list = [&](auto... rest) {
        return xrEnumerateViewConfigurationViews(instance, system, kStereo, rest...);
    };
    const auto views = Enumerate("list the eyes", list, XrViewConfigurationView{XR_TYPE_VIEW_CONFIGURATION_VIEW});
    if (views.size() != 2) throw CallFailed("the display does not have two eyes");
    return views[0];
}

// `height` moves the origin of the new space up within the reference space. The local space starts
// near head height, so -1.7 puts the origin about where the floor is, and a head at local height 0
// reads as 1.7.
XrSpace CreateSpace(XrSession session, XrReferenceSpaceType type, float height = 0.0f) {
    XrReferenceSpaceCreateInfo info{XR_TYPE_REFERENCE_SPACE_CREATE_INFO, nullptr, type, kIdentityPose};
    info.poseInReferenceSpace.position.y = height;
    XrSpace space = XR_NULL_HANDLE;
    Check(xrCreateReferenceSpace(session, &info, &space), "create a space");
    return space;
}

bool KnowsFloor(XrSession session) {
    const auto list = [&](auto... rest) { return xrEnumerateReferenceSpaces(session, rest...); };
    return std::ranges::count(Enumerate<XrReferenceSpaceType>("list spaces", list), XR_REFERENCE_SPACE_TYPE_STAGE) > 0;
}

class Session final : public OpenXrDevices {
public:
    explicit Session(std::span<const ProfileBindings> profiles)
        : instance(CreateInstance(profiles)),
          system(FindHeadset(instance.get())),
          eyeLimits(EyeLimits(instance.get(), system.systemId)),
          session(CreateSession(instance.get(), system.systemId)),
          hasStage(KnowsFloor(session.get())),
          room(hasStage ? CreateSpace(session.get(), XR_REFERENCE_SPACE_TYPE_STAGE)
                        : CreateSpace(session.get(), XR_REFERENCE_SPACE_TYPE_LOCAL, -kAssumedEyeHeight)),
          headSpace(CreateSpace(session.get(), XR_REFERENCE_SPACE_TYPE_VIEW)),
          hands(instance.get(), session.get(), profiles) {
        state.connected = true;
    }

    const DeviceState& Read() override { return state; }

    bool WaitForFrame() override {
        // The order matters. A frame that `DrawEyes` did not end is closed without a picture
        // before events are polled, because an event may end the session. Polling comes before the
        // test of `running`, which those events change.
        Attempt([&] {
            if (frame) EndFrame({});
            PollEvents();
            if (running) BeginFrame();
        });
        return running;
    }

    void DrawEyes(const DrawEye& draw) override {
        Attempt([&] {
            // A frame that was begun must be ended even when there is nothing to show, so an
            // unwanted picture or unknown eye poses lead to an empty layer list and `draw` is not
            // called.
            if (frame) EndFrame(frame->shouldRender && viewsAreValid ? DrawViews(draw) : Layer());
        });
    }

    void Vibrate(Controller controller, Vibration vibration) override {
        // OpenXR plays haptics only for a session that has focus, so requests made at other times
        // are dropped.
        if (state.focused) Attempt([&] { hands.Vibrate(controller, vibration); });
    }

    std::string ModelName() const override { return system.systemName; }
    glm::ivec2 EyeSize() const override {
        return {eyeLimits.recommendedImageRectWidth, eyeLimits.recommendedImageRectHeight};
    }

private:
    using Layer = std::vector<XrCompositionLayerProjectionView>;

    /// A session that has failed cannot be mended, so the game is asked to quit in good order.
    void Attempt(const std::function<void()>& calls) {
        // Once a call has failed, this turns every later attempt into nothing, so the broken
        // session is not called again from here.
        if (!state.connected) return;
        try {
            calls();
        } catch (const CallFailed& error) {
            Log::Error("The headset is lost: {}", error.what());
            running = false;
            // Fields not named here go back to their defaults. The recenter count and the head
            // pose carry over, so neither jumps while the game is quitting.
            state = {.quitRequested = true, .recenters = state.recenters, .head = state.head};
        }
    }

    void PollEvents() {
        for (;;) {
            // Made afresh each round, since `xrPollEvent` overwrites the buffer and needs its type
            // set beforehand. An empty queue is a success code, so it passes `Check` and ends the
            // loop below.
            XrEventDataBuffer event{XR_TYPE_EVENT_DATA_BUFFER};
            const XrResult result = xrPollEvent(instance.get(), &event);
            Check(result, "poll for events");
            if (result == XR_EVENT_UNAVAILABLE) return;
            Handle(event);
        }
    }

    void Handle(const XrEventDataBuffer& event) {
        switch (event.type) {
            case XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED:
                return Enter(reinterpret_cast<const XrEventDataSessionStateChanged&>(event).state);
            case XR_TYPE_EVENT_DATA_REFERENCE_SPACE_CHANGE_PENDING:
                // Only noted here: the space changes at `changeTime`, and `BeginFrame` counts the
                // recenter once a frame is shown at or after that time.
                recenterTime = reinterpret_cast<const XrEventDataReferenceSpaceChangePending&>(event).changeTime;
                return;
            case XR_TYPE_EVENT_DATA_INSTANCE_LOSS_PENDING: throw CallFailed("the runtime is shutting down");
            default: return;
        }
    }

    // Follows the runtime through the session's states. Frames may run only between READY, where
    // the session is begun, and STOPPING, where it must be ended. A VISIBLE session is seen by the
    // player but gets no input, so `userPresent` is true there while `focused` is false.
    void Enter(XrSessionState next) {
        state.focused = next == XR_SESSION_STATE_FOCUSED;
        state.userPresent = state.focused || next == XR_SESSION_STATE_VISIBLE;
        if (next == XR_SESSION_STATE_READY) {
            const XrSessionBeginInfo info{XR_TYPE_SESSION_BEGIN_INFO, nullptr, kStereo};
            Check(xrBeginSession(session.get(), &info), "begin the session");
            running = true;
        } else if (next == XR_SESSION_STATE_STOPPING) {
            Check(xrEndSession(session.get()), "end the session");
            // `BeginFrame` will not run to refresh `tracked`, so it is cleared by hand.
            running = state.tracked = false;
        } else if (next == XR_SESSION_STATE_EXITING) {
            state.quitRequested = true;
        } else if (next == XR_SESSION_STATE_LOSS_PENDING) {
            throw CallFailed("it was unplugged");
        }
        if (state.focused) ReadPlayArea();
        // Without focus `BeginFrame` skips `hands.Read`, so buttons would otherwise stay as they
        // were last read.
        if (!state.focused) Hands::LetGoOfButtons(state);
    }

    void ReadPlayArea() {
        XrExtent2Df size{};
        state.playArea.reset();
        // Compares with `XR_SUCCESS` itself because a runtime that knows no bounds answers with
        // another success code. The play area then stays empty.
        if (hasStage &&
            xrGetReferenceSpaceBoundsRect(session.get(), XR_REFERENCE_SPACE_TYPE_STAGE, &size) == XR_SUCCESS) {
            state.playArea = Vec2(size.width, size.height);
        }
    }

    void BeginFrame() {
        const XrFrameWaitInfo wait{XR_TYPE_FRAME_WAIT_INFO};
        const XrFrameBeginInfo begin{XR_TYPE_FRAME_BEGIN_INFO};
        XrFrameState next{XR_TYPE_FRAME_STATE};
        Check(xrWaitFrame(session.get(), &wait, &next), "wait for a frame");
        Check(xrBeginFrame(session.get(), &begin), "begin a frame");
        // Stored only after both calls succeed, so `EndFrame` is not given a frame that never
        // began.
        frame = next;

        const XrTime time = next.predictedDisplayTime;
        state.tracked = Locate(headSpace, room, time, state.head);
        LocateEyes(time);
        if (state.focused) hands.Read(room, time, state);
        // Display times may step over the exact moment, hence `>=`: for a change at 1000, a frame
        // at 990 leaves it pending and one at 1001 counts it. The poses above are located for that
        // same time, so the new count arrives together with poses in the moved space.
        if (recenterTime && time >= *recenterTime) {
            recenterTime.reset();
            ++state.recenters;
            ReadPlayArea();
        }
    }

    void LocateEyes(XrTime time) {
        const XrViewLocateInfo info{XR_TYPE_VIEW_LOCATE_INFO, nullptr, kStereo, time, room};
        XrViewState viewState{XR_TYPE_VIEW_STATE};
        uint32_t count = 0;
        views.fill({XR_TYPE_VIEW});
        Check(xrLocateViews(session.get(), &info, &viewState, 2, &count, views.data()), "locate the eyes");
        constexpr auto kValid = XR_VIEW_STATE_ORIENTATION_VALID_BIT | XR_VIEW_STATE_POSITION_VALID_BIT;
        // Both bits are needed, as a pose with only a position or only a rotation cannot be drawn
        // from. When either is missing, `eyeSeparation` keeps its last value.
        viewsAreValid = (viewState.viewStateFlags & kValid) == kValid;
        if (!viewsAreValid) return;
        state.eyeSeparation = Distance(ToGameAxes(views[0].pose).position, ToGameAxes(views[1].pose).position);
    }

    Layer DrawViews(const DrawEye& draw) {
        const glm::ivec2 largest(eyeLimits.maxImageRectWidth, eyeLimits.maxImageRectHeight);
        // Each side is held between 1 and the headset's limit: 3000 wanted with a limit of 2048
        // gives 2048, and 0 gives 1. A changed size makes the loop below replace the eye's
        // swapchain.
        const glm::ivec2 size = glm::clamp(Headset::EyeTextureSize(), glm::ivec2(1), largest);
        Layer layer;
        for (size_t eye = 0; eye < views.size(); ++eye) {
            std::optional<EyeSwapchain>& swapchain = swapchains[eye];
            if (!swapchain || swapchain->size != size) swapchain.emplace(session.get(), size);
            const XrFovf& fov = views[eye].fov;
            // The eye's pose is given relative to the head, and the field of view as signed
            // tangents: -45 degrees to the left becomes -1 and 45 to the right becomes 1.
            draw({swapchain->Acquire(), size, state.head.Inverted() * ToGameAxes(views[eye].pose),
                  std::tan(fov.angleLeft), std::tan(fov.angleRight), std::tan(fov.angleDown), std::tan(fov.angleUp)});
            // The runtime gets the pose and angles just as it reported them, in `room` and its own
            // axes, to match the picture to the head's movement. The image must be released before
            // the frame is ended.
            layer.push_back(
                {XR_TYPE_COMPOSITION_LAYER_PROJECTION_VIEW, nullptr, views[eye].pose, fov, swapchain->Release()});
        }
        return layer;
    }

    // Needs an open `frame`. Its display time is copied before the reset, and the reset comes
    // before the check, so a failed call does not leave the frame marked as open.
    void EndFrame(const Layer& layer) {
        const XrCompositionLayerProjection projection{
            XR_TYPE_COMPOSITION_LAYER_PROJECTION, nullptr, 0, room, uint32_t(layer.size()), layer.data()};
        const auto* header = reinterpret_cast<const XrCompositionLayerBaseHeader*>(&projection);
        const XrFrameEndInfo info{.type = XR_TYPE_FRAME_END_INFO,
                                  .displayTime = frame->predictedDisplayTime,
                                  .environmentBlendMode = XR_ENVIRONMENT_BLEND_MODE_OPAQUE,
                                  .layerCount = layer.empty() ? 0u : 1u,
                                  .layers = layer.empty() ? nullptr : &header};
        frame.reset();
        Check(xrEndFrame(session.get(), &info), "end a frame");
    }

    // The order of these members is the order of construction, and each needs the ones before it.
    // Destruction runs backwards, so swapchains go before the session and the session before the
    // instance. The spaces are plain handles that OpenXR frees with their session.
    Owned<XrInstance, xrDestroyInstance> instance;
    XrSystemProperties system;
    XrViewConfigurationView eyeLimits;
    Owned<XrSession, xrDestroySession> session;
    bool hasStage;
    XrSpace room;
    XrSpace headSpace;
    Hands hands;
    std::array<std::optional<EyeSwapchain>, 2> swapchains;

    DeviceState state;
    bool running = false;
    std::optional<XrFrameState> frame;  // begun and not yet ended
    std::optional<XrTime> recenterTime;
    std::array<XrView, 2> views{};
    bool viewsAreValid = false;
};

}  // namespace
}  // namespace qh::openxr

std::unique_ptr<qh::OpenXrDevices> qh::OpenXrDevices::Open(std::span<const ProfileBindings> bindings) {
    const std::set<std::string> offered = openxr::OfferedExtensions();
    if (!offered.contains(openxr::kOpenGlExtension))
        throw openxr::CallFailed("the OpenXR runtime has no OpenGL support");

    std::vector<ProfileBindings> usable;
    // Asking for an extension that the runtime does not offer would make creating the instance
    // fail, so such profiles are left out and the others still work.
    std::ranges::copy_if(bindings, std::back_inserter(usable), [&](const ProfileBindings& profile) {
        return profile.extension.empty() || offered.contains(profile.extension);
    });
    return std::make_unique<openxr::Session>(usable);
}
