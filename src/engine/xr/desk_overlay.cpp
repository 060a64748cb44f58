/*
 * Draws the crosshair and the list of controls without shaders or geometry. The constructor paints
 * the list once, in memory, and uploads it to a texture behind a framebuffer; `Draw` then shrinks
 * it into the window with a blit, and makes the crosshair from scissored clears. `ListSize` sets
 * both the painted size and the rectangle in the window, so the two keep their ratio. The
 * constructor and `Draw` both need the OpenGL context to be current.
 */
#include "engine/xr/desk_overlay.h"

#include <epoxy/gl.h>

#include "engine/render/text/font.h"

namespace qh {
namespace {

// Pixels on screen. The list is painted larger and shrunk, which smooths its letters. It lies in two columns along
// the top of the view, above what stands at eye height: a board, a host, a bench.
constexpr int kOversampling = 2;
constexpr int kEm = 12;
constexpr int kLineHeight = 16;
constexpr int kMargin = 10;
constexpr int kKeyColumn = 152;
constexpr int kColumnWidth = 452;
constexpr int kColumns = 2;

// Rounds up, so that an odd entry gets a row: 21 controls make 11 rows, the second column ending
// one short.
int Rows() {
    return (int(DeskSimulator::Controls().size()) + kColumns - 1) / kColumns;
}

using Pixel = glm::u8vec4;
constexpr Vec3 kPaper{34, 26, 24};
constexpr Vec3 kKeyInk{240, 190, 110};
constexpr Vec3 kActionInk{232, 222, 204};

/// A picture with its lowest row first.
struct Sheet {
    explicit Sheet(glm::ivec2 size) : size(size), pixels(size_t(size.x * size.y), Pixel(kPaper, 255)) {}

    // `pen` is the left end of the baseline, in the sheet's enlarged pixels; glyph measures are
    // multiplied by the enlarged em, 24. A glyph without ink, such as a space, only moves the pen.
    // Each char is looked up as a character of its own, so the text has to be ASCII.
    void Write(std::string_view text, Vec2 pen, Font& font, Vec3 ink) {
        constexpr float kScale = kEm * kOversampling;
        for (char letter : text) {
            const Glyph& glyph = font.GetGlyph(char32_t(letter));
            if (glyph.hasInk) {
                const GlyphImage image = Font::Rasterize(glyph);
                Stamp(image, pen + image.quad.Min() * kScale, image.quad.Size() * kScale, ink);
            }
            pen.x += glyph.advance * kScale;
        }
    }

    void Stamp(const GlyphImage& image, Vec2 corner, Vec2 extent, Vec3 ink) {
        // Limits the loops to the sheet, so a letter that crosses an edge is cut off there.
        // Rounding the low corner up and the high one down keeps the samples inside the glyph's
        // image.
        const glm::ivec2 low = glm::max(glm::ivec2(glm::ceil(corner)), 0);
        const glm::ivec2 high = glm::min(glm::ivec2(corner + extent), size);
        for (int y = low.y; y < high.y; ++y) {
            for (int x = low.x; x < high.x; ++x) {
                const glm::ivec2 texel((Vec2(x, y) - corner) / extent * Vec2(image.width, image.height));
                // The image has its top row first and the sheet its lowest, hence the flipped row.
                const float field = image.pixels[size_t((image.height - 1 - texel.y) * image.width + texel.x)];
                Pixel& pixel = pixels[size_t(y * size.x + x)];
                // Blends with what is already there: 126, half way from 112 to 140, mixes ink and
                // background evenly.
                pixel = Pixel(Lerp(Vec3(pixel), ink, InverseLerp(112.0f, 140.0f, field)), 255);
            }
        }
    }

    glm::ivec2 size;
    std::vector<Pixel> pixels;
};

Sheet PaintList(glm::ivec2 size) {
    Sheet sheet(size * kOversampling);
    const std::span<const DeskSimulator::Control> controls = DeskSimulator::Controls();
    for (size_t i = 0; i < controls.size(); ++i) {
        // Entries fill the first column before the second. With 11 rows the sheet is 196 high
        // before enlarging, and entry 12 lands in column 1, row 1: left is 10 + 452 = 462,
        // baseline 196 - 10 - 12 - 16 = 158.
        const int left = kMargin + int(i) / Rows() * kColumnWidth;
        const int baseline = size.y - kMargin - kEm - int(i) % Rows() * kLineHeight;
        sheet.Write(controls[i].keys, Vec2(left, baseline) * float(kOversampling), Font::Find("sans-serif", true),
                    kKeyInk);
        sheet.Write(controls[i].action, Vec2(left + kKeyColumn, baseline) * float(kOversampling),
                    Font::Find("sans-serif", false), kActionInk);
    }
    return sheet;
}

void FillSquare(glm::ivec2 middle, int half, float grey) {
    const float color[] = {grey, grey, grey, 1.0f};
    glEnable(GL_SCISSOR_TEST);
    // The scissor box confines the clear to the square; without it the whole picture would be
    // wiped.
    glScissor(middle.x - half, middle.y - half, 2 * half, 2 * half);
    glClearBufferfv(GL_COLOR, 0, color);
    glDisable(GL_SCISSOR_TEST);
}

glm::ivec2 ListSize() {
    return {kColumns * kColumnWidth + kMargin, Rows() * kLineHeight + 2 * kMargin};
}

}  // namespace

std::pair<glm::ivec2, glm::ivec2> DeskOverlay::ListCorners(glm::ivec2 windowSize) {
    const int top = windowSize.y - kMargin;
    return {{kMargin, top - ListSize().y}, {kMargin + ListSize().x, top}};
}

DeskOverlay::DeskOverlay() : listSize(ListSize()) {
    const Sheet sheet = PaintList(listSize);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sheet.size.x, sheet.size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 sheet.pixels.data());
    // A blit reads from a framebuffer, so this is the name to keep; the texture stays attached to
    // it.
    glGenFramebuffers(1, &listFramebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, listFramebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
}

void DeskOverlay::Draw(const DeskSimulator& simulator, glm::ivec2 windowSize) const {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    if (simulator.HasMouse()) {
        // Black, 6 pixels wide, under white, 4 wide: the rim of one pixel keeps the crosshair
        // visible on light and dark alike.
        FillSquare(windowSize / 2, 3, 0.0f);
        FillSquare(windowSize / 2, 2, 1.0f);
    }
    if (!simulator.ShowsControls()) return;
    const glm::ivec2 painted = listSize * kOversampling;
    const auto [low, high] = ListCorners(windowSize);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, listFramebuffer);
    // The source is twice as large each way, so linear filtering blends neighbouring texels into
    // each window pixel.
    glBlitFramebuffer(0, 0, painted.x, painted.y, low.x, low.y, high.x, high.y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
}

}  // namespace qh
