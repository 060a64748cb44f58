#pragma once

#include "engine/scene/component.h"

namespace qh {

class ScreenFlash : public Component {
public:
    static inline bool vignetteEnabled = false;
    static inline float vignetteStrengthScale = 0.0f;
};

}  // namespace qh
