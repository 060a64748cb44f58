/*
 * Searches, cuts and joins text, changes its case, and converts it to and from UTF-8.
 * TakeCharacter is the one reader of UTF-8: decoding, validating, counting and cutting all step
 * through it, so they agree on where a character ends and treat a byte that starts no valid
 * sequence as one character. Case-insensitive comparison and ToLower change ASCII letters only,
 * while ToUpper decodes the text and covers some accented letters too.
 */
#include "engine/base/text/text.h"

#include <algorithm>
#include <bit>
#include <optional>

namespace qh {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The range left out holds the UTF-16 surrogates, which are no characters by themselves.
bool IsCharacter(char32_t code) {
    return code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

int EncodedSize(char32_t code) {
    return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
}

/// Takes one character off the front of a text that is not empty, or one byte if no valid sequence starts there.
std::optional<char32_t> TakeCharacter(std::string_view& text) {
    const auto lead = static_cast<unsigned char>(text.front());
    // Taken off before any check, so that even a failure moves on by one byte and the callers'
    // loops end.
    text.remove_prefix(1);
    if (lead < 0x80) return lead;
    const int size = std::countl_one(lead);
    // The leading one bits give the length of the sequence. A single one marks a continuation
    // byte, which cannot come first.
    if (size < 2 || size > 4 || std::ssize(text) < size - 1) return std::nullopt;
    // Keeps the payload bits of the lead byte. For the bytes C3 A9 the size is 2 and the mask 1F,
    // leaving 3; the next byte adds 29, and 3 << 6 | 29 is E9, all in hexadecimal.
    char32_t code = lead & (0x7F >> size);
    for (const char next : text.substr(0, size - 1)) {
        if ((next & 0xC0) != 0x80) return std::nullopt;
        code = code << 6 | (next & 0x3F);
    }
    // The size check refuses overlong forms: C0 80 decodes to 0, which needs one byte, not two.
    if (!IsCharacter(code) || EncodedSize(code) != size) return std::nullopt;
    // Only a valid sequence is taken whole; after a bad one the following bytes are read afresh.
    text.remove_prefix(size - 1);
    return code;
}

std::string_view SkipCharacters(std::string_view text, int count) {
    for (; count > 0 && !text.empty(); --count) TakeCharacter(text);
    return text;
}

}  // namespace

std::string ToLower(std::string_view text) {
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(), Lower);
    return lower;
}

std::string ToUpper(std::string_view text) {
    std::u32string characters = DecodeUtf8(text);
    for (char32_t& c : characters) {
        // These accented letters also lie 32 above their capitals. The division sign sits among
        // them and would turn into a multiplication sign.
        if ((c >= U'a' && c <= U'z') || (c >= U'à' && c <= U'þ' && c != U'÷')) c -= U'a' - U'A';
    }
    return EncodeUtf8(characters);
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, {}, Lower, Lower);
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool ContainsIgnoreCase(std::string_view text, std::string_view part) {
    // Searching for an empty part yields an empty range, which would look like no match.
    return part.empty() || !std::ranges::search(text, part, {}, Lower, Lower).empty();
}

std::string Trim(std::string_view text, std::string_view characters) {
    const size_t first = text.find_first_not_of(characters);
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(characters) - first + 1));
}

std::vector<std::string> Split(std::string_view text, char separator) {
    // Starts with one piece, so empty text gives one empty piece, and "a,,b" split at commas gives
    // three.
    std::vector<std::string> pieces(1);
    for (const char c : text) {
        if (c == separator) {
            pieces.emplace_back();
        } else {
            pieces.back() += c;
        }
    }
    return pieces;
}

std::string Join(std::span<const std::string> pieces, std::string_view separator) {
    std::string text;
    for (const std::string& piece : pieces) {
        // Compares addresses, not contents, so a later piece equal to the first still gets its
        // separator.
        if (&piece != &pieces.front()) text += separator;
        text += piece;
    }
    return text;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    // An empty pattern would match at the front forever.
    if (from.empty()) return std::string(text);
    std::string result;
    for (size_t at = text.find(from); at != std::string_view::npos; at = text.find(from)) {
        result.append(text.substr(0, at)).append(to);
        // Goes on behind the match, so the replacement is not searched itself and "a" can become
        // "aa".
        text.remove_prefix(at + from.size());
    }
    return result.append(text);
}

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string characters;
    while (!text.empty()) characters += TakeCharacter(text).value_or(kReplacement);
    return characters;
}

std::string EncodeUtf8(std::u32string_view characters) {
    std::string text;
    for (char32_t code : characters) {
        if (!IsCharacter(code)) code = kReplacement;
        const int size = EncodedSize(code);
        // The low byte of the shifted FF00 holds the length marker: for E9 the size is 2, the
        // marker C0 and the top bits 3, which gives C3. The loop then adds A9.
        text += static_cast<char>(size == 1 ? code : 0xFF00 >> size | code >> 6 * (size - 1));
        for (int i = size - 2; i >= 0; --i) text += static_cast<char>(0x80 | (code >> 6 * i & 0x3F));
    }
    return text;
}

bool IsValidUtf8(std::string_view text) {
    while (!text.empty()) {
        if (!TakeCharacter(text)) return false;
    }
    return true;
}

int Utf8Length(std::string_view text) {
    int length = 0;
    for (; !text.empty(); ++length) TakeCharacter(text);
    return length;
}

std::string Utf8Left(std::string_view text, int count) {
    return std::string(text.substr(0, text.size() - SkipCharacters(text, count).size()));
}

std::string Utf8LeftBytes(std::string_view text, size_t bytes) {
    std::string_view rest = text;
    size_t kept = 0;
    while (!rest.empty()) {
        TakeCharacter(rest);
        // Stops before the character that would pass the limit: two bytes of "aé" keep only "a",
        // as the second letter ends at byte three.
        if (text.size() - rest.size() > bytes) break;
        kept = text.size() - rest.size();
    }
    return std::string(text.substr(0, kept));
}

}  // namespace qh
