#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/math/geometry.h"

namespace qh {

struct FontFace;

/// One letter of one face. Lengths are in ems.
struct Glyph {
    FontFace* face = nullptr;
    uint32_t index = 0;
    float advance = 0.0f;
    bool hasInk = false;
};

/// A glyph as a distance field: 128 on the outline, more inside.
struct GlyphImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  ///< The top row first.
    Rect quad;                    ///< Ems, from the pen on the baseline.
};

/// An installed family in one weight. Letters that it lacks come from the other installed fonts.
class Font {
public:
    /// The closest installed match; it lives as long as the process.
    static Font& Find(std::string_view family, bool bold);

    Font(const std::string& family, bool bold);
    ~Font();

    const Glyph& GetGlyph(char32_t letter);

    /// Ems to add between two neighbours.
    static float Kerning(const Glyph& left, const Glyph& right);
    static GlyphImage Rasterize(const Glyph& glyph);

private:
    struct Candidates;

    std::unique_ptr<Candidates> candidates;
    std::unordered_map<char32_t, Glyph> glyphs;
};

}  // namespace qh
