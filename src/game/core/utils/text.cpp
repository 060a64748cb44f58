/*
 * Turns times into clock text and fits UTF-8 text into a given number of characters. One wrapper
 * returns a single string with newlines, the other a list of lines, and both start a new line at
 * the marker in kBreak. The functions share no state, so the order of calls does not matter.
 */
#include "engine/base/text/text.h"

#include "game/core/game_utils.h"

namespace qh {
namespace {

constexpr std::string_view kBreak = "<break>";

}  // namespace

std::string GameUtils::FormatTime(float secs) {
    const int hundredths = ToInt(secs * 100.0f);
    // Less than one second below zero still shows as 00:00, and the top is 99:59. For 75.5
    // seconds, hundredths is 7550: 1 minute, and 1550 / 100 = 15 seconds.
    if (hundredths > 599999 || hundredths <= -100) return "--:--";
    return fmt::format("{:02}:{:02}", hundredths / 6000, hundredths % 6000 / 100);
}

std::string GameUtils::SecondsToHoursMinsSecs(int seconds) {
    const auto field = [](int value) { return fmt::format("{}{:02}", value < 0 ? "-" : "", std::abs(value)); };
    return fmt::format("{}:{}:{}", field(seconds / 3600), field(seconds / 60 % 60), field(seconds % 60));
}

// An empty source leaves dest as it was and returns 0, so go by the result, not by dest.
int GameUtils::CopyStringBuilderToString(std::string_view source, std::string& dest, int capacity) {
    const int length = Utf8Length(source);
    if (length > capacity) {
        dest = Utf8Left(source, capacity);
    } else if (length > 0) {
        dest.assign(source);
    }
    return std::min(length, capacity);
}

std::string GameUtils::WordWrapText(std::string_view text, int lineLength) {
    // Two spaces after a full stop are meant; other runs are not.
    std::string spaced = ReplaceAll(text, ".  ", ".__");
    spaced = ReplaceAll(ReplaceAll(spaced, "\n", " "), "  ", " ");
    std::u32string wrapped = DecodeUtf8(ReplaceAll(spaced, ".__", ".  "));

    // A step of zero would keep the loop below from moving on.
    const auto step = static_cast<size_t>(std::max(lineLength, 1));
    size_t firstFree = 0;  // a space before this has its break already
    for (size_t at = step; at < wrapped.size(); at += step) {
        const size_t space = wrapped.rfind(U' ', at);
        if (space == std::u32string::npos || space < firstFree) continue;
        // The newline goes in before the space, which then opens the new line. With a length of 5,
        // "aaa bbb ccc" breaks at index 3, firstFree becomes 5, and the next search starts back
        // from 3 + 5 = 8.
        wrapped.insert(space, 1, U'\n');
        at = space;
        firstFree = space + 2;
    }
    return ReplaceAll(EncodeUtf8(wrapped), kBreak, "\n");
}

std::vector<std::string> GameUtils::WordWrapReaderText(std::string_view text, int lineLength) {
    std::vector<std::string> lines;
    std::string line;
    for (const std::string& word : Split(ReplaceAll(text, "\n", " "), ' ')) {
        if (EqualsIgnoreCase(word, kBreak)) {
            if (!line.empty()) lines.push_back(std::exchange(line, {}));
            lines.emplace_back();
            continue;
        }
        // The line's trailing space counts: with a limit of 10, "hello " and "world" make 11, so
        // "world" starts a new line.
        if (Utf8Length(line) + Utf8Length(word) > lineLength) lines.push_back(std::exchange(line, {}));
        line += word + ' ';
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string GameUtils::ConvertToSpecialLowercase(std::string_view text) {
    constexpr char32_t kSmallDigitOffset = 194;
    // Decoded first, because a shifted digit ('0' goes from 48 to 242) needs two bytes in UTF-8.
    std::u32string characters = DecodeUtf8(ToLower(text));
    for (char32_t& character : characters) {
        if (character >= U'0' && character <= U'9') character += kSmallDigitOffset;
    }
    return EncodeUtf8(characters);
}

std::string StringHelper::TruncatedString(std::string_view source, int maxLen) {
    if (Utf8Length(source) <= maxLen) return std::string(source);
    // The dots count towards maxLen: 8 leaves five characters and three dots.
    return maxLen < 4 ? Utf8Left(source, maxLen) : Utf8Left(source, maxLen - 3) + "...";
}

}  // namespace qh
