#pragma once

#include "engine/xr/desk_simulator.h"

namespace qh {

/// The crosshair and the list of controls. They are drawn over the finished picture, and are no part of any scene.
/// What it holds goes with the OpenGL context.
class DeskOverlay {
public:
    DeskOverlay();

    void Draw(const DeskSimulator& simulator, glm::ivec2 windowSize) const;

    /// Where the list of controls lies, in pixels from the window's lower left corner: the lower left and the upper
    /// right corner.
    static std::pair<glm::ivec2, glm::ivec2> ListCorners(glm::ivec2 windowSize);

private:
    glm::ivec2 listSize;
    unsigned listFramebuffer = 0;
};

}  // namespace qh
