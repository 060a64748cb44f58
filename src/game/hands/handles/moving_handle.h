#pragma once

#include "engine/audio/audio_source.h"
#include "game/flow/action_flow.h"
#include "game/hands/handles/immobile_grabbable.h"

namespace qh {

/// A handle that the owner of its view moves, and that the other clients follow. All hear it move and stop.
class MovingHandle : public GrabbableHandle {
public:
    static void Describe(Type<MovingHandle>& type);

    /// It streams all the time.
    void EnableSync(bool) override {
        Grabbable::EnableSync(true);  // NOLINT(bugprone-parent-virtual-call): past the handle's, which never streams
    }
    void PlayHaptics(std::string_view haptics) override;
    void DetachFromHandle() override;

    virtual void EnableHandle(bool enable);
    bool CanMove() const { return IsGrabbed() && (!secondaryHandle || secondaryHandle->IsGrabbed()); }
    /// On every client.
    void PlaySound(State sound, Vec3 position, float volume);

    Ref<GrabbableHandle> secondaryHandle;  ///< must be held too
    bool autoReverse = true;               ///< let go before it completes, it returns
    Ref<ActionFlow> completedActions;
    Ref<Object> soundSpeaker;  ///< has the source for the sound of moving
    SoundRef openedSound;

protected:
    void OnCreate() override;
    void OnLateFrame() override { FollowStream(); }
    void UpdatePositionGrabbed() final;

    /// One of these runs each frame, on the owner.
    virtual void UpdateHeld() = 0;
    virtual void UpdateReleased() = 0;
    virtual SoundRef ClosingSound() const = 0;

    /// Sounds the loop by how much `measure` has changed: `fullChange` in this frame gives the full volume.
    void UpdateMovementSound(SoundRef loop, Vec3 measure, float silentChange, float fullChange);

    bool completed = false;
    bool resetLastPosition = true;  ///< the next change of the measure is a jump, and silent
    float audioVolume = 0.0f;

private:
    void OnHandlePlaySound(State sound, Vec3 position, float volume);

    Ref<AudioSource> audioSource;
    Vec3 lastMeasure = kZero;
};

/// The source on a handle's speaker, which is given a SpatialAudioSource if it has none. Null without a speaker.
Ref<AudioSource> SetUpSpeaker(Ref<Object> speaker);
/// Eases the volume of a mechanism's loop to `level` times `volumeScale`, and its pitch with the level.
void FollowLevel(AudioSource& source, float level, float volumeScale = 1.0f);

}  // namespace qh
