/*
 * Turns laid-out text into one textured quad for each letter with ink. The setters only mark what
 * has gone stale: a new text drops the layout, while a new colour or fade costs only the mesh.
 * Generate brings the layout up to date first, then builds the mesh again if the stored atlas
 * generation no longer matches.
 */
#include "engine/render/text/text_mesh.h"

#include "engine/render/text/glyph_atlas.h"
#include "engine/scene/types/type.h"

namespace qh {

void TextMesh::Describe(Type<TextMesh>& type) {
    QH_FIELDS(type.Base<Renderer>(), text, color, font, fontSize, width, lineSpacing, letterSpacing, alignment, anchor,
              overflow, bold, smallCaps, richText);
}

TextMesh::TextMesh() : GeneratedRenderer("Text/Plain") {}

void TextMesh::SetText(std::string_view value) {
    if (value == text) return;
    text = value;
    fades.clear();
    isLaidOut = false;
}

void TextMesh::SetColor(Color value) {
    if (value == color) return;
    color = value;
    builtGeneration = -1;
}

void TextMesh::SetLetterAlpha(int first, int end, float alpha) {
    first = std::max(first, 0);
    end = std::min(end, int(text.size()));
    if (first >= end) return;
    erase_if(fades, [&](const Fade& fade) { return fade.first >= first && fade.end <= end; });  // hidden by this one
    fades.push_back({first, end, alpha});
    builtGeneration = -1;
}

float TextMesh::LetterAlpha(int offset) const {
    // The newest range wins: after {0, 10, 0.5} and then {2, 4, 0}, offset 3 gives 0, but offset 4
    // gives 0.5.
    for (size_t i = fades.size(); i-- > 0;) {
        if (offset >= fades[i].first && offset < fades[i].end) return fades[i].alpha;
    }
    return 1.0f;
}

const TextLayout& TextMesh::Layout() {
    // The style is this object's own base and can change without a setter, so it is compared with
    // a copy.
    const TextStyle& style = *this;
    if (isLaidOut && style == laidOutStyle) return layout;
    layout.Set(text, style);
    laidOutStyle = style;
    isLaidOut = true;
    builtGeneration = -1;
    return layout;
}

void TextMesh::Generate(Mesh& mesh) {
    Layout();
    if (builtGeneration == GlyphAtlas::Generation()) return;
    // Should the atlas start afresh meanwhile, we come here again in the next frame.
    builtGeneration = GlyphAtlas::Generation();
    mesh.Clear();
    AddLetters(mesh);
    mesh.Changed();
}

void TextMesh::AddLetters(Mesh& mesh) const {
    for (const TextLayout::Letter& letter : layout.Letters()) {
        if (!letter.glyph || !letter.glyph->hasInk) continue;
        const GlyphAtlas::Cell cell = GlyphAtlas::Find(*letter.glyph);
        const Vec2 min = letter.pen + cell.quad.Min() * letter.em;
        const Vec2 max = letter.pen + cell.quad.Max() * letter.em;
        // Without a tag the alpha starts at 1, or color.a would count twice. A tag's alpha of 0.5
        // under a color.a of 0.5 gives 0.25 before fading.
        Color ink = letter.color.value_or(color.WithAlpha(1.0f));
        ink.a *= color.a * LetterAlpha(letter.offset);
        mesh.AddQuad({Vec3(min, 0.0f), Vec3(min.x, max.y, 0.0f), Vec3(max, 0.0f), Vec3(max.x, min.y, 0.0f)}, ink,
                     cell.uv);
    }
}

}  // namespace qh
