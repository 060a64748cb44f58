/*
 * Joins OpenXR to the current OpenGL context and gives an eye its set of images to draw to.
 * `CreateSession` needs the GLX context to be current on the calling thread, and an `EyeSwapchain`
 * needs a session. For each picture, `Acquire` waits for an image and attaches it to the
 * framebuffer, the caller draws, and `Release` gives the image back and describes it for the
 * runtime.
 */
#include "engine/xr/internal/openxr_graphics.h"

#include <epoxy/glx.h>

#define XR_USE_PLATFORM_XLIB
#define XR_USE_GRAPHICS_API_OPENGL
#include <openxr/openxr_platform.h>
#include <algorithm>

namespace qh::openxr {
namespace {

/// The standard demands this call before a session. A context that is too old makes the session fail.
void AskForRequirements(XrInstance instance, XrSystemId system) {
    PFN_xrVoidFunction function = nullptr;
    // The loader does not export the functions of this extension, so the address is asked for;
    // that works only if the instance was created with the extension.
    Check(xrGetInstanceProcAddr(instance, "xrGetOpenGLGraphicsRequirementsKHR", &function), "find OpenGL support");
    XrGraphicsRequirementsOpenGLKHR requirements{XR_TYPE_GRAPHICS_REQUIREMENTS_OPENGL_KHR};
    Check(reinterpret_cast<PFN_xrGetOpenGLGraphicsRequirementsKHR>(function)(instance, system, &requirements),
          "ask what OpenGL it needs");
}

XrGraphicsBindingOpenGLXlibKHR CurrentContext() {
    XrGraphicsBindingOpenGLXlibKHR binding{XR_TYPE_GRAPHICS_BINDING_OPENGL_XLIB_KHR};
    binding.glxContext = glXGetCurrentContext();
    if (!binding.glxContext) throw CallFailed("it needs an X11 window; try SDL_VIDEODRIVER=x11");
    binding.xDisplay = glXGetCurrentDisplay();
    binding.glxDrawable = glXGetCurrentDrawable();

    // The context tells its configuration only by number, so the configuration and its visual are
    // looked up from that. If none is found, both fields stay zero.
    int configId = 0;
    int screen = 0;
    glXQueryContext(binding.xDisplay, binding.glxContext, GLX_FBCONFIG_ID, &configId);
    glXQueryContext(binding.xDisplay, binding.glxContext, GLX_SCREEN, &screen);
    const int wanted[] = {GLX_FBCONFIG_ID, configId, 0};
    int count = 0;
    if (GLXFBConfig* configs = glXChooseFBConfig(binding.xDisplay, screen, wanted, &count)) {
        int visual = 0;
        glXGetFBConfigAttrib(binding.xDisplay, configs[0], GLX_VISUAL_ID, &visual);
        binding.glxFBConfig = configs[0];
        binding.visualid = uint32_t(visual);
        // `configs` is only the list; the handle copied out of it stays valid.
        XFree(configs);
    }
    return binding;
}

int64_t ChooseFormat(XrSession session) {
    const auto formats = Enumerate<int64_t>(
        "list the image formats", [&](auto... rest) { return xrEnumerateSwapchainFormats(session, rest...); });
    // The order here decides, not the runtime's: sRGB formats come first, and the linear one is
    // taken only without them.
    for (int64_t format : {GL_SRGB8_ALPHA8, GL_SRGB8, GL_RGBA8}) {
        if (std::ranges::count(formats, format) > 0) return format;
    }
    throw CallFailed("the runtime offers no 8-bit colour image");
}

}  // namespace

XrSession CreateSession(XrInstance instance, XrSystemId system) {
    AskForRequirements(instance, system);
    // `info` points to it, so it has to live until `xrCreateSession` returns.
    const XrGraphicsBindingOpenGLXlibKHR binding = CurrentContext();
    const XrSessionCreateInfo info{XR_TYPE_SESSION_CREATE_INFO, &binding, 0, system};
    XrSession session = XR_NULL_HANDLE;
    Check(xrCreateSession(instance, &info, &session), "create a session");
    return session;
}

EyeSwapchain::EyeSwapchain(XrSession session, glm::ivec2 size) : size(size) {
    const XrSwapchainCreateInfo info{.type = XR_TYPE_SWAPCHAIN_CREATE_INFO,
                                     .usageFlags = XR_SWAPCHAIN_USAGE_COLOR_ATTACHMENT_BIT,
                                     .format = ChooseFormat(session),
                                     .sampleCount = 1,
                                     .width = uint32_t(size.x),
                                     .height = uint32_t(size.y),
                                     .faceCount = 1,
                                     .arraySize = 1,
                                     .mipCount = 1};
    XrSwapchain handle = XR_NULL_HANDLE;
    Check(xrCreateSwapchain(session, &info, &handle), "create an eye's images");
    // Owned before anything below can throw, so a failure there still destroys the swapchain. The
    // framebuffer comes last, since the destructor does not run for a constructor that throws.
    swapchain.reset(handle);

    const auto list = [&](uint32_t capacity, uint32_t* count, XrSwapchainImageOpenGLKHR* images) {
        return xrEnumerateSwapchainImages(handle, capacity, count,
                                          reinterpret_cast<XrSwapchainImageBaseHeader*>(images));
    };
    // OpenXR wants the type set in each structure before it fills them in, so every element starts
    // as a copy of this.
    const XrSwapchainImageOpenGLKHR blank{XR_TYPE_SWAPCHAIN_IMAGE_OPENGL_KHR};
    for (const auto& image : Enumerate("list an eye's images", list, blank)) textures.push_back(image.image);
    glGenFramebuffers(1, &framebuffer);
}

EyeSwapchain::~EyeSwapchain() {
    glDeleteFramebuffers(1, &framebuffer);
}

unsigned EyeSwapchain::Acquire() {
    const XrSwapchainImageAcquireInfo acquire{XR_TYPE_SWAPCHAIN_IMAGE_ACQUIRE_INFO};
    const XrSwapchainImageWaitInfo wait{XR_TYPE_SWAPCHAIN_IMAGE_WAIT_INFO, nullptr, XR_INFINITE_DURATION};
    uint32_t index = 0;
    Check(xrAcquireSwapchainImage(swapchain.get(), &acquire, &index), "acquire an eye's image");
    // Acquiring only names the image; the compositor may still be reading it until the wait is
    // over.
    Check(xrWaitSwapchainImage(swapchain.get(), &wait), "wait for an eye's image");
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures.at(index), 0);
    return framebuffer;
}

XrSwapchainSubImage EyeSwapchain::Release() {
    // The image belongs to the runtime after the release, so no later drawing may reach it through
    // this framebuffer.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const XrSwapchainImageReleaseInfo release{XR_TYPE_SWAPCHAIN_IMAGE_RELEASE_INFO};
    Check(xrReleaseSwapchainImage(swapchain.get(), &release), "release an eye's image");
    return {swapchain.get(), {{0, 0}, {size.x, size.y}}, 0};
}

}  // namespace qh::openxr
