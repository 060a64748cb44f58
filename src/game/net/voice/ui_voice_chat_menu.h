#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

class UIVoiceChatMenu : public Component {
public:
    bool IsVisible() const {
        Unbuilt();
        return false;
    }
    void Show(bool /*show*/) { Unbuilt(); }
};

}  // namespace qh
