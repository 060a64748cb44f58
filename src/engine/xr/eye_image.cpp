/*
 * Copies the largest centred part of an eye's image that has the window's proportions.
 */
#include "engine/xr/eye_image.h"

#include <epoxy/gl.h>

namespace qh {

void Mirror(const EyeImage& eye, glm::ivec2 windowSize) {
    const Vec2 image(eye.size);
    const Vec2 scale = image / Vec2(glm::max(windowSize, 1));
    // A 1000x1000 image and a 1600x800 window give scales of 0.625 and 1.25; the smaller one shows
    // 1000x500 of the image.
    const Vec2 shown = Vec2(windowSize) * std::min(scale.x, scale.y);
    const glm::ivec2 low((image - shown) * 0.5f);
    const glm::ivec2 high((image + shown) * 0.5f);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, eye.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(low.x, low.y, high.x, high.y, 0, 0, windowSize.x, windowSize.y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
}

}  // namespace qh
