/*
 * Looks up translated terms by key in the current language. A missing or empty term gives back the
 * key itself, so the player sees a key and never a blank.
 */
#include "game/app/localization.h"

#include "engine/terms/terms.h"

namespace qh {

std::string Localization::GetLocalizedText(std::string_view keyText) {
    bool found = false;
    return GetLocalizedText(keyText, found);
}

// An empty term counts as not found, so bFound can be false for a key that does exist.
std::string Localization::GetLocalizedText(std::string_view keyText, bool& bFound) {
    const std::string* text = Terms::Find(keyText);
    bFound = text && !text->empty();
    return bFound ? *text : std::string(keyText);
}

std::string_view Localization::LocalizedView(std::string_view keyText) {
    const std::string* text = Terms::Find(keyText);
    return text && !text->empty() ? std::string_view(*text) : keyText;
}

bool Localization::SetLanguage(std::string_view language) {
    if (!Terms::SetLanguageByName(language)) {
        Log::Error("[Localization] Language '{}' not supported!", language);
        return false;
    }
    Log::Info("[Localization] Setting language to: {}", language);
    return true;
}

}  // namespace qh
