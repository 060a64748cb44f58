#pragma once

#include "game/core/lists/min_max_pair.h"
#include "game/weapons/props/shootable.h"

namespace qh {

class HingeJoint;
class Renderer;

/// Swaps itself for its pieces. It neither scores nor streams.
class ShootableProp : public Shootable {
public:
    static void Describe(Type<ShootableProp>& type);

    bool OnDamaged(DamageParams& dmg) override;

    Ref<Object> childParent;  ///< holds the pieces

private:
    void OnCreate() override;

    Ref<Renderer> parentRenderer;
    Ref<Collider> parentCollider;
};

/// Loses a hinge at the second hit and at the third, and starts its flow at the fourth.
class ShootableSign : public Shootable {
public:
    bool OnDamaged(DamageParams& dmg) override;
    void BreakClosestHinge(Vec3 hitPoint);

private:
    void OnCreate() override;
    void OnTriggerActionList() override;

    std::vector<Ref<HingeJoint>> hinges;
    int numHits = 0;
};

/// Is nudged once, some time after the level starts.
class ShootableSwinger : public Shootable {
public:
    static void Describe(Type<ShootableSwinger>& type);

    void ApplyImpulse();

    Vec3 impulseDir = kRight;
    MinMaxPair impactForceRange{0.8f, 1.2f};
    MinMaxPair delayRangeSecs{5.0f, 10.0f};

private:
    void OnCreate() override;
    void OnStart() override;
};

/// Hangs still until a number of hits, and then falls and starts its flow.
class ShootableBoard : public Shootable {
public:
    static void Describe(Type<ShootableBoard>& type);

    bool OnDamaged(DamageParams& dmg) override;

    int numHitsBeforeFalling = 1;

private:
    void OnCreate() override;
    void OnTriggerActionList() override;

    int numHits = 0;
};

/// Never breaks, and rings at each hit.
class ShootableBarrel : public Breakable {
public:
    static void Describe(Type<ShootableBarrel>& type);

    bool OnDamaged(DamageParams& dmg) override;
    bool IsBreakableOrShootableType() const override { return false; }
    void StartImpactFX(Vec3 hitPoint, Vec3 hitNormal, bool spawnScoreFX = true) override;

    SoundRef impactSound;
    int numImpactSounds = 2;  ///< that may ring at once

private:
    std::vector<int> sounds;  ///< emitters, oldest first
};

}  // namespace qh
