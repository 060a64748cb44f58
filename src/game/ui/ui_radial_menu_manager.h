#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

class UIRadialMenuManager : public Component {
public:
    static void HideMenus() { Unbuilt(); }
};

}  // namespace qh
