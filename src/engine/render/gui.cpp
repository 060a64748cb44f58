/*
 * Collects the labels and buttons of one frame in a list and turns them into two meshes, one of
 * boxes and one of letters. Label and Button only append to the list, and a button answers
 * immediately from the cursor and the mouse. Draw later converts window pixels to picture units
 * and draws the boxes, then the letters over them. NextFrame has to run before the first control
 * of a frame, or the previous ones would still be listed.
 */
#include "engine/render/gui.h"

#include <string>
#include <vector>

#include "engine/render/assets/material.h"
#include "engine/render/assets/shader.h"
#include "engine/render/graphics.h"
#include "engine/render/text/glyph_atlas.h"
#include "engine/render/text/text_layout.h"
#include "engine/window/keys.h"

namespace qh::Gui {
namespace {

constexpr float kEm = 14.0f;      // pixels
constexpr float kPadding = 6.0f;  // pixels, between a label's left edge and its text
constexpr Color kPaper(0.08f, 0.06f, 0.05f, 0.7f);
constexpr Color kFace(0.3f, 0.24f, 0.2f, 0.9f);
constexpr Color kHoveredFace(0.45f, 0.36f, 0.28f, 0.95f);
constexpr Color kInk(0.94f, 0.9f, 0.82f, 1.0f);

struct Control {
    Rect area;
    std::string text;
    bool isButton = false;
    bool hovered = false;
};

std::vector<Control> controls;

// The cursor's y counts up from the bottom, while control areas count down from the top: in a
// window 600 high, y = 550 becomes 50.
Vec2 CursorFromTopLeft() {
    const Vec2 cursor = Cursor::Position();
    return {cursor.x, Cursor::WindowSize().y - cursor.y};
}

/// A control's area in the picture's own units, from (0, 0) at its lower left to (1, 1).
struct Placer {
    // In a window of 800 by 600, pixel (200, 150) becomes (0.25, 0.75). Draw keeps the size at 1
    // or more, so a window without area causes no division by zero.
    Vec3 At(Vec2 pixel) const { return {pixel.x / size.x, 1.0f - pixel.y / size.y, 0.0f}; }
    Vec2 size;
};

void AddBox(Mesh& mesh, const Placer& placer, Rect area, Color color) {
    const Vec2 low = area.Min(), high = area.Max();
    // Corners run from the lower left by way of the upper left, as they do for letters. Since y
    // points down here, the lower edge is high.y.
    mesh.AddQuad({placer.At({low.x, high.y}), placer.At(low), placer.At({high.x, low.y}), placer.At(high)}, color);
}

void AddText(Mesh& mesh, TextLayout& layout, const Placer& placer, const Control& control) {
    // Pens and ems are added to window pixels below, so the layout has to work in pixels; it gets
    // size 140 for an em of 14.
    TextStyle style{.font = "sans-serif", .fontSize = kEm / 0.1f, .anchor = TextAnchor::Middle, .richText = false};
    style.alignment = control.isButton ? TextAlignment::Center : TextAlignment::Left;
    layout.Set(control.text, style);
    const Vec2 origin =
        control.isButton ? control.area.Center() : Vec2(control.area.x + kPadding, control.area.Center().y);
    for (const TextLayout::Letter& letter : layout.Letters()) {
        // Blanks have no ink and need neither a cell in the atlas nor a quad.
        if (!letter.glyph || !letter.glyph->hasInk) continue;
        const GlyphAtlas::Cell cell = GlyphAtlas::Find(*letter.glyph);
        // The layout's y runs up, the window's down.
        const Vec2 low = letter.pen + cell.quad.Min() * letter.em, high = letter.pen + cell.quad.Max() * letter.em;
        const auto at = [&](float x, float y) { return placer.At(origin + Vec2(x, -y)); };
        mesh.AddQuad({at(low.x, low.y), at(low.x, high.y), at(high.x, high.y), at(high.x, low.y)}, kInk, cell.uv);
    }
}

}  // namespace

void Label(Rect area, std::string_view text) {
    controls.push_back({area, std::string(text)});
}

bool Button(Rect area, std::string_view text) {
    // Tested against the area passed in this very call, so the answer does not wait for Draw. The
    // result is also stored, to choose the face colour.
    const bool hovered = area.Contains(CursorFromTopLeft());
    controls.push_back({area, std::string(text), true, hovered});
    return hovered && Keys::WentDown(KeyCode::MouseLeft);
}

void NextFrame() {
    controls.clear();
}

int ControlCount() {
    return int(controls.size());
}

void Draw(RenderTexture& target) {
    if (controls.empty()) return;
    static const auto boxMaterial = std::make_shared<Material>(Shader::Find("Overlay"));
    static const auto textMaterial = std::make_shared<Material>(Shader::Find("Text/Overlay"));
    Mesh boxes, letters;
    static TextLayout layout;
    // The window's pixels, so that a control covers on the picture what the cursor finds it under.
    const Placer placer{glm::max(Cursor::WindowSize(), Vec2(1.0f))};
    for (const Control& control : controls) {
        AddBox(boxes, placer, control.area, !control.isButton ? kPaper : control.hovered ? kHoveredFace : kFace);
        AddText(letters, layout, placer, control);
    }
    boxes.Changed();
    letters.Changed();
    // All boxes go before all letters, so two draws are enough for any number of controls. Where
    // controls overlap, a later box covers an earlier box but not its text.
    Graphics::DrawOver(target, boxes, *boxMaterial);
    if (!letters.indices.empty()) Graphics::DrawOver(target, letters, *textMaterial);
}

}  // namespace qh::Gui
