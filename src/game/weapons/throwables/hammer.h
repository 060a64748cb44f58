#pragma once

#include "game/weapons/throwables/throwable.h"

namespace qh {

class ActionFlow;

/// A throwable that runs level scripts as it is picked up and let go, on every client.
class Hammer : public Throwable {
public:
    static void Describe(Type<Hammer>& type);

    void AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) override;
    void DetachFrom(Ref<AttachPoint> attachPoint) override;

    bool IsPickedUp() const { return pickedUp; }

    Ref<ActionFlow> pickedUpActions;  ///< either may be missing
    Ref<ActionFlow> droppedActions;

private:
    bool pickedUp = false;
};

}  // namespace qh
