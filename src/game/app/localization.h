#pragma once

#include "engine/scene/component.h"

namespace qh {

class Localization : public Component {
public:
    /// The term in the current language, or the key itself when there is none.
    static std::string GetLocalizedText(std::string_view keyText);
    static std::string GetLocalizedText(std::string_view keyText, bool& bFound);
    /// The same without a copy: valid until the language changes, or as long as `keyText` when it is given back.
    static std::string_view LocalizedView(std::string_view keyText);

    /// By name, such as "English".
    static bool SetLanguage(std::string_view language);
};

namespace LocalizedStrings {
inline std::string Localize(std::string_view str) {
    return Localization::GetLocalizedText(str);
}
}  // namespace LocalizedStrings

}  // namespace qh
