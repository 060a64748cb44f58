#pragma once

#include <string>
#include <string_view>

namespace qh {

/// Text put together piece by piece in storage that is sized once. The limit counts characters, not bytes, and the
/// storage holds that many of any kind, so the builder never grows: an append that would pass the limit adds
/// nothing and gives false.
class TextBuilder {
public:
    static constexpr int kMaxBytesPerCharacter = 4;

    explicit TextBuilder(int maxCharacters = 0);

    bool Append(std::string_view text);
    bool Append(char letter) { return Append(std::string_view(&letter, 1)); }
    bool Append(int value);
    void Clear();

    std::string_view View() const { return std::string_view(storage.data(), usedBytes); }
    /// In bytes.
    int Length() const { return usedBytes; }
    int Characters() const { return usedCharacters; }
    int MaxCharacters() const { return maxCharacters; }
    /// The most bytes that it can ever hold.
    int MaxBytes() const { return maxCharacters * kMaxBytesPerCharacter; }

private:
    std::string storage;
    int maxCharacters = 0;
    int usedBytes = 0;
    int usedCharacters = 0;
};

}  // namespace qh
