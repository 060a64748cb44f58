#pragma once

#include "game/hands/handles/immobile_grabbable.h"

namespace qh {

class Bow;

/// Where the second hand takes a bow's string.
class StringHandle : public GrabbableHandle {
public:
    void Init(Bow& owningBow);
    void ReleaseFromHand();

    void AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) override;
    void DetachFrom(Ref<AttachPoint> attachPoint) override;

private:
    void OnCreate() override;

    Ref<Bow> bow;
};

}  // namespace qh
