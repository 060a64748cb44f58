#pragma once

#include "game/hands/handles/moving_handle.h"
#include "game/match/triggers/fence_trigger.h"

namespace qh {

/// A handle that is pulled along a line, between two stops.
class PulledHandle : public MovingHandle {
public:
    static void Describe(Type<PulledHandle>& type);

    /// Closed enables the handle, and Opened disables it.
    void ResetState(State state) override;
    bool enableFenceTrigger() const { return fenceTrigger && fenceTrigger->GetObject().IsActiveSelf(); }
    void SetFenceTrigger(bool enable);
    float DistanceMoved() const { return distanceMoved; }

    Vec3 slidingDirection = kForward;
    float distanceToSlide = 1.0f;   ///< metres
    float autoReverseSpeed = 0.8f;  ///< metres a second
    std::string hapticsLimitBump = "handle_limit";
    Ref<FenceTrigger> fenceTrigger;  ///< on while the handle is mostly closed
    Ref<ActionFlow> onResetActions;
    Ref<ActionFlow> oneTimeGrabbedActions;
    bool resetOneTimeOnEnable = true;
    SoundRef slideSound;
    SoundRef closedSound;

protected:
    void OnEnable() override;
    void OnFrame() override;
    SoundRef ClosingSound() const override { return closedSound; }

    /// The handle's position, in the space of `startingPosition` and `slidingDirection`.
    virtual Vec3 Place() const = 0;
    virtual void PutAt(Vec3 place) = 0;
    virtual void UpdateSlidingSound();

    /// Runs the flows of the first grab, and of a grab after completion.
    void StartGrabFlows(void (*start)(Ref<ActionFlow>));
    /// Takes the hand's offset along the line, and gives whether that lies beyond a stop.
    bool Measure(Vec3 offset, bool backwards);
    void BumpAtStop(bool atStop);
    void EaseTo(Vec3 offset);
    float Fraction() const { return distanceToSlide > 0.0f ? Clamp01(distanceMoved / distanceToSlide) : 1.0f; }
    Vec3 FinalPosition() const { return startingPosition + slidingDirection * distanceToSlide; }
    void MarkCompleted();
    /// For each released frame. True in the first one, unless the handle has completed.
    bool NoteRelease();
    void SlideBack();
    void SoundClosing(float volume);

    Vec3 startingPosition = kZero;
    float distanceMoved = 0.0f;
    float lastValidDistance = 0.0f;  ///< at the last release
    bool lastFrameValid = false;

private:
    bool allowLimitBumpSound = false;
    bool playedLimitBump = false;
    bool onGrabbedActionsStarted = false;
};

/// A drawer, sliding door or plunger. Its direction is given in its own space, and must lie along a world axis.
class SlidingHandle : public PulledHandle {
public:
    static void Describe(Type<SlidingHandle>& type);

    void LockHandles(bool lock);
    /// Disabled, a plunger is parked three quarters of the way down.
    void EnablePlunger(bool enable);

    float distanceToOpen = 1.0f;  ///< metres at which it completes, and opens the rest by itself
    float autoOpenSpeed = 0.8f;
    Ref<Object> glow;  ///< shown while it is unlocked
    Ref<ActionFlow> onGrabReleased;
    bool autoReset = false;  ///< once completed, it glides back instead
    float autoResetSpeed = 1.0f;
    SoundRef autoResetFinishedSound;

protected:
    void OnCreate() override;
    void UpdateHeld() override;
    void UpdateReleased() override;
    Vec3 Place() const override { return Position(); }
    void PutAt(Vec3 place) override { GetObject().SetPosition(place); }

    /// True beyond a stop.
    bool MeasurePull();
    void Complete();

private:
    void GlideBack();
    void OpenFully();

    bool isAutoReseting = false;
};

/// A pump, which completes when it has been pulled all the way and pushed back. It moves in its parent's space.
class ReloadHandle : public PulledHandle {
    void OnCreate() override;
    void UpdateHeld() override;
    void UpdateReleased() override;
    SoundRef ClosingSound() const override { return openedSound; }
    Vec3 Place() const override { return GetObject().LocalPosition(); }
    void PutAt(Vec3 place) override { GetObject().SetLocalPosition(place); }

    bool pulled = false;
};

}  // namespace qh
