#pragma once

#include <filesystem>
#include <optional>

#include "engine/base/math/math.h"
#include "engine/render/assets/texture.h"

namespace qh {

/// Registers the drawing components. Until a back end starts, each frame only raises the cameras' events.
void InstallRender();

/// What the window, the headset and the program's main loop ask of drawing.
namespace Render {

/// Samples for each pixel of the picture. A software rasteriser shows it with one.
constexpr int kSamples = 4;

/// One eye of a headset, seen from the object of each camera.
struct Eye {
    Vec3 position = kZero;  ///< Relative to the head.
    Quat rotation = kIdentity;
    /// Tangents of the angles to the edges of the picture; left and down are negative. The cameras keep their own
    /// clip planes.
    float left = -1.0f;
    float right = 1.0f;
    float down = -1.0f;
    float up = 1.0f;
};

struct Output {
    /// Needs no depth, and must not be multisampled. It receives sRGB-encoded colours, without conversion.
    unsigned framebuffer = 0;
    int width = 1280;
    int height = 720;
    std::optional<Eye> eye;
};

/// What the last DrawCameras did.
struct Stats {
    int renderers = 0;  ///< Those that survived culling.
    int drawCalls = 0;
    int triangles = 0;
};

/// Starts the back end on the OpenGL 3.3 context that is current. False, with one line in the log, if it is too old.
bool Start();
/// Starts the back end on a context of its own that needs no display. False, with one line in the log, if it cannot.
bool StartOffScreen();
/// Call before the context goes. The back end cannot start again.
void Stop();
bool IsStarted();

/// Draws the enabled cameras in the order of their depth. Cameras with a target are drawn first, once a frame. Without
/// a back end it still culls, batches, counts and raises events.
void DrawCameras(const Output& output);
/// Draws the cameras, and gives the picture: transparent black without a back end.
Texture Capture(int width = 1280, int height = 720);
/// Draws the cameras and saves the picture as PNG. False, with one line in the log, if it cannot.
bool SaveScreenshot(const std::filesystem::path& path, int width = 1280, int height = 720);
const Stats& LastStats();

}  // namespace Render
}  // namespace qh
