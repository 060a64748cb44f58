#pragma once

#include "game/weapons/ground_impact_sound.h"
#include "game/weapons/weapon.h"

namespace qh {

class Hand;
class LimbIK;
class StringHandle;

/// What a bow tells every client. The values travel.
enum class BowMsg { GrabbedString, ReleasedString, ChangeArrowState };
enum class ArrowState { Hidden, OneShot, ThreeShot };

/// Fired by the string, not the trigger: the other hand draws it, and letting go past half the draw shoots one arrow,
/// or three while the bow is rolled far over. String and limbs bend on every client, to the drawing hand.
class Bow : public Weapon, public GroundImpactSound {
public:
    static void Describe(Type<Bow>& type);

    void AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) override;
    void DetachFrom(Ref<AttachPoint> attachPoint) override;
    bool CanReload() const override { return false; }

    /// From the string handles, as a hand takes or lets go of them.
    void StringHandledGrabbed(StringHandle& handle, Ref<AttachPoint> attachPoint);
    void StringHandleReleased();

    float PullProgress() const { return pullProgress; }
    ArrowState GetArrowState() const { return arrowState; }
    bool TripleShot() const { return tripleShot; }
    /// The drawing hand as the last string message named it, on every client.
    Ref<Object> DrawingHand() const { return otherHandRemote; }

    float reloadTime = 0.5f;  ///< seconds that the arrows stay hidden after a shot
    Ref<Object> bow;          ///< the body, which turns to face the draw
    Ref<Object> pullPoint, relaxedPullPoint;
    Ref<Object> arrowPivotLeft, arrowPivotRight;  ///< for a bow in the right hand, and in the left
    Ref<Object> upperKnot, lowerKnot;
    Ref<StringHandle> stringHandleLeft, stringHandleRight;
    Ref<LimbIK> upperIK, lowerIK;
    Ref<Object> stringBase, stringUpper1, stringUpper2, stringLower1, stringLower2;
    Vec3 stringUpperAxis{-1.0f, 0.0f, 0.0f};
    Vec3 stringLowerAxis{1.0f, 0.0f, 0.0f};
    float maxPull = 0.5f;  ///< metres beyond rest for a full draw
    float pullFalloff = 0.75f;
    float neckHeight = 0.1f;         ///< metres from the eye down to the shoulder
    Curve shoulderWeightByDistance;  ///< over metres from the drawing hand to the shoulder
    float aimHorizontalOffset = 0.0f, aimVerticalOffset = 0.0f, aimZOffset = 0.0f;  ///< metres from the eye
    Ref<Object> muzzleTop, muzzleCenter, muzzleBottom;
    SoundRef singleShotSound, tripleShotSound, singleArrowKnockSound, tripleArrowKnockSound;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnLateFrame() override;
    void OnPreDestroy() override;
    void OnCollisionEnter(const Collision& collision) override;

    void InitTransforms() override;
    void SetupReloadGestures(Ref<AttachPoint>) override {}
    void UpdateTrigger() override {}
    void UpdateChamber() override {}
    void CheckTrigger() override {}
    void RotateChamber(bool) override {}
    void FireBullet() override;
    void FirmGrip() override {}
    virtual void UpdateHaptics(float distanceMoved);

private:
    void OnBowMessage(int msg, int parm0, int viewID, int pointType);
    void SendBowMessage(BowMsg msg, int parm0, int viewID, int pointType);
    void ChangeArrowState(ArrowState state);
    void SetArrowCount(int count);
    void Rearm();
    void AimLocally();
    void AimRemotely();
    void TrailTheHand();
    void Draw(Vec3 eyePosition, Quat eyeRotation);
    void SpringHome();
    void UpdateBones(Vec3 nock);
    void ResetBones();
    void LookAlongTheArrow();

    Ref<Object> otherHandRemote;
    Ref<Object> currentHandRemote;
    bool isLeft = false;
    Ref<Object> leadEye;
    Ref<Hand> otherHand;
    Ref<Object> leadHandModel;
    Vec3 lastPosition = kZero;
    Quat lastRotation = kIdentity;
    float secHandWeight = 0.0f, secHandWeightV = 0.0f;
    float shoulderWeight = 0.0f, shoulderWeightV = 0.0f;
    Vec3 defaultPullPoint = kZero;
    Vec3 pullPointV = kZero;
    float pullProgress = 0.0f;
    float stringLength = 0.0f;
    std::array<Vec3, 5> stringLocalPositions{};
    std::array<Quat, 5> stringLocalRotations{};
    Vec3 defaultLocalPosition = kZero;
    Quat defaultLocalRotation = kIdentity;
    Vec3 leadHandRelativePosition = kZero;
    Quat leadHandRelativeRotation = kIdentity;
    bool tripleShot = true;
    ArrowState arrowState = ArrowState::Hidden;
    std::vector<std::shared_ptr<Material>> arrowMaterials;
    bool preDestroy = false;
    float lastNearClipPlane = 0.1f;

    static constexpr float dissolved = 0.5f;  ///< the dissolve of a hidden arrow
};

}  // namespace qh
