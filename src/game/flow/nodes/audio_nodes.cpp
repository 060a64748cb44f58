/*
 * Plays and fades sounds, drives the music and the mixer, and waits for speech to end. PlaySound
 * and PlayLoop start a sound through the shared Play and can save its emitter index in a variable,
 * which is how a later FadeSound reaches the same sound. Nodes that take time start their work in
 * the first run, set `finishTime`, and let later runs check it against the game clock. The music,
 * mixer and ambience nodes make their change and complete in a single run.
 */
#include "engine/audio/ambience_emitter.h"
#include "engine/audio/audio.h"
#include "engine/audio/mixer.h"
#include "engine/audio/sound.h"
#include "engine/scene/loading/scenes.h"
#include "engine/scene/tween/tween.h"
#include "game/ai/npcs/lip_sync.h"
#include "game/ai/npcs/npc.h"
#include "game/flow/node_kinds.h"
#include "game/flow/nodes/registration.h"
#include "game/presentation/audio/music_manager.h"

namespace qh::ActionFlowData {
namespace {

// Sounds, music and the mixer, on this client alone.

enum class SoundChannel { Any, Reserved };

EmitterChannel ToEmitterChannel(SoundChannel channel) {
    return channel == SoundChannel::Reserved ? EmitterChannel::Reserved : EmitterChannel::Any;
}

/// What PlaySound and PlayLoop share: a sound flat or at their target, which it may follow.
template <class Self>
struct SoundNode : ActionWaitNode {
    using Channel = SoundChannel;

    static void Describe(Type<Self>& type) {
        QH_FIELDS(type.template Base<ActionWaitNode>(), soundFX, channel, targetPosition, attachToTarget, play2D,
                  saveSoundIndexTo);
    }

    EmitterChannel GetChannel() const { return ToEmitterChannel(channel); }

    SoundRef soundFX;
    Channel channel = Channel::Any;
    ActionTarget targetPosition;
    bool attachToTarget = false;
    bool play2D = false;
    Bindable<int> saveSoundIndexTo{-1};

protected:
    /// The emitter, or -1.
    int Play(bool skipDistanceCheck) {
        // A flat sound has no place in the world, so the target, the distance check and attaching
        // are all passed over.
        if (play2D) return soundFX.Play({.channel = GetChannel()});
        Object& at = targetPosition.GetTransform(Agent());
        const int emitter =
            soundFX.PlayAt(at.Position(), {.channel = GetChannel(), .skipDistanceCheck = skipDistanceCheck});
        // Attaching is what makes the sound follow the target; without it the sound stays where
        // the target was when it started.
        if (emitter >= 0 && attachToTarget) Sounds::Attach(emitter, at);
        return emitter;
    }
    // Stores -1 as well when nothing played, so the variable does not keep the index of an earlier
    // sound.
    void SaveIndex(int emitter) {
        if (!saveSoundIndexTo.IsUnset()) saveSoundIndexTo.Set(emitter);
    }
};

/// Play a Sound FX optionally at a position
struct PlaySound : SoundNode<PlaySound> {
    static void Describe(Type<PlaySound>& type) {
        // Adds the shared fields first, as this Describe hides the one in the base.
        SoundNode::Describe(type);
        QH_FIELDS(type, skipDistanceCheck, startTime);
    }

    Status OnExecute() override {
        if (IsRunning()) return CompleteIfFinished();
        const int emitter = Play(skipDistanceCheck);
        SaveIndex(emitter);
        // A sound that did not start is not a failure: there is nothing to wait for, and the flow
        // goes on.
        if (emitter < 0) return MarkCompleted();
        // Seeking comes before the end time is asked for, so that the answer can take the new
        // position into account.
        if (startTime > 0.0f) Sounds::SetPlaybackTime(emitter, startTime);
        // Used in place of WaitFor because the emitter gives a point in time, not a length. It has
        // to be on the GameTime clock, which IsFinished compares it with.
        finishTime = Sounds::EndTime(emitter);
        return MarkRunning();
    }

    bool skipDistanceCheck = false;
    float startTime = 0.0f;  ///< seconds into the sound
};

/// Play a looping Sound FX optionally at a position.  Specify the play time.  0 seconds = forever
struct PlayLoop : SoundNode<PlayLoop> {
    static void Describe(Type<PlayLoop>& type) {
        SoundNode::Describe(type);
        QH_FIELDS(type, playTimeSecs, fadeInSecs, fadeOutSecs);
    }

    void OnGraphStarted() override { startedFadeOut = false; }
    // Matters for a timed loop cut short by the flow. A loop with no play time has already
    // completed its node, so it plays on after the flow stops.
    void OnGraphStoped() override {
        if (IsRunning() && !startedFadeOut) Sounds::FadeOut(soundIdx, fadeInSecs);
    }

    Status OnExecute() override {
        if (IsRunning()) {
            // A `fadeOutTime` of 0 means that no fade-out was asked for. The flag keeps the fade
            // from being started again on each run up to the end.
            if (!startedFadeOut && fadeOutTime > 0.0f && GameTime() >= fadeOutTime) {
                // The fade-out takes as long as the fade-in did.
                Sounds::FadeOut(soundIdx, fadeInSecs);
                startedFadeOut = true;
            }
            return CompleteIfFinished();
        }
        if (!soundFX.IsLooping()) Log::Error("[PlayLoop] SoundFX {} is not marked as looping!", soundFX.Name());
        const float playSecs = playTimeSecs.Get();
        // The fade-out is started by later runs of this node, and without waiting there would be
        // none. The check stands before Play, so a refused loop makes no sound.
        if (playSecs > 0.0f && !waitUntilDone) {
            return FailWith(
                "[PlayLoop] If you set a play time but uncheck WaitUntilDone, this action won't work right.");
        }
        soundIdx = Play(false);
        SaveIndex(soundIdx);
        // An endless loop completes its node at once and goes on sounding; the saved index is then
        // the handle for fading it.
        if (soundIdx < 0 || playSecs == 0.0f) {
            if (soundIdx >= 0 && fadeInSecs > 0.0f) Sounds::FadeIn(soundIdx, fadeInSecs);
            return MarkCompleted();
        }
        if (fadeInSecs > 0.0f) Sounds::FadeIn(soundIdx, fadeInSecs);
        finishTime = GameTime() + playSecs;
        // Started at 20 s with 5 s to play and `fadeOutSecs` at 0.5, the loop has its end at 25
        // and begins to fade at 24.5. If `fadeOutSecs` is longer than the play time, this lies in
        // the past and the fade begins on the next run.
        fadeOutTime = fadeOutSecs > 0.0f ? finishTime - fadeOutSecs : 0.0f;
        return MarkRunning();
    }

    Bindable<float> playTimeSecs{0.0f};  ///< 0 plays until something fades it
    float fadeInSecs = 0.5f;             ///< also the length of the fade-out
    float fadeOutSecs = 0.5f;            ///< before the end, when the fade-out starts

private:
    int soundIdx = -1;
    float fadeOutTime = 0.0f;  ///< on the GameTime clock
    bool startedFadeOut = false;
};

/// Fade a sound channel index in or out
struct FadeSound : ActionNode {
    enum class FadeInOut { FadeIn, FadeOut };

    static void Describe(Type<FadeSound>& type) { QH_FIELDS(type.Base<ActionNode>(), fade, savedSoundIndex, fadeTime); }

    Status OnExecute() override {
        // Without a variable there is no way to know which sound is meant.
        if (savedSoundIndex.IsUnset()) return FailWith("[FadeSound] missing saved sound index variable");
        const int emitter = savedSoundIndex.Get();
        if (fade == FadeInOut::FadeOut) {
            Sounds::FadeOut(emitter, fadeTime, 0.0f);
        } else {
            Sounds::FadeIn(emitter, fadeTime);
        }
        // Completes while the fade is still under way; a flow that needs the silence has to wait
        // for it separately.
        return MarkCompleted();
    }

    FadeInOut fade = FadeInOut::FadeIn;
    Bindable<int> savedSoundIndex{-1};
    float fadeTime = 0.75f;  ///< seconds
};

/// Tweens the game's whole volume to `Level`.
template <class Self, int Level>
struct MasterVolumeNode : ActionWaitNode {
    // Taking `Type<Self>` lets the mute and unmute nodes register under their own types without a
    // Describe of their own.
    static void Describe(Type<Self>& type) { QH_FIELDS(type.template Base<ActionWaitNode>(), transitionTime); }

    Status OnExecute() override {
        if (IsRunning()) {
            if (!IsFinished()) return status;
            // Sets the exact level at the end, so the outcome does not hang on where the tween's
            // last step landed.
            Audio::SetMasterVolume(float(Level));
            return MarkCompleted();
        }
        const float secs = transitionTime.Get();
        // Starts from the present volume, so unmuting halfway through the range rises from there
        // and not from 0. With `waitUntilDone` off the node completes in this run, and the tween
        // alone brings the volume to its level.
        Tweens::Value(&Agent(), Audio::MasterVolume(), float(Level), secs,
                      {&Agent(), [](float volume) { Audio::SetMasterVolume(Clamp01(volume)); }});
        finishTime = GameTime() + secs;
        return MarkRunning();
    }

    Bindable<float> transitionTime{0.75f};  ///< seconds
};

/// Mute the game audio
struct MuteAudio : MasterVolumeNode<MuteAudio, 0> {};
/// Unmute the game audio
struct UnmuteAudio : MasterVolumeNode<UnmuteAudio, 1> {};

/// Play or change the current music track layer
struct PlayMusic : ActionNode {
    static void Describe(Type<PlayMusic>& type) { QH_FIELDS(type.Base<ActionNode>(), command); }

    Status OnExecute() override {
        MusicManager::PlayCommand(command);
        return MarkCompleted();
    }

    MusicCommand command = MusicCommand::BaseLayer;
};

/// Set the various tracks on the music manager
struct SetMusicTracks : ActionNode {
    static void Describe(Type<SetMusicTracks>& type) {
        QH_FIELDS(type.Base<ActionNode>(), introTrack, baseLayerTrack, tensionLayerTrack, actionLayerTrack);
    }

    Status OnExecute() override {
        MusicManager::InitTracks(introTrack, baseLayerTrack, tensionLayerTrack, actionLayerTrack);
        return MarkCompleted();
    }

    MusicManager::Track introTrack, baseLayerTrack, tensionLayerTrack, actionLayerTrack;
};

/// Change the current audio mixer snapshot
struct ActivateMixerSnapshot : ActionNode {
    static void Describe(Type<ActivateMixerSnapshot>& type) { QH_FIELDS(type.Base<ActionNode>(), mixerSnapshot); }

    Status OnExecute() override {
        Mixer::SetSnapshot(mixerSnapshot);
        return MarkCompleted();
    }

    MixerSnapshot mixerSnapshot;
};

/// Disable any active ambient sound emitters
struct DisableAmbientEmitters : ActionNode {
    Status OnExecute() override {
        // Reaches the emitters found at this moment; one that is loaded later is not affected.
        for (const Ref<AmbienceEmitter>& emitter : Scenes::FindAll<AmbienceEmitter>()) emitter->SetEnabled(false);
        return MarkCompleted();
    }
};

/// Wait for VO on the specified NPC or LipSync component to finish
struct WaitForVO : ActionNode {
    static void Describe(Type<WaitForVO>& type) { QH_FIELDS(type.Base<ActionNode>(), npc, lipSync); }

    Status OnExecute() override {
        const Ref<NPC> character = npc.Get();
        // Checked on each run, so a wait whose NPC and LipSync have both gone ends in failure.
        if (!character && !lipSync) return MarkFailure();
        // Completes when the speech stops, and also when the LipSync has gone but the NPC is still
        // there. The first run never gets here, so even a silent character holds the flow for one
        // more run.
        if (IsRunning()) return lipSync && lipSync->IsPlaying() ? status : MarkCompleted();
        if (character) {
            // An NPC takes precedence: its component replaces any `lipSync` set in content, and
            // the field keeps it for the later runs. Inactive children are searched too.
            lipSync = character->GetComponentInChildren<LipSync>(Inactive::Include);
            if (!lipSync) return FailWith("[WaitForVO] Missing LipSync component on NPC {}", npc.Text());
        }
        return MarkRunning();
    }

    Bindable<Ref<NPC>> npc;
    Ref<LipSync> lipSync;
};

}  // namespace

void RegisterAudioNodes() {
    RegisterNodes<PlaySound, PlayLoop, FadeSound, MuteAudio, UnmuteAudio, PlayMusic, SetMusicTracks,
                  ActivateMixerSnapshot, DisableAmbientEmitters, WaitForVO>();
}

}  // namespace qh::ActionFlowData
