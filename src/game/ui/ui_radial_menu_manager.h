#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

class UIRadialMenuManager : public Component {
public:
    /// Hides the menu that is open, when there is a manager to have opened one.
    static void HideMenus() {
        if (instance) Unbuilt();
    }
    /// While disabled, no gesture opens a menu.
    static void EnableMenus(bool /*enable*/) { Unbuilt(); }
    /// A line of text where the menus would open, until it is hidden.
    static void ShowIndicator(const std::string& /*text*/) { Unbuilt(); }
    static void HideIndicator() { Unbuilt(); }

private:
    void OnCreate() override { instance = this; }

    static inline Ref<UIRadialMenuManager> instance;
};

}  // namespace qh
