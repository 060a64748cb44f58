#pragma once

#include "engine/net/net_pose.h"
#include "game/weapons/props/breakable.h"

namespace qh {

/// A breakable that stays: breaking knocks it and starts a flow, and by default it can be broken again at once.
/// The owner of its view streams its pose.
class Shootable : public Breakable, public NetObservable {
public:
    static void Describe(Type<Shootable>& type);

    /// Takes any hit, even after the round is over.
    bool OnDamaged(DamageParams& dmg) override;
    bool IsBreakableOrShootableType() const override { return !IsSpent(); }

    float impactForce = 40.0f;
    float syncDampening = 5.0f;  ///< a second
    Ref<ActionFlow> triggerActionFlow;
    bool resetHealthOnDamage = true;

protected:
    void OnCreate() override;
    void OnFrame() override;
    void OnStream(NetStream& stream) override { pose.Sync(stream, GetObject()); }
    virtual void OnTriggerActionList();

    void Knock(const DamageParams& dmg);

    Ref<RigidBody> rb;

private:
    StreamedPose pose;
};

}  // namespace qh
