/*
 * Starts and stops looping ambience by distance, so that a loop takes an emitter only near its
 * place. AmbienceTracker measures from the local avatar and moves its sound along a path, while
 * LoopingAmbienceEmitter stays put, measures from the audio listener and can fall silent during a
 * round. In both, playingIdx is the state that matters: -1 means that a new loop may start. It is
 * cleared as a fade-out begins, not when it ends.
 */
#include "game/presentation/audio/ambience.h"

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "game/ai/paths/spline_path.h"
#include "game/app/game_manager.h"
#include "game/app/game_settings.h"
#include "game/avatar/avatar_player.h"
#include "game/core/game_utils.h"
#include "game/match/game_mode.h"

namespace qh {
namespace {

constexpr float kTrackingRate = 45.0f;  // per second
constexpr float kSceneLoadFadeSecs = 0.25f;
constexpr float kMaxEarshot = 25.0f;  // metres
// Of the squared distance at which a loop stops, so that a listener at the edge does not toggle it.
constexpr float kStartShare = 0.9f;

// Before the round starts loops are always allowed; during it the setting decides.
bool AreLoopsAllowed() {
    return GameSettings::GetBool(GameSettings::GameSetting::loop_amb_in_round) || !GameMode::RoundStarted();
}

}  // namespace

void AmbienceTracker::Describe(Type<AmbienceTracker>& type) {
    QH_FIELDS(type, ambientSound, fallOffDistance, fadeTimeSecs, trackingPath);
}

void AmbienceTracker::OnCreate() {
    if (!trackingPath) trackingPath = GetComponent<SplinePath>();
    if (!trackingPath) {
        Log::Error("[AmbienceTracker] Missing spline path for tracking: {}", Name());
        // Disabled before anything is created or subscribed, so the frame code never works with
        // fewer than two points.
        return SetEnabled(false);
    }
    // A copy, because tracking reorders the points and the path must keep its own order.
    controlPoints = trackingPath->controlPoints;
    if (controlPoints.size() < 2) {
        Log::Error("[AmbienceTracker] Not enough control points for tracking (need at least 2): {}", Name());
        return SetEnabled(false);
    }
    trackingPosition = Object::Create("tracking_position", GetObject());
    GameManager::OnPreSceneLoad.Subscribe(this, &AmbienceTracker::OnPreSceneLoad);
}

void AmbienceTracker::OnFrame() {
    const Ref<AvatarPlayer> localAvatar = AvatarPlayer::GetLocalAvatar();
    if (!localAvatar || !trackingPosition) return;
    if (SqrDistance(localAvatar->Position(), Position()) > Square(fallOffDistance)) {
        // Hands over the index and clears it in one step, so that a player who comes back during
        // the fade gets a new emitter.
        return Sounds::FadeOut(std::exchange(playingIdx, -1), fadeTimeSecs);
    }
    // Runs before the start below, so that a new loop begins from the updated position.
    Track(localAvatar->Position());
    if (playingIdx != -1) return;
    playingIdx = ambientSound.PlayAt(trackingPosition->Position());
    Sounds::Attach(playingIdx, *trackingPosition);
    Sounds::FadeIn(playingIdx, fadeTimeSecs);
}

// Detaches before fading, so that the sound no longer follows trackingPosition while the scene
// goes.
void AmbienceTracker::OnPreSceneLoad() {
    // The index stays, so that the loop does not start again during the load.
    Sounds::Detach(playingIdx);
    Sounds::FadeOut(playingIdx, kSceneLoadFadeSecs);
}

// Works at most every 0.05 seconds. It takes the two nearest control points as the segment beside
// the player and moves the sound towards the closest point on it.
void AmbienceTracker::Track(Vec3 player) {
    if (Time::Now() < nextUpdateTime) return;
    nextUpdateTime = Time::Now() + updateDelaySecs;
    BringNearestPointsToFront(player);
    Vec3 target;
    GameUtils::GetClosestPointOnLineSegment(player, controlPoints[0], controlPoints[1], target);
    // Covers a share of the remaining way instead of jumping: at 90 frames a second the share is
    // 45 / 90, or half, at each update.
    trackingPosition->SetPosition(Lerp(trackingPosition->Position(), target, Time::Delta() * kTrackingRate));
}

void AmbienceTracker::BringNearestPointsToFront(Vec3 player) {
    // Ties keep their order, so that the sound does not hop between two segments.
    const auto putNearerFirst = [player](Vec3& first, Vec3& second) {
        const float toFirst = SqrDistance(first, player);
        const float toSecond = SqrDistance(second, player);
        if (toFirst > toSecond && !Approximately(toFirst, toSecond)) std::swap(first, second);
    };
    // One pass leaves the nearest point at 0 and the second nearest at 1; the rest stay in no
    // particular order. Squared distances 9, 4, 1 become 4, 9, 1 after the first step and 1, 4, 9
    // after the second.
    for (size_t i = 1; i < controlPoints.size(); ++i) {
        putNearerFirst(controlPoints[1], controlPoints[i]);
        putNearerFirst(controlPoints[0], controlPoints[1]);
    }
}

void LoopingAmbienceEmitter::Describe(Type<LoopingAmbienceEmitter>& type) {
    QH_FIELDS(type, soundFXRef, playVolume, fadeSeconds);
}

void LoopingAmbienceEmitter::OnCreate() {
    if (!soundFXRef) {
        Log::Error("[LoopingAmbienceEmitter] No sound reference is set on {}.", Name());
    } else if (!soundFXRef.IsLooping()) {
        Log::Error("[LoopingAmbienceEmitter] Sound fx {0} is not looping.", soundFXRef.Name());
    }
    Destroy(GetComponent<AudioSource>());
    // Squared once here, to compare without a root in each frame. A fall-off of 40 metres is cut
    // to 25, giving 625; the loop then starts below 562.5, about 23.7 metres, and stops beyond 25.
    distanceSquared = Square(std::min(kMaxEarshot, soundFXRef.FallOffDistance()));
}

void LoopingAmbienceEmitter::OnFrame() {
    const Ref<Object> listener = Audio::Listener();
    // Without a listener there is nobody to hear a fade, so the loop stops at once.
    if (!listener) return Sounds::Stop(std::exchange(playingIdx, -1));

    const float sqrDistance = SqrDistance(listener->Position(), Position());
    if (sqrDistance > distanceSquared || !AreLoopsAllowed()) return FadeOut();
    // Between the two limits nothing changes: a playing loop goes on and a silent one stays
    // silent.
    if (playingIdx == -1 && sqrDistance < kStartShare * distanceSquared) FadeIn();
}

void LoopingAmbienceEmitter::FadeIn() {
    playingIdx = soundFXRef.PlayAt(Position());
    // If the emitter ends without FadeOut, this clears the index, and OnFrame can start the loop
    // again.
    Sounds::SetOnFinished(playingIdx, {this, &LoopingAmbienceEmitter::OnSoundFinished});
    Sounds::FadeIn(playingIdx, fadeSeconds);
}

void LoopingAmbienceEmitter::FadeOut() {
    Sounds::FadeOut(std::exchange(playingIdx, -1), fadeSeconds);
}

void LoopingAmbienceEmitter::OnSoundFinished(int emitter) {
    if (emitter == playingIdx) playingIdx = -1;  // else it is an earlier one, at the end of its fade
}

}  // namespace qh
