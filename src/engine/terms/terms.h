#pragma once

#include <string>
#include <string_view>
#include <vector>

/// Translated texts. content/terms/languages.json lists the languages, the first being the default, and every
/// file below content/terms/CODE/ is a map from key to text.
namespace qh::Terms {

struct Language {
    std::string code;  ///< "en", or with a region, "en-GB"
    std::string name;  ///< "English", or "English (Britain)"
};

const std::vector<Language>& Languages();
const Language& Current();

/// Both fall back on the language without its region. They give false, and change nothing, for an unknown one.
bool SetLanguageByName(std::string_view name);
bool SetLanguageByCode(std::string_view code);

/// Null when the current language has no such term.
const std::string* Find(std::string_view key);

}  // namespace qh::Terms
