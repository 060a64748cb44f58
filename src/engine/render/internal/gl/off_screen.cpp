/*
 * Creates an OpenGL 3.3 core context without a window, trying Mesa's surfaceless platform first
 * and the default display second. The macro has to stand before the EGL header to keep X11 types
 * out of it.
 */
#define EGL_NO_X11
#include <epoxy/egl.h>

#include "engine/base/text/log.h"
#include "engine/render/internal/gl/device.h"

namespace qh::Gl {
namespace {

bool MakeCurrent(EGLDisplay display) {
    constexpr EGLint kAttributes[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    // EGL starts out bound to OpenGL ES, so desktop OpenGL has to be chosen before the context is
    // made.
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_API))
        return false;
    const EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, kAttributes);
    // No surface is bound, so drawing needs a framebuffer object.
    return context != EGL_NO_CONTEXT && eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
}

bool TryDisplays() {
    if (!epoxy_has_egl()) return false;
    if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless") &&
        MakeCurrent(eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, nullptr, nullptr))) {
        return true;
    }
    return MakeCurrent(eglGetDisplay(EGL_DEFAULT_DISPLAY));
}

}  // namespace

bool CreateOffScreenContext() {
    if (TryDisplays()) return true;
    Log::Warning("No off-screen OpenGL context can be made; going on without a picture");
    return false;
}

}  // namespace qh::Gl
