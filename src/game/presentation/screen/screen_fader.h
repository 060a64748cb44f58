#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

enum class Fade { In, Out };
enum class FadeOverlay { Main, VirtualFence, FenceTrigger, GlobalPause, MaxOverlays };

class ScreenFader : public Component {
public:
    static void SetOverride(FadeOverlay, float /*alpha*/) { Unbuilt(); }
    static void StartFade(Fade, Color, float /*timeSecs*/, float /*delaySecs*/, bool /*updateVolume*/) { Unbuilt(); }

    static inline bool disableFadeIn = false;
};

}  // namespace qh
