/*
 * Holds the flag for a pointer's beam, which starts out enabled.
 */
#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

class LaserPointer : public Component {
public:
    void SetLayer(bool /*forUI*/) { Unbuilt(); }

    bool enableBeam = true;
};

}  // namespace qh
