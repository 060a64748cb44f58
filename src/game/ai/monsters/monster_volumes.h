#pragma once

#include "engine/scene/component.h"

namespace qh {

class ActionFlow;
class CapsuleCollider;
class Collider;
class MonsterBase;

/// The trigger volumes that a level lays across the monsters' routes. Each puts itself on the monsters' trigger layer
/// and acts on every client on which the contact happens.
class MonsterVolume : public Component {
protected:
    void OnEnable() override;
    /// The monster whose collider this is, when the collider is a body capsule.
    static Ref<MonsterBase> MonsterBody(Collider& other);
};

/// Removes a monster whose body reaches it: no kill, no death.
class MonsterKillTrigger : public MonsterVolume {
public:
    static void Describe(Type<MonsterKillTrigger>& type);

protected:
    void OnTriggerEnter(Collider& other) override;
};

/// Switches stumbling on or off for the monsters that pass.
class MonsterHintTrigger : public MonsterVolume {
public:
    static void Describe(Type<MonsterHintTrigger>& type);

    bool enableStumbling = false;

protected:
    void OnTriggerEnter(Collider& other) override;
};

/// Runs a level flow when a monster's body part tagged "Body" enters.
class MonsterActionTrigger : public MonsterVolume {
public:
    static void Describe(Type<MonsterActionTrigger>& type);

    Ref<ActionFlow> actionsToTrigger;

protected:
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace qh
