#pragma once

#include "game/hands/grabbable.h"
#include "game/hands/pose_lock.h"

namespace qh {

/// Something that stays where it is when grabbed: the hand's model is pulled onto it, and the hand's motion drives it.
class ImmobileGrabbable : public Grabbable {
public:
    static void Describe(Type<ImmobileGrabbable>& type);

    void AttachTo(Ref<AvatarBase> owner, Ref<AttachPoint> attachPoint) override;
    void DetachFrom(Ref<AttachPoint> attachPoint) override;

    /// Lets the holding hand feel how far the thing has moved.
    virtual void UpdateHaptics(float distanceMoved);
    /// By a hand of this client.
    bool IsGrabbed() const { return grabbed && currentHand; }

    PoseLocks poseLocks;
    std::vector<HandOffset> handOffsets;
    float breakDistance = 0.15f;  ///< metres that the real hand may stray from the handle
    bool useProceduralHaptics = true;
    bool useAccumulatedDeltaHaptics = false;
    std::string hapticsGrab = "grabbed_item";
    std::string hapticsRelease = "released_item";

protected:
    void OnDisable() override;
    void OnFrame() override;

    /// Every frame, held or not.
    virtual void UpdatePositionGrabbed() = 0;
    virtual void CheckDetach();
    void PlayOnHand(std::string_view haptics) const;
    void DropFromHand() const;
    Vec3 HandPosition() const;

    bool grabbed = false;
    bool grabbable = true;  ///< while it is clear, a grab does nothing

private:
    Vec3 handModelHandlePos = kZero;  ///< where the real hand grips, in its own space
};

/// A handle in the world, which can be locked.
class GrabbableHandle : public ImmobileGrabbable {
public:
    enum class State { Opened, Closed };

    static void Describe(Type<GrabbableHandle>& type);

    bool IsGrabbable() const override { return !locked && Grabbable::IsGrabbable(); }
    void EnableSync(bool) override {}

    virtual void ResetState(State) {}
    virtual void PlayHaptics(std::string_view haptics) { PlayOnHand(haptics); }
    virtual void DetachFromHandle() { DropFromHand(); }

    bool locked = false;

protected:
    bool ShouldAddToItemsList() const override { return true; }
    bool ShouldRemoveFromItemsList() const override { return true; }
    void UpdatePositionGrabbed() override {}
};

/// The second grip of a two-handed gun, which knows it by its type.
class SupportHandle : public GrabbableHandle {};

}  // namespace qh
