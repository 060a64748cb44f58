#pragma once

#include "engine/animation/clip_player.h"
#include "game/weapons/props/shootable.h"

namespace qh {

/// A target that a script raises, once or over and over, and that any hit lowers.
class ShootablePopup : public Shootable {
public:
    static void Describe(Type<ShootablePopup>& type);

    bool OnDamaged(DamageParams& dmg) override;
    /// Every other call undoes the one before.
    void OnTriggerPopup();
    void CancelPopup();
    void SendShowPopup(bool show);
    bool IsRaised() const { return visible; }

    bool startHidden = true;
    bool enablePopupInterval = false;
    float popupIntervalSecs = 4.0f;
    float popupIntervalOffsetSecs = 0.0f;
    std::shared_ptr<AnimationClip> popupAnim;  ///< the clip player must have both
    std::shared_ptr<AnimationClip> popdownAnim;
    SoundRef popupSound;
    SoundRef popdownSound;

private:
    void OnCreate() override;
    void Toggle() { SendShowPopup(!visible); }

    Ref<ClipPlayer> animator;
    bool visible = true;
    bool triggered = false;
};

}  // namespace qh
