#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

class ScreenFader : public Component {
public:
    enum class Fade { In, Out };

    static void StartFade(Fade, Color, float /*timeSecs*/, float /*delaySecs*/, bool /*updateVolume*/) { Unbuilt(); }

    static inline bool disableFadeIn = false;
};

}  // namespace qh
