#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

class OrientationRemoteIK : public Component {
public:
    enum class Preset { WEAPON, SPECTATOR };

    Preset preset = Preset::WEAPON;

private:
    void OnEnable() override { Unbuilt(); }
};

}  // namespace qh
