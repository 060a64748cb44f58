/*
 * Plays single clips with two cursors, the current clip and the one it fades from, whose phases
 * count clip lengths, not seconds. Play is a cross-fade of no length; Step moves both cursors,
 * blends them into one mixer layer and sends the events last. An empty current cursor means that
 * nothing plays.
 */
#include "engine/animation/clip_player.h"

#include "engine/animation/step_list.h"

namespace qh {

void ClipPlayer::Describe(Type<ClipPlayer>& type) {
    QH_FIELDS(type, clip, clips, playAutomatically);
    type.Early(Priority::Engine);
}

void ClipPlayer::OnEnable() {
    StepList<ClipPlayer>::Add(*this);
    if (playAutomatically && clip) Play(clip->name);
}

std::shared_ptr<AnimationClip> ClipPlayer::FindClip(std::string_view name) const {
    if (clip && clip->name == name) return clip;
    const auto found = std::ranges::find_if(clips, [&](const auto& other) { return other && other->name == name; });
    return found == clips.end() ? nullptr : *found;
}

std::shared_ptr<AnimationClip> ClipPlayer::BindClip(std::string_view name) {
    std::shared_ptr<AnimationClip> found = FindClip(name);
    if (found) mixer.Bind(GetObject(), *found);
    return found;
}

bool ClipPlayer::Play(std::string_view name, float speed) {
    if (!IsFinite(speed) || !CrossFade(name, 0.0f)) return false;
    // Set after the cross-fade, which puts in a new cursor with speed 1 and phase 0.
    current.speed = speed;
    current.phase = speed < 0.0f ? 1.0 : 0.0;
    return true;
}

bool ClipPlayer::CrossFade(std::string_view name, float secs) {
    std::shared_ptr<AnimationClip> next = BindClip(name);
    if (!next) return false;
    // When nothing plays, the fade starts from what Stop or Sample left in the previous cursor.
    if (IsPlaying()) previous = current;
    current = {std::move(next)};
    fadeSecs = std::min(secs, current.clip->length);
    fadedSecs = 0.0f;
    return true;
}

void ClipPlayer::Stop() {
    if (!IsPlaying()) return;
    previous = std::exchange(current, {});
    previous.speed = 0.0f;
}

bool ClipPlayer::Sample(std::string_view name, float normalizedTime) {
    const std::shared_ptr<AnimationClip> sampled = BindClip(name);
    if (!sampled || !IsFinite(normalizedTime)) return false;
    if (!IsPlaying()) previous = {sampled, normalizedTime, 0.0f};
    mixer.Add(*sampled, normalizedTime, 1.0f);
    mixer.FinishLayer();
    mixer.Apply();
    return true;
}

void ClipPlayer::Cursor::Advance(float secs) {
    // Half a second at speed 2 moves a clip of 4 seconds on by 0.25.
    if (clip) phase += secs * speed / clip->length;
}

void ClipPlayer::Step(float secs) {
    if (!IsPlaying()) return;
    const Cursor before = current;
    current.Advance(secs);
    previous.Advance(secs);
    fadedSecs += secs;
    Pose();

    std::vector<const AnimationEvent*> passed;
    before.clip->CollectEvents(before.phase, current.phase, passed);
    const bool atEnd = current.speed < 0.0f ? current.phase <= 0.0 : current.phase >= 1.0;
    // Only after Pose, which needs the current clip and has now shown its end.
    if (atEnd && !current.clip->loop) Stop();
    const Ref<Object> receiver = GetObject();
    // Handlers may start another clip or destroy this player, so the loop uses locals alone, and
    // the copied cursor keeps the events' clip alive.
    for (const AnimationEvent* event : passed) event->SendTo(receiver);
}

void ClipPlayer::Pose() {
    // A fade of 0 seconds gives 1 without dividing.
    const float share = fadedSecs < fadeSecs ? fadedSecs / fadeSecs : 1.0f;
    if (previous.clip) mixer.Add(*previous.clip, previous.phase, 1.0f - share);
    mixer.Add(*current.clip, current.phase, share);
    mixer.FinishLayer();
    mixer.Apply();
}

}  // namespace qh
