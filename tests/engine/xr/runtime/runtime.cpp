// The least of an OpenXR runtime that the game needs. It checks the order of calls, which the validation layer does
// not.

#include <epoxy/glx.h>

#define XR_USE_PLATFORM_XLIB
#define XR_USE_GRAPHICS_API_OPENGL
#include <openxr/openxr_platform.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "world.h"

// OpenXR's handles are pointers to these types, which the header only declares. The empty ones
// serve by their address alone. They must stay in the global namespace to be the same types as the
// header's.
struct XrInstance_T {};
struct XrSession_T {};
struct XrActionSet_T {};
struct XrAction_T {};

// Either the head, or an action on one hand. Any other reference space keeps the defaults and is
// never located.
struct XrSpace_T {
    bool isHead = false;
    XrAction action = XR_NULL_HANDLE;
    XrPath hand = XR_NULL_PATH;
};

// Two images used in turn. Each must go from Released through Acquired to Ready and back, and the
// calls below refuse any other order.
struct XrSwapchain_T {
    int width = 0;
    int height = 0;
    std::array<GLuint, 2> textures{};
    // The image acquired last, which is also the one that Look reads.
    uint32_t current = 0;
    enum { Released, Acquired, Ready } stage = Released;
};

namespace qh::test_runtime {
namespace {

constexpr XrSystemId kSystem = 7;
constexpr std::string_view kGenericExtension = "XR_KHR_generic_controller";
constexpr XrSpaceLocationFlags kTracked = XR_SPACE_LOCATION_ORIENTATION_VALID_BIT |
                                          XR_SPACE_LOCATION_POSITION_VALID_BIT | XR_SPACE_LOCATION_POSITION_TRACKED_BIT;

// The inputs each profile accepts, without the hand in front. A binding outside its list makes the
// whole suggestion fail.
const std::map<std::string, std::vector<std::string>> kProfileInputs = {
    {"/interaction_profiles/khr/simple_controller",
     {"input/select/click", "input/menu/click", "input/grip/pose", "input/aim/pose", "output/haptic"}},
    {"/interaction_profiles/khr/generic_controller",
     {"input/trigger/value", "input/squeeze/value", "input/thumbstick", "input/thumbstick/click", "input/primary/click",
      "input/secondary/click", "input/grip/pose", "input/aim/pose", "output/haptic"}},
};

// Shared with the tests: they set poses, inputs and coming states, and the runtime writes back
// images, vibrations and the frame count.
World world;
XrInstance_T theInstance;
XrSession_T theSession;
XrActionSet_T theActionSet;
// Handles point at the elements of these deques. Appending to a deque leaves existing elements in
// place, where a growing vector would move them and break the handles.
std::deque<XrAction_T> actions;
std::deque<XrSpace_T> spaces;
std::deque<XrSwapchain_T> swapchains;
// An XrPath is an index into this list. The empty string takes index 0, so that XR_NULL_PATH is a
// valid index too.
std::vector<std::string> paths{""};
std::map<std::string, std::vector<XrActionSuggestedBinding>> suggestions;

// The state last delivered by PollEvent, not the last one queued, so calls are judged by what the
// game has been told.
XrSessionState state = XR_SESSION_STATE_UNKNOWN;
// Starts above zero, because OpenXR does not accept a time of zero.
XrTime now = 1;
bool genericEnabled = false;
bool askedRequirements = false;
bool attached = false;
bool running = false;
enum { Ended, Waited, Begun } frame = Ended;

// Follows OpenXR's two calls: with capacity 0 the caller learns the count, then it comes back with
// room for that many. T follows from out, which lets callers pass a braced list. Whole structs are
// copied, including their type and next fields.
template <class T>
XrResult List(const std::vector<T>& items, uint32_t capacity, uint32_t* count, T* out) {
    *count = uint32_t(items.size());
    // Has to come before the size check, or asking for the count would fail.
    if (capacity == 0) return XR_SUCCESS;
    if (capacity < items.size()) return XR_ERROR_SIZE_INSUFFICIENT;
    std::ranges::copy(items, out);
    return XR_SUCCESS;
}

/// Moves a state machine on, if it stands where the call demands.
template <class Stage>
XrResult Advance(Stage& stage, Stage from, Stage to) {
    // On a wrong order the machine stays where it was.
    if (stage != from) return XR_ERROR_CALL_ORDER_INVALID;
    stage = to;
    return XR_SUCCESS;
}

/// The input that drives this action on this hand; empty without one, or without focus.
std::string Bound(XrAction action, XrPath hand) {
    if (state != XR_SESSION_STATE_FOCUSED) return "";
    // Only the profile in use counts; if nothing was suggested for it, the lookup adds an empty
    // list and the loop does not run. The first match wins.
    for (const XrActionSuggestedBinding& binding : suggestions[world.profileInUse]) {
        // The hand is matched as a prefix: /user/hand/left fits /user/hand/left/input/menu/click.
        // A null action, as in reference spaces, matches no binding.
        if (binding.action == action && paths[binding.binding].starts_with(paths[hand])) return paths[binding.binding];
    }
    return "";
}

XrResult EnumerateInstanceExtensionProperties(const char*, uint32_t capacity, uint32_t* count,
                                              XrExtensionProperties* out) {
    // Without the generic extension in this list, a game has to make do with the simple
    // controller.
    std::vector<XrExtensionProperties> offered{{XR_TYPE_EXTENSION_PROPERTIES, nullptr, "XR_KHR_opengl_enable", 1}};
    if (world.offersGenericController) {
        offered.push_back({XR_TYPE_EXTENSION_PROPERTIES, nullptr, "XR_KHR_generic_controller", 1});
    }
    return List(offered, capacity, count, out);
}

XrResult CreateInstance(const XrInstanceCreateInfo* info, XrInstance* instance) {
    // Compares the text of the names, as the kept string_view is on one side. The answer is needed
    // later, when bindings for the generic controller are suggested.
    genericEnabled = std::count(info->enabledExtensionNames, info->enabledExtensionNames + info->enabledExtensionCount,
                                kGenericExtension) > 0;
    *instance = &theInstance;
    return XR_SUCCESS;
}

// The id is written even when no headset is plugged in, so the caller must go by the result.
XrResult GetSystem(XrInstance, const XrSystemGetInfo*, XrSystemId* system) {
    *system = kSystem;
    return world.headsetPluggedIn ? XR_SUCCESS : XR_ERROR_FORM_FACTOR_UNAVAILABLE;
}

XrResult GetSystemProperties(XrInstance, XrSystemId, XrSystemProperties* properties) {
    properties->systemId = kSystem;
    // Fits easily into the fixed array of the struct. The remaining properties are left as the
    // caller set them.
    std::strcpy(properties->systemName, "Test headset");
    return XR_SUCCESS;
}

XrResult EnumerateViewConfigurationViews(XrInstance, XrSystemId, XrViewConfigurationType, uint32_t capacity,
                                         uint32_t* count, XrViewConfigurationView* out) {
    // For each side the recommended size comes before the largest: 96 and 150 wide, 64 and 150
    // high, with one sample. Both eyes get the same view.
    const XrViewConfigurationView view{XR_TYPE_VIEW_CONFIGURATION_VIEW, nullptr, 96, 150, 64, 150, 1, 1};
    return List({view, view}, capacity, count, out);
}

// Only notes that the question was asked, as OpenXR demands before a session; the versions in the
// struct are not filled in.
XrResult GetOpenGLGraphicsRequirementsKHR(XrInstance, XrSystemId, XrGraphicsRequirementsOpenGLKHR*) {
    askedRequirements = true;
    return XR_SUCCESS;
}

XrResult CreateSession(XrInstance, const XrSessionCreateInfo* info, XrSession* session) {
    if (!askedRequirements) return XR_ERROR_GRAPHICS_REQUIREMENTS_CALL_MISSING;
    // Looks only at the first struct in the chain and does not check its type, so the GLX binding
    // has to come first.
    const auto* binding = static_cast<const XrGraphicsBindingOpenGLXlibKHR*>(info->next);
    // The context handed over must also be current on the calling thread, because the swapchain
    // calls use GL directly.
    if (!binding || !binding->xDisplay || !binding->glxFBConfig || binding->glxContext != glXGetCurrentContext()) {
        return XR_ERROR_GRAPHICS_DEVICE_INVALID;
    }
    // Replaces whatever was queued, so states set by a test before the session exists are dropped.
    world.comingStates = {XR_SESSION_STATE_IDLE, XR_SESSION_STATE_READY};
    *session = &theSession;
    return XR_SUCCESS;
}

XrResult BeginSession(XrSession, const XrSessionBeginInfo*) {
    // READY must have been polled, not merely queued.
    if (state != XR_SESSION_STATE_READY) return XR_ERROR_SESSION_NOT_READY;
    // The way to focus is queued at once but still delivered one state per poll.
    world.comingStates = {XR_SESSION_STATE_SYNCHRONIZED, XR_SESSION_STATE_VISIBLE, XR_SESSION_STATE_FOCUSED};
    return Advance(running, false, true);
}

XrResult EndSession(XrSession) {
    // The state must be STOPPING at the time of the call. A game that polls on to IDLE first can
    // no longer end its session.
    return state == XR_SESSION_STATE_STOPPING ? Advance(running, true, false) : XR_ERROR_SESSION_NOT_STOPPING;
}

// Delivers one event per call, a recentring before any change of state.
XrResult PollEvent(XrInstance, XrEventDataBuffer* buffer) {
    // Reading the flag clears it, so one request gives one event.
    if (std::exchange(world.recenterComing, false)) {
        const XrEventDataReferenceSpaceChangePending event{XR_TYPE_EVENT_DATA_REFERENCE_SPACE_CHANGE_PENDING, nullptr,
                                                           &theSession, XR_REFERENCE_SPACE_TYPE_LOCAL, now};
        std::memcpy(buffer, &event, sizeof event);
        return XR_SUCCESS;
    }
    if (world.comingStates.empty()) return XR_EVENT_UNAVAILABLE;
    // The runtime takes on the state in the same call that tells the game about it.
    state = world.comingStates.front();
    world.comingStates.pop_front();
    const XrEventDataSessionStateChanged event{XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED, nullptr, &theSession, state,
                                               now};
    // The buffer is larger than any single event; the type at its start tells the caller what to
    // read it as.
    std::memcpy(buffer, &event, sizeof event);
    return XR_SUCCESS;
}

XrResult EnumerateReferenceSpaces(XrSession, uint32_t capacity, uint32_t* count, XrReferenceSpaceType* out) {
    return List({XR_REFERENCE_SPACE_TYPE_VIEW, XR_REFERENCE_SPACE_TYPE_LOCAL, XR_REFERENCE_SPACE_TYPE_STAGE}, capacity,
                count, out);
}

// Only the view space follows the head. Local and stage are accepted but not told apart, and the
// offset pose in info is ignored.
XrResult CreateReferenceSpace(XrSession, const XrReferenceSpaceCreateInfo* info, XrSpace* space) {
    *space = &spaces.emplace_back(info->referenceSpaceType == XR_REFERENCE_SPACE_TYPE_VIEW);
    return XR_SUCCESS;
}

// The action and the hand are kept, and the binding is looked up anew at each locate, so a space
// can be made before bindings are suggested.
XrResult CreateActionSpace(XrSession, const XrActionSpaceCreateInfo* info, XrSpace* space) {
    *space = &spaces.emplace_back(false, info->action, info->subactionPath);
    return XR_SUCCESS;
}

// Full width and depth, not half, and the same for whichever space is asked about.
XrResult GetReferenceSpaceBoundsRect(XrSession, XrReferenceSpaceType, XrExtent2Df* bounds) {
    *bounds = {3.0f, 2.0f};
    return XR_SUCCESS;
}

// The base space and the time are ignored: a pose in the world is handed out as it stands. Hands
// need a binding and focus, while the head is found without either.
XrResult LocateSpace(XrSpace space, XrSpace, XrTime, XrSpaceLocation* location) {
    const auto hand = world.poses.find(Bound(space->action, space->hand));
    const bool tracked = space->isHead || hand != world.poses.end();
    // An untracked space gets no flags and its pose is left untouched, so the caller must read the
    // flags first.
    location->locationFlags = tracked ? kTracked : 0;
    if (tracked) location->pose = space->isHead ? world.head : hand->second;
    return XR_SUCCESS;
}

/// The eyes lie 6 cm apart along x, which is right only for a head that looks along z.
XrResult LocateViews(XrSession, const XrViewLocateInfo*, XrViewState* viewState, uint32_t capacity, uint32_t* count,
                     XrView* out) {
    // Valid but without the tracked bits.
    viewState->viewStateFlags = XR_VIEW_STATE_ORIENTATION_VALID_BIT | XR_VIEW_STATE_POSITION_VALID_BIT;
    // The angles run left, right, up, down. The other eye has the mirrored pair, so each eye sees
    // further on its outer side, 0.8 against 0.7.
    XrView left{XR_TYPE_VIEW, nullptr, world.head, {-0.8f, 0.7f, 0.6f, -0.5f}};
    XrView right{XR_TYPE_VIEW, nullptr, world.head, {-0.7f, 0.8f, 0.6f, -0.5f}};
    left.pose.position.x -= 0.03f;
    right.pose.position.x += 0.03f;
    return List({left, right}, capacity, count, out);
}

XrResult StringToPath(XrInstance, const char* text, XrPath* path) {
    *path = XrPath(std::ranges::find(paths, text) - paths.begin());
    if (*path == paths.size()) paths.push_back(text);
    return XR_SUCCESS;
}

XrResult CreateActionSet(XrInstance, const XrActionSetCreateInfo*, XrActionSet* set) {
    *set = &theActionSet;
    return XR_SUCCESS;
}

// Names and types are not kept: an action is known by its address, which Bound compares with the
// suggested bindings.
XrResult CreateAction(XrActionSet, const XrActionCreateInfo*, XrAction* action) {
    *action = &actions.emplace_back();
    return attached ? XR_ERROR_ACTIONSETS_ALREADY_ATTACHED : XR_SUCCESS;
}

// All or nothing: one unknown input refuses the suggestion, and whatever was stored earlier for
// the profile stays.
XrResult SuggestInteractionProfileBindings(XrInstance, const XrInteractionProfileSuggestedBinding* info) {
    const std::string profile = paths[info->interactionProfile];
    if (attached) return XR_ERROR_ACTIONSETS_ALREADY_ATTACHED;
    if (!kProfileInputs.contains(profile)) return XR_ERROR_PATH_UNSUPPORTED;
    // A known profile, but only open to a game that enabled the extension when it created the
    // instance.
    if (profile.ends_with("generic_controller") && !genericEnabled) return XR_ERROR_PATH_UNSUPPORTED;

    // Copied, because the caller's array need only last for this call.
    const std::vector bindings(info->suggestedBindings, info->suggestedBindings + info->countSuggestedBindings);
    for (const XrActionSuggestedBinding& binding : bindings) {
        // The whole path has to match for one of the hands. For the simple controller
        // /user/hand/left/input/menu/click passes, while the same hand's input/trigger/value does
        // not.
        const auto isBound = [&](const std::string& input) {
            const std::string& path = paths[binding.binding];
            return path == "/user/hand/left/" + input || path == "/user/hand/right/" + input;
        };
        if (std::ranges::none_of(kProfileInputs.at(profile), isBound)) return XR_ERROR_PATH_UNSUPPORTED;
    }
    // A later suggestion for the same profile replaces the earlier one.
    suggestions[profile] = bindings;
    return XR_SUCCESS;
}

XrResult AttachSessionActionSets(XrSession, const XrSessionActionSetsAttachInfo*) {
    // Works once. From here on, new actions and suggestions are refused.
    return Advance(attached, false, true);
}

XrResult SyncActions(XrSession, const XrActionsSyncInfo*) {
    if (!attached) return XR_ERROR_ACTIONSET_NOT_ATTACHED;
    // XR_SESSION_NOT_FOCUSED is a success code, so a caller that checks only for failure goes on.
    // Nothing is latched here; the states are read from the world when asked for.
    return state == XR_SESSION_STATE_FOCUSED ? XR_SUCCESS : XR_SESSION_NOT_FOCUSED;
}

// One body for the four state types; a pose has no value and gets only isActive. The change flag
// and time are not filled in.
template <class State>
XrResult GetActionState(XrSession, const XrActionStateGetInfo* info, State* out) {
    const std::string input = Bound(info->action, info->subactionPath);
    // An input the test did not set reads as zero.
    const XrVector2f value = world.inputs[input];
    // Active means bound and in focus, not pressed.
    out->isActive = !input.empty();
    // A click counts from above one half: 1.0 is pressed, 0.5 is not.
    if constexpr (std::is_same_v<State, XrActionStateBoolean>) out->currentState = value.x > 0.5f;
    if constexpr (std::is_same_v<State, XrActionStateFloat>) out->currentState = value.x;
    if constexpr (std::is_same_v<State, XrActionStateVector2f>) out->currentState = value;
    return XR_SUCCESS;
}

XrResult ApplyHapticFeedback(XrSession, const XrHapticActionInfo* info, const XrHapticBaseHeader* pulse) {
    // The entry stays until StopHapticFeedback takes it away, since the pulse's duration is
    // ignored. A test can thus tell whether the game sent a stop.
    world.vibrations[Bound(info->action, info->subactionPath)] =
        reinterpret_cast<const XrHapticVibration*>(pulse)->amplitude;
    return XR_SUCCESS;
}

XrResult StopHapticFeedback(XrSession, const XrHapticActionInfo* info) {
    world.vibrations.erase(Bound(info->action, info->subactionPath));
    return XR_SUCCESS;
}

XrResult EnumerateSwapchainFormats(XrSession, uint32_t capacity, uint32_t* count, int64_t* out) {
    return List<int64_t>({GL_RGBA16F, GL_SRGB8_ALPHA8}, capacity, count, out);
}

// Needs a current GL context, and leaves the second texture bound.
XrResult CreateSwapchain(XrSession, const XrSwapchainCreateInfo* info, XrSwapchain* out) {
    XrSwapchain_T& swapchain = swapchains.emplace_back(int(info->width), int(info->height));
    glGenTextures(2, swapchain.textures.data());
    for (GLuint texture : swapchain.textures) {
        glBindTexture(GL_TEXTURE_2D, texture);
        // The format chosen by the game goes in as the internal format. Without data the storage
        // is allocated but its content is undefined.
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(info->format), swapchain.width, swapchain.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
    }
    *out = &swapchain;
    return XR_SUCCESS;
}

XrResult EnumerateSwapchainImages(XrSwapchain swapchain, uint32_t capacity, uint32_t* count,
                                  XrSwapchainImageBaseHeader* out) {
    // The caller's array must hold the OpenGL image struct, as the cast below takes its size for
    // the step from one element to the next.
    std::vector<XrSwapchainImageOpenGLKHR> images;
    for (GLuint texture : swapchain->textures) images.push_back({XR_TYPE_SWAPCHAIN_IMAGE_OPENGL_KHR, nullptr, texture});
    return List(images, capacity, count, reinterpret_cast<XrSwapchainImageOpenGLKHR*>(out));
}

// Flips between the two images: the first call gives 1, the next 0.
XrResult AcquireSwapchainImage(XrSwapchain swapchain, const XrSwapchainImageAcquireInfo*, uint32_t* index) {
    *index = swapchain->current ^= 1;
    return Advance(swapchain->stage, XrSwapchain_T::Released, XrSwapchain_T::Acquired);
}

XrResult WaitSwapchainImage(XrSwapchain swapchain, const XrSwapchainImageWaitInfo*) {
    // There is nothing to wait for, so the timeout is ignored and only the order is checked.
    return Advance(swapchain->stage, XrSwapchain_T::Acquired, XrSwapchain_T::Ready);
}

XrResult ReleaseSwapchainImage(XrSwapchain swapchain, const XrSwapchainImageReleaseInfo*) {
    return Advance(swapchain->stage, XrSwapchain_T::Ready, XrSwapchain_T::Released);
}

XrResult WaitFrame(XrSession, const XrFrameWaitInfo*, XrFrameState* next) {
    if (!running) return XR_ERROR_SESSION_NOT_RUNNING;
    // Nanoseconds at 72 frames a second, cut to 13,888,888.
    next->predictedDisplayPeriod = 1'000'000'000 / 72;
    // The clock moves only here, by one period per call, and EndFrame demands this same time back.
    next->predictedDisplayTime = now += next->predictedDisplayPeriod;
    // A synchronized session still runs its frames but is told not to draw.
    next->shouldRender = state == XR_SESSION_STATE_VISIBLE || state == XR_SESSION_STATE_FOCUSED;
    // The previous frame must have ended, so frames cannot overlap.
    return Advance(frame, Ended, Waited);
}

XrResult BeginFrame(XrSession, const XrFrameBeginInfo*) {
    return Advance(frame, Waited, Begun);
}

// Reads back the whole image and keeps the middle pixel; at 96 x 64 that is index 32 * 96 + 48 =
// 3120. It needs a current context and leaves the texture bound.
World::Image Look(const XrSwapchain_T& swapchain) {
    std::vector<std::array<unsigned char, 4>> pixels(size_t(swapchain.width * swapchain.height));
    glBindTexture(GL_TEXTURE_2D, swapchain.textures[swapchain.current]);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return {swapchain.width, swapchain.height,
            pixels[size_t(swapchain.height / 2 * swapchain.width + swapchain.width / 2)]};
}

XrResult EndFrame(XrSession, const XrFrameEndInfo* info) {
    if (info->displayTime != now) return XR_ERROR_TIME_INVALID;
    // The list shows the latest frame only. A frame without layers leaves it empty, which is how a
    // test sees that nothing was drawn.
    world.eyeImages.clear();
    for (uint32_t i = 0; i < info->layerCount; ++i) {
        // Each layer is taken for a projection layer without looking at its type.
        const auto* layer = reinterpret_cast<const XrCompositionLayerProjection*>(info->layers[i]);
        for (uint32_t eye = 0; eye < layer->viewCount; ++eye) {
            const XrSwapchain_T& swapchain = *layer->views[eye].subImage.swapchain;
            // Both eyes' images have to be released before the frame ends. On this error the frame
            // stays begun.
            if (swapchain.stage != XrSwapchain_T::Released) return XR_ERROR_LAYER_INVALID;
            world.eyeImages.push_back(Look(swapchain));
        }
    }
    ++world.framesEnded;
    return Advance(frame, Begun, Ended);
}

// Handles point at statics or into the deques, whose elements are never removed, so destroying one
// changes no state.
template <class Handle>
XrResult Destroy(Handle) {
    return XR_SUCCESS;
}

// The instance is ignored, since the loader has to find some functions before there is one.
XrResult GetInstanceProcAddr(XrInstance, const char* name, PFN_xrVoidFunction* function) {
// Builds the name with the xr prefix. This cast takes any function, so the signatures of entries
// written with it directly must be matched by hand.
#define QH_ENTRY_AS(name, function) {"xr" #name, reinterpret_cast<PFN_xrVoidFunction>(function)}
// The static_cast lets the compiler compare the function with OpenXR's own type, so a wrong
// parameter fails the build.
#define QH_ENTRY(name) QH_ENTRY_AS(name, static_cast<PFN_xr##name>(name))
    // Built on the first call. The keys are views of string literals, which last as long as the
    // library.
    static const std::map<std::string_view, PFN_xrVoidFunction> kFunctions = {
        QH_ENTRY(GetInstanceProcAddr),
        QH_ENTRY(EnumerateInstanceExtensionProperties),
        QH_ENTRY(CreateInstance),
        QH_ENTRY(GetSystem),
        QH_ENTRY(GetSystemProperties),
        QH_ENTRY(EnumerateViewConfigurationViews),
        QH_ENTRY(GetOpenGLGraphicsRequirementsKHR),
        QH_ENTRY(CreateSession),
        QH_ENTRY(BeginSession),
        QH_ENTRY(EndSession),
        QH_ENTRY(PollEvent),
        QH_ENTRY(EnumerateReferenceSpaces),
        QH_ENTRY(CreateReferenceSpace),
        QH_ENTRY(CreateActionSpace),
        QH_ENTRY(GetReferenceSpaceBoundsRect),
        QH_ENTRY(LocateSpace),
        QH_ENTRY(LocateViews),
        QH_ENTRY(StringToPath),
        QH_ENTRY(CreateActionSet),
        QH_ENTRY(CreateAction),
        QH_ENTRY(SuggestInteractionProfileBindings),
        QH_ENTRY(AttachSessionActionSets),
        QH_ENTRY(SyncActions),
        QH_ENTRY(ApplyHapticFeedback),
        QH_ENTRY(StopHapticFeedback),
        QH_ENTRY(EnumerateSwapchainFormats),
        QH_ENTRY(CreateSwapchain),
        QH_ENTRY(EnumerateSwapchainImages),
        QH_ENTRY(AcquireSwapchainImage),
        QH_ENTRY(WaitSwapchainImage),
        QH_ENTRY(ReleaseSwapchainImage),
        QH_ENTRY(WaitFrame),
        QH_ENTRY(BeginFrame),
        QH_ENTRY(EndFrame),
        QH_ENTRY_AS(GetActionStateBoolean, GetActionState<XrActionStateBoolean>),
        QH_ENTRY_AS(GetActionStateFloat, GetActionState<XrActionStateFloat>),
        QH_ENTRY_AS(GetActionStateVector2f, GetActionState<XrActionStateVector2f>),
        QH_ENTRY_AS(GetActionStatePose, GetActionState<XrActionStatePose>),
        QH_ENTRY_AS(DestroyInstance, Destroy<XrInstance>),
        QH_ENTRY_AS(DestroySession, Destroy<XrSession>),
        QH_ENTRY_AS(DestroySwapchain, Destroy<XrSwapchain>),
    };
    const auto found = kFunctions.find(name);
    *function = found == kFunctions.end() ? nullptr : found->second;
    // An unknown name gives a null pointer along with the error.
    return *function ? XR_SUCCESS : XR_ERROR_FUNCTION_UNSUPPORTED;
}

}  // namespace

/// What the loader hands a runtime to fill in. The installed headers do not declare it.
struct RuntimeRequest {
    // Order and sizes must agree with the loader's own struct, because it is passed as plain
    // memory. The runtime writes only the last three fields.
    int structType;
    uint32_t structVersion;
    size_t structSize;
    uint32_t interfaceVersion;
    XrVersion apiVersion;
    PFN_xrGetInstanceProcAddr getInstanceProcAddr;
};

// C linkage keeps the name unmangled in spite of the namespace, and the loader looks it up by that
// name.
extern "C" XrResult xrNegotiateLoaderRuntimeInterface(const void*, RuntimeRequest* request) {
    request->interfaceVersion = 1;
    request->apiVersion = XR_CURRENT_API_VERSION;
    // The only function handed over directly; the loader gets the others through it.
    request->getInstanceProcAddr = GetInstanceProcAddr;
    return XR_SUCCESS;
}

// The tests look this up by its plain name and cast the result unchecked, so name and signature
// must change on both sides together.
extern "C" World* TestRuntimeWorld() {
    return &world;
}

}  // namespace qh::test_runtime
