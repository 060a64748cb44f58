#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math/color.h"

namespace qh {

struct Glyph;

/// Where the object's origin lies in each line, and in the whole text.
enum class TextAlignment { Left, Center, Right };
enum class TextAnchor { Top, Middle, Bottom };

/// What becomes of a line that is too long for the width.
enum class TextOverflow { Wrap, Shrink };

struct TextStyle {
    friend bool operator==(const TextStyle&, const TextStyle&) = default;

    std::string font = "DejaVu Serif";
    float fontSize = 1.0f;       ///< Tenths of a metre to the em.
    float width = 0.0f;          ///< Metres; 0 is unlimited.
    float lineSpacing = 1.2f;    ///< Ems.
    float letterSpacing = 0.0f;  ///< Ems.
    TextAlignment alignment = TextAlignment::Center;
    TextAnchor anchor = TextAnchor::Middle;
    TextOverflow overflow = TextOverflow::Wrap;
    bool bold = false;
    bool smallCaps = false;
    bool richText = true;  ///< Whether <b>, <color> and <lt> are tags.
};

/// Makes a player's text safe to put among tags.
std::string EscapeRichText(std::string_view text);

/// Places the letters of a text in the xy plane, in metres. It keeps its memory from one text to the next.
class TextLayout {
public:
    struct Letter {
        const Glyph* glyph = nullptr;  ///< Null for a line break.
        int offset = 0;                ///< Of its first byte in the text.
        Vec2 pen;                      ///< On the baseline.
        float em = 0.0f;
        std::optional<Color> color;  ///< From a tag.
        bool isSpace = false;
    };

    /// The text ends at its first NUL.
    void Set(std::string_view text, const TextStyle& style);

    const std::vector<Letter>& Letters() const { return letters; }
    int LineCount() const { return int(lines.size()); }
    Vec2 Size() const { return size; }

private:
    struct Line {
        size_t first = 0;
        size_t end = 0;
        float width = 0.0f;
    };

    void ReadLetters(std::string_view text, const TextStyle& style);
    bool ReadTag(std::string_view tag);
    Line FillLine(size_t first, const TextStyle& style);
    void Align(const TextStyle& style);

    std::vector<Letter> letters;
    std::vector<Line> lines;
    std::vector<Color> openColors;
    int openBolds = 0;
    Vec2 size;
};

}  // namespace qh
