#pragma once

#include "game/weapons/throwables/collidable.h"

namespace qh {

/// A bottle that breaks on a hard knock. Whichever client sees the knock tells all, and every client breaks its copy.
class ThrowableBottle : public Collidable {
public:
    enum class ThrowableMsg { Shatter };

    static void Describe(Type<ThrowableBottle>& type);

    void DetachFrom(Ref<AttachPoint> attachPoint) override;
    virtual void OnNetworkThrowableMsg(int msg, int viewId);

    float shatterImpulse = 4.0f;  ///< newton seconds of a contact, above which it breaks
    std::vector<ImpactDef> impactFX;

protected:
    void OnCollisionEnter(const Collision& collision) override;

private:
    void Shatter();
    void OnShatter();
};

}  // namespace qh
