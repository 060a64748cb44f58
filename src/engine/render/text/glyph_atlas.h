#pragma once

#include "engine/render/text/font.h"

/// The one texture that holds every glyph drawn so far. Shaders find it as "_GlyphAtlas".
namespace qh::GlyphAtlas {

struct Cell {
    Rect quad;  ///< Ems, from the pen on the baseline.
    Rect uv;
};

/// Draws the glyph into the atlas the first time.
Cell Find(const Glyph& glyph);
/// Counts how often the atlas was full and started afresh, which spoils all earlier cells.
int Generation();

}  // namespace qh::GlyphAtlas
