/*
 * Finds installed fonts with Fontconfig and reads their outlines with FreeType. Font::Find keeps
 * one Font for each family and weight, whose constructor sorts the installed fonts by how well
 * they match. GetGlyph tries them in that order until one has the letter, and remembers its
 * measurements; Rasterize draws the glyph only when asked. Opened faces are kept for the whole
 * process, so the face pointers in glyphs stay valid. The caches and faces are shared without
 * locks, so calls must not run at the same time.
 */
#include "engine/render/text/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>

#include <map>
#include FT_FREETYPE_H
#include FT_MODULE_H

#include <span>
#include "engine/base/text/log.h"

namespace qh {

struct FontFace {
    FT_Face handle = nullptr;
};

namespace {

constexpr int kPixelsPerEm = 48;
// How many pixels the distance field reaches to each side of the outline. The text shader knows it too.
constexpr int kSpread = 6;

FT_Library Library() {
    static const FT_Library library = [] {
        FT_Library created = nullptr;
        FT_Init_FreeType(&created);
        // Set before any glyph is rendered, so that all distance fields get the same margin: 6 of
        // 48 pixels, or 0.125 em on each side.
        FT_Property_Set(created, "sdf", "spread", &kSpread);
        return created;
    }();
    return library;
}

/// Null for a file that holds no outlines.
FontFace* OpenFace(const FcPattern* pattern) {
    // The index is part of the key because one font file may hold several faces. Map entries do
    // not move, so pointers to them can be handed out.
    static std::map<std::pair<std::string, int>, FontFace> faces;
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch) return nullptr;
    FcPatternGetInteger(pattern, FC_INDEX, 0, &index);

    const auto [entry, isNew] = faces.try_emplace({reinterpret_cast<const char*>(file), index});
    FontFace& face = entry->second;
    // A file that fails to open keeps its entry with a null handle, and is not tried again.
    if (isNew && FT_New_Face(Library(), entry->first.first.c_str(), index, &face.handle) == 0) {
        FT_Set_Pixel_Sizes(face.handle, 0, kPixelsPerEm);
    }
    return face.handle && FT_IS_SCALABLE(face.handle) ? &face : nullptr;
}

bool Covers(const FcPattern* pattern, char32_t letter) {
    FcCharSet* letters = nullptr;
    return FcPatternGetCharSet(pattern, FC_CHARSET, 0, &letters) == FcResultMatch && FcCharSetHasChar(letters, letter);
}

Glyph Measure(FontFace& face, char32_t letter) {
    const FT_UInt index = FT_Get_Char_Index(face.handle, letter);
    // Unscaled metrics come in font units, free of pixel rounding. An advance of 1024 in a face
    // with 2048 units per em becomes 0.5 em.
    if (FT_Load_Glyph(face.handle, index, FT_LOAD_NO_SCALE) != 0) return {};
    const FT_Glyph_Metrics& metrics = face.handle->glyph->metrics;
    return {&face, index, float(metrics.horiAdvance) / face.handle->units_per_EM, metrics.width > 0};
}

}  // namespace

/// The installed fonts, the best match first.
struct Font::Candidates {
    ~Candidates() {
        if (fonts) FcFontSetDestroy(fonts);
    }

    std::span<FcPattern*> All() const {
        return fonts ? std::span(fonts->fonts, fonts->nfont) : std::span<FcPattern*>();
    }

    FcFontSet* fonts = nullptr;
};

Font& Font::Find(std::string_view family, bool bold) {
    // The transparent comparison looks up a string_view without building a string. A Font can be
    // neither copied nor moved, so try_emplace builds it inside the map, where its address stays
    // fixed.
    static std::map<std::string, Font, std::less<>> weights[2];
    auto& fonts = weights[bold];
    if (const auto found = fonts.find(family); found != fonts.end()) return found->second;
    return fonts.try_emplace(std::string(family), std::string(family), bold).first->second;
}

Font::Font(const std::string& family, bool bold) : candidates(std::make_unique<Candidates>()) {
    FcPattern* wanted = FcPatternCreate();
    FcPatternAddString(wanted, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(wanted, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    // Fontconfig needs both substitutions before it sorts: they apply the user's rules and fill in
    // what the pattern leaves open.
    FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultMatch;
    candidates->fonts = FcFontSort(nullptr, wanted, FcTrue, nullptr, &result);
    FcPatternDestroy(wanted);
    if (candidates->All().empty()) Log::Error("No font is installed: text in '{}' cannot be shown.", family);
}

// Defaulted here, where Candidates is complete, since the unique_ptr has to delete one.
Font::~Font() = default;

const Glyph& Font::GetGlyph(char32_t letter) {
    const auto [entry, isNew] = glyphs.try_emplace(letter);
    Glyph& glyph = entry->second;
    if (!isNew) return glyph;

    for (const FcPattern* pattern : candidates->All()) {
        FontFace* face = Covers(pattern, letter) ? OpenFace(pattern) : nullptr;
        if (face) return glyph = Measure(*face, letter);
    }
    // If no font has the question mark either, the inner call finds the entry that was just made
    // for it and returns a glyph without a face, which ends the recursion. The inner insertion may
    // rehash the table; that invalidates iterators, but not the reference held here.
    return glyph = GetGlyph(U'?');
}

float Font::Kerning(const Glyph& left, const Glyph& right) {
    // Glyph indices mean something only within their own face, so a pair from two fonts gets no
    // kerning.
    if (!left.face || left.face != right.face) return 0.0f;
    FT_Vector kerning = {};
    FT_Get_Kerning(left.face->handle, left.index, right.index, FT_KERNING_UNSCALED, &kerning);
    return float(kerning.x) / left.face->handle->units_per_EM;
}

GlyphImage Font::Rasterize(const Glyph& glyph) {
    // The glyph must have a face, as one with ink does.
    const FT_Face face = glyph.face->handle;
    // Without hinting the shape is not bent to the 48 pixel grid, so it suits other sizes too.
    // Embedded bitmaps are refused because the distance field is made from the outline.
    if (FT_Load_Glyph(face, glyph.index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return {};
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_SDF) != 0) return {};

    const FT_Bitmap& bitmap = face->glyph->bitmap;
    GlyphImage image = {int(bitmap.width), int(bitmap.rows)};
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = bitmap.buffer + y * bitmap.pitch;
        image.pixels.insert(image.pixels.end(), row, row + image.width);
    }
    constexpr float kEms = 1.0f / kPixelsPerEm;
    // FreeType gives the top edge above the baseline, while the quad starts at its bottom. A top
    // of 40 and a height of 52 give -12 pixels, or -0.25 em.
    image.quad = {float(face->glyph->bitmap_left) * kEms, float(face->glyph->bitmap_top - image.height) * kEms,
                  float(image.width) * kEms, float(image.height) * kEms};
    return image;
}

}  // namespace qh
