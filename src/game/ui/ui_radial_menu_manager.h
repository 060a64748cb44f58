#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

class UIRadialMenuManager : public Component {
public:
    static void HideMenus() { Unbuilt(); }
    /// While disabled, no gesture opens a menu.
    static void EnableMenus(bool /*enable*/) { Unbuilt(); }
    /// A line of text where the menus would open, until it is hidden.
    static void ShowIndicator(const std::string& /*text*/) { Unbuilt(); }
    static void HideIndicator() { Unbuilt(); }
};

}  // namespace qh
