#pragma once

// Text is UTF-8. Case and white space are those of ASCII, whatever the locale.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qh {

std::string ToLower(std::string_view text);
/// Also raises the accented letters of Latin-1, since the result is for display.
std::string ToUpper(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
bool Contains(std::string_view text, std::string_view part);
bool ContainsIgnoreCase(std::string_view text, std::string_view part);

inline constexpr std::string_view kWhiteSpace = " \t\n\r\v\f";

/// Removes any of `characters` from both ends.
std::string Trim(std::string_view text, std::string_view characters = kWhiteSpace);
/// Cuts at each separator and keeps empty pieces, so there is always at least one.
std::vector<std::string> Split(std::string_view text, char separator);
std::string Join(std::span<const std::string> pieces, std::string_view separator);
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

/// Each byte that belongs to no valid sequence gives U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view characters);
bool IsValidUtf8(std::string_view text);
/// The number of characters, not of bytes.
int Utf8Length(std::string_view text);
/// At most the first `count` characters.
std::string Utf8Left(std::string_view text, int count);
/// The longest start of at most `bytes` bytes that splits no character.
std::string Utf8LeftBytes(std::string_view text, size_t bytes);

}  // namespace qh
