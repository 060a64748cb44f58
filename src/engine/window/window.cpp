#include "engine/window/window.h"

#include <SDL.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qh {
namespace {

KeyCode Offset(KeyCode first, int by) {
    return KeyCode(int(first) + by);
}

/// Letters and digits go by their place on the keyboard, so that W A S D keep their shape in every layout.
KeyCode ToKeyCode(const SDL_Keysym& key) {
    const SDL_Scancode place = key.scancode;
    if (place >= SDL_SCANCODE_A && place <= SDL_SCANCODE_Z) return Offset(KeyCode::A, place - SDL_SCANCODE_A);
    if (place >= SDL_SCANCODE_1 && place <= SDL_SCANCODE_9) return Offset(KeyCode::Alpha1, place - SDL_SCANCODE_1);
    if (place >= SDL_SCANCODE_F1 && place <= SDL_SCANCODE_F12) return Offset(KeyCode::F1, place - SDL_SCANCODE_F1);
    switch (place) {
        case SDL_SCANCODE_0: return KeyCode::Alpha0;
        case SDL_SCANCODE_UP: return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
        case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
        case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
        case SDL_SCANCODE_INSERT: return KeyCode::Insert;
        case SDL_SCANCODE_HOME: return KeyCode::Home;
        case SDL_SCANCODE_END: return KeyCode::End;
        case SDL_SCANCODE_PAGEUP: return KeyCode::PageUp;
        case SDL_SCANCODE_PAGEDOWN: return KeyCode::PageDown;
        case SDL_SCANCODE_CAPSLOCK: return KeyCode::CapsLock;
        case SDL_SCANCODE_RSHIFT: return KeyCode::RightShift;
        case SDL_SCANCODE_LSHIFT: return KeyCode::LeftShift;
        case SDL_SCANCODE_RCTRL: return KeyCode::RightControl;
        case SDL_SCANCODE_LCTRL: return KeyCode::LeftControl;
        case SDL_SCANCODE_RALT: return KeyCode::RightAlt;
        case SDL_SCANCODE_LALT: return KeyCode::LeftAlt;
        default: return key.sym > 0 && key.sym < 128 ? KeyCode(key.sym) : KeyCode::None;
    }
}

KeyCode ToKeyCode(const SDL_MouseButtonEvent& event) {
    switch (event.button) {
        case SDL_BUTTON_LEFT: return KeyCode::MouseLeft;
        case SDL_BUTTON_RIGHT: return KeyCode::MouseRight;
        case SDL_BUTTON_MIDDLE: return KeyCode::MouseMiddle;
        default: return KeyCode::None;
    }
}

/// Without a display SDL falls back on drivers that open windows nobody can see.
bool IsVisible(std::string_view driver) {
    return driver != "offscreen" && driver != "dummy" && driver != "evdev";
}

/// Wayland's client library finds a compositor through the runtime folder, and without one it only complains on the
/// error stream; SDL's probe for it would put that line beside our own when there is no display. So when no
/// compositor can be reached, and the user has named no drivers, the others are tried as they come.
void PassOverUnreachableWayland() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    if (SDL_GetHint(SDL_HINT_VIDEODRIVER) || std::getenv("XDG_RUNTIME_DIR") || std::getenv("WAYLAND_SOCKET") ||
        (display && display[0] == '/')) {
        return;
    }
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string_view name = SDL_GetVideoDriver(i);
        if (name == "wayland") continue;
        if (!drivers.empty()) drivers += ',';
        drivers += name;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

SDL_Window* CreateWindow(const std::string& title, glm::ivec2 size) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    return SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y,
                            SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
}

}  // namespace

Window::Window(const std::string& title, glm::ivec2 size) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    PassOverUnreachableWayland();
    const bool hasDisplay = SDL_Init(SDL_INIT_VIDEO) == 0 && IsVisible(SDL_GetCurrentVideoDriver());
    if (hasDisplay) window = CreateWindow(title, size);
    if (window) context = SDL_GL_CreateContext(window);
    if (!context) {
        const std::string reason = hasDisplay ? SDL_GetError() : "no X11 or Wayland session was found";
        Close();
        throw std::runtime_error(reason);
    }
    // The main loop or the headset sets the pace; waiting for the monitor as well would hold both back.
    SDL_GL_SetSwapInterval(0);
    SDL_StopTextInput();
}

Window::~Window() {
    Close();
}

void Window::Close() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
}

void Window::Poll() {
    input.NextFrame();
    input.windowSize = Vec2(Size());
    closeRequested = false;
    SDL_ShowCursor(Cursor::IsShown());
    for (SDL_Event event; SDL_PollEvent(&event);) {
        switch (event.type) {
            case SDL_QUIT: closeRequested = true; break;
            case SDL_KEYDOWN: input.Press(ToKeyCode(event.key.keysym)); break;
            case SDL_KEYUP: input.Release(ToKeyCode(event.key.keysym)); break;
            case SDL_MOUSEBUTTONDOWN: input.Press(ToKeyCode(event.button)); break;
            case SDL_MOUSEBUTTONUP: input.Release(ToKeyCode(event.button)); break;
            case SDL_MOUSEWHEEL: input.wheel += float(event.wheel.y); break;
            case SDL_MOUSEMOTION:
                input.motion += Vec2(event.motion.xrel, -event.motion.yrel);
                input.cursor = Vec2(event.motion.x, Size().y - 1 - event.motion.y);
                break;
            default: break;
        }
    }
}

bool Window::HasFocus() const {
    return SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS;
}

void Window::CaptureMouse(bool capture) {
    SDL_SetRelativeMouseMode(capture ? SDL_TRUE : SDL_FALSE);
}

glm::ivec2 Window::Size() const {
    glm::ivec2 size;
    SDL_GL_GetDrawableSize(window, &size.x, &size.y);
    return size;
}

void Window::Present() {
    SDL_GL_SwapWindow(window);
}

}  // namespace qh
