/*
 * Turns a string into placed letters in three steps, which Set runs in order. ReadLetters strips
 * the tags and gives each letter its glyph, size and colour. FillLine then cuts the letters into
 * lines and sets pens from each line's start, and Align moves them to suit the alignment and
 * anchor, shrinking the whole text if asked.
 */
#include "engine/render/text/text_layout.h"

#include <bit>

#include <algorithm>
#include "engine/base/text/text.h"
#include "engine/render/text/font.h"

namespace qh {
namespace {

constexpr float kEmPerFontSize = 0.1f;
constexpr float kSmallCapsScale = 0.8f;
constexpr float kCapitalHeight = 0.73f;  // ems
constexpr size_t kLongestTag = 24;
constexpr std::string_view kLessThanTag = "<lt>";

/// Takes the first letter off a text that is not empty; U+FFFD for a stray byte.
char32_t TakeLetter(std::string_view& text) {
    // The leading one bits of the first byte tell the length: none for ASCII, two for 0xC3, three
    // for 0xE2. The clamp also gives stray bytes a usable length.
    const size_t length = std::clamp(std::countl_one(uint8_t(text[0])), 1, 4);
    const std::string_view bytes = text.substr(0, length);
    const bool isValid = IsValidUtf8(bytes);
    // A bad sequence costs one byte only, so a good letter right after it is still read.
    text.remove_prefix(isValid ? bytes.size() : 1);
    if (!isValid) return U'\uFFFD';
    if (length == 1) return bytes[0];

    // The shift masks off the length bits. For C3 A9, 0xC3 & 0x1F is 3, and 3 << 6 | 0x29 is 0xE9,
    // an é.
    char32_t letter = bytes[0] & (0x7F >> length);
    for (const char byte : bytes.substr(1)) letter = letter << 6 | (byte & 0x3F);
    return letter;
}

bool IsLowerCase(char32_t letter) {
    // Holds only letters whose capital lies 32 places lower, as ReadLetters relies on that. The
    // division sign sits inside the range but has no capital.
    return (letter >= U'a' && letter <= U'z') || (letter >= U'à' && letter <= U'þ' && letter != U'÷');
}

std::optional<Color> TagColor(std::string_view name) {
    static constexpr std::pair<std::string_view, Color> kNamed[] = {
        {"red", kRed},     {"green", kGreen}, {"blue", kBlue}, {"yellow", kYellow}, {"orange", {1.0f, 0.5f, 0.0f}},
        {"white", kWhite}, {"black", kBlack}, {"grey", kGray}, {"cyan", kCyan}};
    for (const auto& [known, color] : kNamed) {
        if (name == known) return color;
    }
    return ParseColor(name);
}

/// The "<...>" with which the text starts, or nothing.
std::string_view LeadingTag(std::string_view text) {
    const size_t close = text.starts_with('<') ? text.substr(0, kLongestTag).find('>') : std::string_view::npos;
    return close == std::string_view::npos ? std::string_view() : text.substr(0, close + 1);
}

}  // namespace

std::string EscapeRichText(std::string_view text) {
    return ReplaceAll(text, "<", kLessThanTag);
}

void TextLayout::Set(std::string_view text, const TextStyle& style) {
    ReadLetters(text.substr(0, text.find('\0')), style);
    lines.clear();
    // FillLine takes at least one letter, so this loop ends even when the width is too small for
    // any.
    for (size_t first = 0; first < letters.size(); first = lines.back().end) lines.push_back(FillLine(first, style));
    Align(style);
}

void TextLayout::ReadLetters(std::string_view text, const TextStyle& style) {
    letters.clear();
    openColors.clear();
    openBolds = 0;
    for (std::string_view rest = text; !rest.empty();) {
        const std::string_view tag = style.richText ? LeadingTag(rest) : std::string_view();
        // A tag that is not understood fails here, and its characters are shown as text.
        if (ReadTag(tag)) {
            rest.remove_prefix(tag.size());
            continue;
        }

        Letter placed = {.offset = int(text.size() - rest.size()), .em = style.fontSize * kEmPerFontSize};
        char32_t letter = TakeLetter(rest);
        // TakeLetter has taken the "<" of "<lt>" as the letter to show; this drops the remaining
        // "lt>".
        if (tag == kLessThanTag) rest.remove_prefix(tag.size() - 1);
        if (letter == U'\t') letter = U' ';
        // Drops other control characters, so a carriage return before a line feed leaves a single
        // break.
        if (letter < U' ' && letter != U'\n') continue;
        if (style.smallCaps && IsLowerCase(letter)) {
            letter -= U'a' - U'A';
            placed.em *= kSmallCapsScale;
        }
        if (letter != U'\n') placed.glyph = &Font::Find(style.font, style.bold || openBolds > 0).GetGlyph(letter);
        if (!openColors.empty()) placed.color = openColors.back();
        placed.isSpace = letter == U' ';
        letters.push_back(placed);
    }
}

bool TextLayout::ReadTag(std::string_view tag) {
    constexpr std::string_view kColorTag = "<color=";
    if (tag == "<b>") {
        // Counted rather than flagged, so nested bold ends only with its last closing tag.
        ++openBolds;
    } else if (tag == "</b>") {
        openBolds = std::max(openBolds - 1, 0);
    } else if (tag == "</color>") {
        if (!openColors.empty()) openColors.pop_back();
    } else if (tag.starts_with(kColorTag)) {
        // For "<color=red>", 11 - 7 - 1 leaves the 3 letters of the name.
        const std::optional<Color> color = TagColor(tag.substr(kColorTag.size(), tag.size() - kColorTag.size() - 1));
        if (!color) return false;
        openColors.push_back(*color);
    } else {
        return false;
    }
    return true;
}

TextLayout::Line TextLayout::FillLine(size_t first, const TextStyle& style) {
    const float limit = style.width > 0.0f && style.overflow == TextOverflow::Wrap ? style.width : kInfinity;
    Line line = {first, first};
    std::optional<Line> upToLastSpace;
    float pen = 0.0f;
    for (; line.end < letters.size(); ++line.end) {
        Letter& letter = letters[line.end];
        // The break belongs to the line it ends, so the next line starts behind it.
        if (!letter.glyph) return {first, line.end + 1, line.width};
        if (line.end > first) {
            pen += (Font::Kerning(*letters[line.end - 1].glyph, *letter.glyph) + style.letterSpacing) * letter.em;
        }
        letter.pen.x = pen;
        pen += letter.glyph->advance * letter.em;

        if (letter.isSpace) {
            // Remembers a place to cut behind the space, with the width before it, so that
            // trailing spaces do not upset the alignment. With letters of 0.5, a space of 0.25 and
            // a limit of 1.5, "ab cd" overflows at "c" and returns "ab " with width 1.0.
            upToLastSpace = {first, line.end + 1, line.width};
        } else if (pen > limit && line.end > first) {
            // A word with no space before it is cut at the letter that does not fit. Pens already
            // set beyond the cut are set again by the next line.
            return upToLastSpace.value_or(line);
        } else {
            line.width = pen;
        }
    }
    return line;
}

void TextLayout::Align(const TextStyle& style) {
    const float em = style.fontSize * kEmPerFontSize;
    const float lineHeight = style.lineSpacing * em;
    size = {0.0f, lineHeight * float(lines.size())};
    for (const Line& line : lines) size.x = std::max(size.x, line.width);
    const bool shrinks = style.overflow == TextOverflow::Shrink && style.width > 0.0f && size.x > style.width;
    // One scale serves all lines: a longest line of 4 in a width of 2 halves letters, gaps and
    // line height alike.
    const float scale = shrinks ? style.width / size.x : 1.0f;

    // Capitals stand in the middle of their line.
    float baseline = size.y * 0.5f * float(style.anchor) - 0.5f * (lineHeight + kCapitalHeight * em);
    for (const Line& line : lines) {
        // The enumerators count as 0, 1 and 2 halves of the width, so their order matters: Left
        // starts at the origin, Right ends there. The anchor works likewise for the height.
        const float left = -line.width * 0.5f * float(style.alignment);
        for (size_t i = line.first; i < line.end; ++i) {
            letters[i].pen = Vec2(left + letters[i].pen.x, baseline) * scale;
            letters[i].em *= scale;
        }
        baseline -= lineHeight;
    }
    size *= scale;
}

}  // namespace qh
