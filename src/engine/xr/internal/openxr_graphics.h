#pragma once

#include "engine/xr/internal/openxr_calls.h"

namespace qh::openxr {

inline constexpr const char* kOpenGlExtension = "XR_KHR_opengl_enable";

/// A session that shares the GLX context that is current.
XrSession CreateSession(XrInstance instance, XrSystemId system);

/// The images that one eye is drawn to in turn.
class EyeSwapchain {
public:
    EyeSwapchain(XrSession session, glm::ivec2 size);
    ~EyeSwapchain();

    /// Waits for the next image, and gives a framebuffer that draws to it.
    unsigned Acquire();
    XrSwapchainSubImage Release();

    const glm::ivec2 size;

private:
    Owned<XrSwapchain, xrDestroySwapchain> swapchain;
    std::vector<unsigned> textures;
    unsigned framebuffer = 0;
};

}  // namespace qh::openxr
