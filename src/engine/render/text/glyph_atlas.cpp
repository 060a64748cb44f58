/*
 * Packs glyph images into one texture, row by row from the left, and remembers the cell of each.
 * Find returns a known cell, or rasterizes the glyph, reserves a place and copies the pixels in. A
 * full sheet is emptied and Generation rises, so whoever stores cells must compare it and look
 * them up again.
 */
#include "engine/render/text/glyph_atlas.h"

#include <utility>

#include <algorithm>
#include <map>
#include "engine/render/assets/shader.h"
#include "engine/render/assets/texture.h"

namespace qh::GlyphAtlas {
namespace {

// Room for about a thousand glyphs.
constexpr int kWidth = 2048;
constexpr int kHeight = 1024;
constexpr int kGap = 2;

std::map<std::pair<const FontFace*, uint32_t>, Cell> cells;
int generation = 0;
glm::ivec2 pen;
int rowHeight = 0;

Texture& Sheet() {
    static const std::shared_ptr<Texture> sheet = [] {
        auto texture = std::make_shared<Texture>(kWidth, kHeight, Texture::Format::Single);
        Shader::Globals().Set("_GlyphAtlas", texture);
        return texture;
    }();
    return *sheet;
}

glm::ivec2 Reserve(int width, int height) {
    // A new row starts below the tallest glyph of the last: after a height of 60 at y 0, it starts
    // at 62.
    if (pen.x + width > kWidth) pen = {0, pen.y + std::exchange(rowHeight, 0) + kGap};
    if (pen.y + height > kHeight) {
        std::ranges::fill(Sheet().pixels, 0);
        cells.clear();
        pen = {};
        rowHeight = 0;
        ++generation;
    }
    rowHeight = std::max(rowHeight, height);
    return std::exchange(pen, {pen.x + width + kGap, pen.y});
}

}  // namespace

Cell Find(const Glyph& glyph) {
    if (const auto found = cells.find({glyph.face, glyph.index}); found != cells.end()) return found->second;

    const GlyphImage image = Font::Rasterize(glyph);
    const glm::ivec2 corner = Reserve(image.width, image.height);
    for (int y = 0; y < image.height; ++y) {
        // The image has its top row first and the sheet its bottom row, so the copy runs upwards
        // from the image's last row.
        const uint8_t* row = &image.pixels[(image.height - 1 - y) * image.width];
        std::copy_n(row, image.width, &Sheet().pixels[(corner.y + y) * kWidth + corner.x]);
    }
    Sheet().Changed();
    const Rect uv = {float(corner.x) / kWidth, float(corner.y) / kHeight, float(image.width) / kWidth,
                     float(image.height) / kHeight};
    return cells[{glyph.face, glyph.index}] = {image.quad, uv};
}

int Generation() {
    return generation;
}

}  // namespace qh::GlyphAtlas
