#pragma once

#include <memory>
#include <string>

#include "game/weapons/weapon.h"

namespace qh {

class ActionFlow;
class Hand;
class Material;

/// The local player's pointer gun of menus and the hub. It never travels to other clients and cannot be dropped or
/// holstered; gripping it makes it appear with its laser pointer, relaxing the grip dissolves it again.
class MenuGun : public Weapon {
public:
    static void Describe(Type<MenuGun>& type);

    bool IsGripping() const { return gripState == GripState::FirmGrip; }
    /// Invisible, with an open hand, until first gripped.
    void StartDissolved();
    /// 0 is solid, 1 gone.
    void SetDissolve(float dissolveAmt);
    void ShowLaserPointer(bool show);

    /// Never: its shots harm nobody, and they are how the hub's buttons are pressed where every other gun only clicks.
    bool ShouldDryFire() const override { return false; }
    bool IsGrabbable() const override;
    bool RequestOwnership() override { return false; }
    void AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) override;
    void DetachFrom(Ref<AttachPoint> attachPoint) override;
    void EnableSync(bool /*enable*/) override {}

    Ref<ActionFlow> oneTimePickupActions;
    SoundRef pickupGunSound;
    std::string pickupHaptics = "menugun_pickup";
    Ref<Object> dissolveFxPrefab;
    std::shared_ptr<Material> gunMaterial, webMaterial;
    float dissolveTime = 0.25f;
    Ref<Object> laserPointer;

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnLateFrame() override;
    void OnStart() override;
    void OnFrame() override;

    void SendNetworkAttach(bool, Ref<AttachPoint>, bool = false, bool = false) override {}
    void SubscribeToEvents(bool subscribe) override { subscribedToEvents = subscribe; }
    void SetupReloadGestures(Ref<AttachPoint>) override {}
    /// As the base's, for a gun that no view owns.
    void UpdateChamber() override;
    void FireBullet() override;
    void FirmGrip() override;
    void LooseGrip() override;
    void FinishReload() override;

private:
    void OnPreSceneLoad();
    void TweenDissolve(float to);

    std::shared_ptr<Material> gunDissolveMaterial, webDissolveMaterial;
    bool checkForHandSwap = true;
    Ref<Hand> rightHand, leftHand;
    bool checkedPickupActions = false;
    bool firstGrab = true;
    bool disabledForLevelLoad = false;
    float dissolve = 0.0f;  ///< as last written
};

}  // namespace qh
