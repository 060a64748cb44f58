#pragma once

#include "engine/base/unbuilt.h"
#include "game/hands/grabbable.h"

namespace qh {

class Weapon : public Grabbable {
public:
    Ref<Object> Muzzle() const { return AttachPoint::FindAttachPointTransform(GetObject(), AttachPointType::Muzzle); }
    bool CanReload() const {
        Unbuilt();
        return false;
    }
    bool NeedsReload(bool /*onlyIfEmpty*/) const {
        Unbuilt();
        return false;
    }
    void AutoReload(bool /*queued*/) { Unbuilt(); }
    void SoftEnable(bool /*enable*/) { Unbuilt(); }

    bool allowHolstering = true;
};

}  // namespace qh
