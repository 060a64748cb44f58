#pragma once

#include "engine/base/unbuilt.h"
#include "game/weapons/weapon.h"

namespace qh {

class StringHandle;

class Bow : public Weapon {
public:
    void StringHandledGrabbed(StringHandle&, Ref<AttachPoint>) { Unbuilt(); }
    void StringHandleReleased() { Unbuilt(); }
};

}  // namespace qh
