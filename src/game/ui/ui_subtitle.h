/*
 * Declares the calls to show and hide a subtitle; both lead to Unbuilt.
 */
#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

class UISubtitle : public Component {
public:
    void ShowSubtitle(std::string_view /*term*/, float /*autoHideTime*/) { Unbuilt(); }
    void HideSubtitle() { Unbuilt(); }
};

}  // namespace qh
