#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

/// The gesture menu at the dominant hand; one a scene, the last one created counts.
class UIRadialMenuManager : public Component {
public:
    /// Hides the open menu; nothing in a scene without a menu.
    static void HideMenus() {
        if (menuManager) menuManager->HideCurrentMenu();
    }
    /// While disabled, no gesture opens a menu.
    static void EnableMenus(bool /*enable*/) { Unbuilt(); }
    /// A line of text where the menus would open, until it is hidden.
    static void ShowIndicator(const std::string& /*text*/) { Unbuilt(); }
    static void HideIndicator() { Unbuilt(); }

    void HideCurrentMenu() { Unbuilt(); }

private:
    void OnCreate() override { menuManager = this; }

    static inline Ref<UIRadialMenuManager> menuManager;
};

}  // namespace qh
