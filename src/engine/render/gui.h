#pragma once

#include <string_view>

#include "engine/base/math/geometry.h"

namespace qh {

class RenderTexture;

/// Labels and buttons for developer tools, drawn over the picture of the desk window (never in a headset's eyes).
/// What is called in a frame is what that frame shows: a control that no call asks for again is gone in the next.
/// Areas are in pixels of the window, from its top left corner, x to the right and y down.
namespace Gui {

constexpr float kLineHeight = 22.0f;  ///< pixels: a comfortable height for one control

void Label(Rect area, std::string_view text);
/// Draws the button, and is true in the frame in which the left mouse button goes down over it.
bool Button(Rect area, std::string_view text);

/// Forgets the controls of the last frame. The frame calls it first.
void NextFrame();
/// Draws this frame's controls over the picture.
void Draw(RenderTexture& target);
/// How many controls this frame has asked for.
int ControlCount();

}  // namespace Gui
}  // namespace qh
