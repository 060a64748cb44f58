#pragma once

#include "game/weapons/ground_impact_sound.h"
#include "game/weapons/weapon.h"

namespace qh {

class Hand;
class Magazine;
class MeshRenderer;
class Scope;
class SupportHandle;
class WeaponAddon;

/// What a rifle tells every client about its add-ons. The values travel.
enum class RifleMsg { AttachAddon, DropAddon };

/// The two-handed gun that takes a magazine and a scope. On the holder's client it is shouldered and brought up to
/// the eye in every late frame, from the head and both hands; the other hand may hold its fore-end.
class Rifle : public Weapon, public GroundImpactSound {
public:
    static void Describe(Type<Rifle>& type);

    void AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) override;
    void DetachFrom(Ref<AttachPoint> attachPoint) override;
    bool CanReload() const override { return reloadable && Weapon::CanReload(); }

    /// To every client, this one too; only from the owner.
    void SendRifleMessage(RifleMsg msg, Ref<WeaponAddon> addon);
    void AttachAddon(Ref<WeaponAddon> addon);
    void DropAddon(Ref<WeaponAddon> addon);

    Ref<Object> currentViewPoint() const { return currentScope ? viewPointScope : viewPoint; }
    bool supportHandGripped() const;
    Ref<Magazine> CurrentMagazine() const { return currentMagazine; }
    Ref<Scope> CurrentScope() const { return currentScope; }
    Ref<Hand> OtherHand() const { return otherHand; }
    float SupportWeight() const { return secHandWeight; }
    float ShoulderWeight() const { return shoulderWeight; }

    Ref<Object> magazinePrefab;
    bool semiAutoMode = true;  ///< off, a shot leaves it unable to fire until a round is chambered
    bool reloadable = false;   ///< whether the reload gestures work it
    Ref<Object> viewPoint, viewPointScope;
    Ref<Object> shoulderPoint;  ///< of the stock, laid on the shoulder
    Ref<Object> leftHandTargetPrimary, rightHandTargetPrimary;
    Ref<SupportHandle> supportHandleLeft, supportHandleRight;
    float neckHeight = 0.1f;     ///< metres from the eye down to the shoulder
    float shoulderWidth = 0.1f;  ///< metres from the eye sideways to the shoulder
    float scopeRecoilMlp = 0.1f;
    float scopeHandSwayMlp = 0.1f;
    Curve shoulderWeightByDistance;  ///< over metres from the holding hand to the shoulder
    Curve aimByTilt;                 ///< over degrees of the head's roll
    std::string supportHandHaptics;
    float addonAttachDistance = 0.1f;  ///< metres
    Ref<Object> magazineAttachPoint, scopeAttachPoint;
    Ref<MeshRenderer> ghostMagazine, ghostScope;
    SoundRef attachMagazineSound, dropMagazineSound, attachScopeSound, dropScopeSound, lastShotSound;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnJoinedRoom() override;
    void OnLateFrame() override;
    void OnCollisionEnter(const Collision& collision) override;

    void InitTransforms() override;
    void SetupReloadGestures(Ref<AttachPoint>) override {}
    void UpdateChamber() override {}
    bool CheckAmmo() override;
    void RotateChamber(bool dryFired) override;
    void FireBullet() override;
    void ApplyRecoil() override;
    void UpdateRecoil() override {}
    void FirmGrip() override {}

private:
    void OnRifleMessage(int msg, int itemViewId);
    void PreloadMagazine();
    void UpdateRifle();
    /// The pose of the holding hand, with the support hand's pull.
    void Constrain(Vec3& position, Quat& rotation);
    void UpdateAddons();
    void UpdateHandOverrides();
    void SetMeshLayer(Layer layer);

    static void SetTransparency(const std::shared_ptr<Material>& material, float value);
    static void BlendTransparency(const std::shared_ptr<Material>& material, float value, float speed);

    Ref<Magazine> currentMagazine;
    Ref<Scope> currentScope;
    Ref<Hand> otherHand;
    Ref<Object> leadEye;
    Ref<Object> leadHandModel;
    bool isLeft = false;
    float shoulderWeight = 0.0f;
    float secHandWeight = 0.0f;
    float setHandWeightV = 0.0f;
    Quat leadHandRelToOther = kIdentity;
    Vec3 lastPosition = kZero;
    Quat lastRotation = kIdentity;
    Vec3 localPosition = kZero;  ///< in the holding hand, as the hand placed it
    Quat localRotation = kIdentity;
    float nextAttachTime = 0.0f;
    float cachedNearClipPlane = 0.1f;
    std::shared_ptr<Material> magazineMaterial, scopeMaterial;
    float ghostMagazineT = 0.0f, ghostScopeT = 0.0f;
    float targetTransparency = 0.425f;
    bool preloadedMagazine = false;
    Vec3 handPosRelativeToRifle = kZero;
    Quat handRotRelativeToRifle = kIdentity;
    bool requiresRoundChambering = false;
    Ref<Object> rifleMesh;
    Layer defaultLayer = Layer::Player;
    Layer localPlayerLayer = Layer::BulletCasings;
};

}  // namespace qh
