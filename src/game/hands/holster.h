#pragma once

#include "engine/audio/sound.h"
#include "game/hands/attach_point.h"

namespace qh {

class BoxCollider;

/// An attach point at the hip, with a box that a hand must reach to holster or draw.
class Holster : public AttachPoint {
public:
    static void Describe(Type<Holster>& type);

    /// Holstering asks for a hand further inside than drawing does.
    bool HandInBounds(Vec3 point, bool holstering) const;
    bool IsEmpty() const { return !currentItem; }
    bool HoldingWeapon() const;
    void ReloadHolsteredWeapon();

    void Attach(Grabbable& item) override;
    void Detach(Grabbable& item) override;

    HandID weaponHand = HandID::Undefined;
    SoundRef holsterSound;
    SoundRef unholsterSound;
    Vec3 handPositionOffset = kZero;  ///< of the body's hand when it rests here

    // Content may carry these settings of a fade; nothing fades a holster.
    float holsterRadius = 0.5f;
    Vec2 alphaFadeRange{0.0f, 0.6f};
    float fadeOutTime = 0.15f;
    bool useHaptics = true;
    std::string hapticsBump = "hellfire";

protected:
    void OnCreate() override;

private:
    void PlayFor(Grabbable& item, SoundRef sound) const;

    Ref<BoxCollider> collider;
};

/// Keeps the holsters below it at the player's waist, turned the way the head faces.
class HolsterParent : public Component {
public:
    static void Describe(Type<HolsterParent>& type);

    float pitchLimit = -40.0f;         ///< content may carry it; nothing reads it
    float smoothingSpeed = 20.0f;      ///< a second
    float minimumLocalHeight = -1.0f;  ///< metres
    Quat rotationOffset = kIdentity;
    Vec3 mobilePositionOffset{0.0f, -0.6f, 0.0f};  ///< without position tracking
    Vec3 positionOffset{0.0f, -0.6f, -0.1f};       ///< from the head; only the height counts

private:
    void OnCreate() override;
    void OnFrame() override;

    void FollowHeading();
    void PlaceTracked();
    void PlaceUntracked();

    Ref<Object> trackingTransform;  ///< the head
    Vec3 faceDir = kForward;
    Quat targetRotation = kIdentity;
};

}  // namespace qh
