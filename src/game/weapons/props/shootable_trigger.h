#pragma once

#include "engine/audio/sound.h"
#include "game/flow/action_flow.h"
#include "game/hands/hand_controller.h"
#include "game/weapons/props/shootable_ui.h"

namespace qh {

class ItemHighlight;

/// Restarts a flow when it is shot or touched.
class ShootableTrigger : public ShootableControl {
public:
    /// For all of them, and across scenes.
    static inline bool EnableTriggers = true;

    static void Describe(Type<ShootableTrigger>& type);

    bool OnDamaged(DamageParams& dmg) override;
    void OnTriggerEnter(Collider&) override { RunActions(); }

    Ref<ActionFlow> triggerActions;

protected:
    void OnCreate() override;
    void RunActions();
};

/// A button, which lights up while a gripped menu gun points at it.
class ShootableHighlight : public ShootableTrigger {
public:
    static void Describe(Type<ShootableHighlight>& type);

    bool OnDamaged(DamageParams& dmg) override;
    void OnTriggerEnter(Collider&) override;
    void ActivateTrigger();

    Event<> OnTriggerActivated;

    HandSelect hand = HandSelect::Either;
    Ref<ItemHighlight> itemHighlight;
    bool autoDetectBulletImpacts = true;  ///< only shots count, and no touch
    SoundRef selectedSound;
    Ref<ActionFlow> highlightOnActions;
    Ref<ActionFlow> highlightOffActions;
    SoundRef highlightOnSound;
    SoundRef highlightOffSound;
    std::string highlightBump = "highlight_bump";

private:
    void OnCreate() override;
    void OnFrame() override;
    Ref<Hand> PointingHand() const;

    Ref<Collider> collider;
    bool highlighting = false;
};

}  // namespace qh
