/*
 * Looks up translated texts in the current language and switches between languages. The list of
 * languages is read at first use, and each language's table when Find first needs it. Both then
 * stay in memory, so switching back reads no files.
 */
#include "engine/terms/terms.h"

#include "engine/base/text/text.h"
#include "engine/scene/loading/content.h"

namespace qh::Terms {
namespace {

using Table = std::map<std::string, std::string, std::less<>>;

// An index into Languages(), so the first one listed applies until another is selected.
size_t current = 0;
std::map<std::string, Table> tables;

std::vector<Language> ReadLanguages() {
    const Reader list = Content::Open("terms/languages.json");
    std::vector<Language> languages;
    for (const Reader& member : list.Members()) languages.push_back({member.Key(), member.Text()});
    // Current() indexes the list without a check, so it must not be empty.
    if (languages.empty()) list.Fail("there must be a language");
    return languages;
}

const Table& TableOf(const std::string& code) {
    // Inserts an empty table for a new code and finds the old one otherwise. Map entries do not
    // move, so references to them survive later insertions.
    const auto [entry, isNew] = tables.try_emplace(code);
    if (!isNew) return entry->second;
    for (const std::string& file : Content::List("terms/" + code, ".json")) {
        Content::Open(fmt::format("terms/{}/{}.json", code, file)).Into(entry->second);
    }
    return entry->second;
}

bool Select(std::string Language::* field, std::string_view wanted, std::string_view regionMark) {
    // The full text is tried on every language before the shortened one: "en-GB" first, then "en".
    // Without a region mark both candidates are the same.
    for (const std::string_view candidate : {wanted, wanted.substr(0, wanted.find(regionMark))}) {
        for (size_t i = 0; i < Languages().size(); ++i) {
            if (!EqualsIgnoreCase(Languages()[i].*field, candidate)) continue;
            current = i;
            return true;
        }
    }
    return false;
}

}  // namespace

const std::vector<Language>& Languages() {
    static const std::vector<Language> languages = ReadLanguages();
    return languages;
}

const Language& Current() {
    return Languages()[current];
}

bool SetLanguageByName(std::string_view name) {
    return Select(&Language::name, name, " (");
}

bool SetLanguageByCode(std::string_view code) {
    return Select(&Language::code, code, "-");
}

// Points into the stored table, so a later change of language leaves it valid. The table's
// transparent comparison finds the key without building a string.
const std::string* Find(std::string_view key) {
    const Table& table = TableOf(Current().code);
    const auto found = table.find(key);
    return found == table.end() ? nullptr : &found->second;
}

}  // namespace qh::Terms
