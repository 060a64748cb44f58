#pragma once

#include <memory>
#include <string>

#include "engine/window/keys.h"

struct SDL_Window;

namespace qh {

/// The desktop window. Its OpenGL 3.3 context is current for as long as it lives.
class Window {
public:
    /// Throws `std::runtime_error` with the reason when there is no display, or no OpenGL on it.
    Window(const std::string& title, glm::ivec2 size);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Takes in the events since the last call.
    void Poll();
    const DeskInput& Input() const { return input; }
    bool HasFocus() const;
    /// True in the frame in which the player asked to close the window.
    bool CloseRequested() const { return closeRequested; }

    /// While it is captured the mouse is hidden, stays inside the window and moves without limit.
    void CaptureMouse(bool capture);

    /// Pixels.
    glm::ivec2 Size() const;
    void Present();

private:
    void Close();

    SDL_Window* window = nullptr;
    void* context = nullptr;
    DeskInput input;
    bool closeRequested = false;
};

}  // namespace qh
