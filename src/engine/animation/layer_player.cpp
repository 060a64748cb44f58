/*
 * Plays one layer of an animator as a list of visits to states, in which the front visit is the
 * base and each later one fades in over those before it. Advance cuts a step at transitions and
 * ends of fades; Play moves the phases, gathers events and root motion, and drops visits that are
 * covered. Mix and Cover hand the weighted clips to a mixer. The layers share parameter values,
 * cached clip weights and queued script calls through AnimatorContext, whose Lay must run before a
 * LayerPlayer is made, since the constructor may already weigh clips.
 */
#include "engine/animation/layer_player.h"

#include <algorithm>

namespace qh {
namespace {

// Ends a ring of transitions that take no time.
constexpr int kMaxTransitionsInAStep = 8;
constexpr float kEmptyStateSecs = 1.0f;
constexpr double kPhaseRounding = 1e-6;

// The most clips that weighing the motion can give.
size_t MostClipsOf(const AnimatorController::Motion& motion) {
    size_t clips = motion.clip ? 1 : 0;
    for (const AnimatorController::Motion& child : motion.children) clips += MostClipsOf(child);
    return clips;
}

// Adds each parameter once, so that a state is listed only once among the readers of a parameter
// that several of its blends use.
void AddReads(const AnimatorController::Motion& motion, std::vector<int>& read) {
    for (const int axis : motion.axes) {
        if (std::ranges::find(read, axis) == read.end()) read.push_back(axis);
    }
    for (const AnimatorController::Motion& child : motion.children) AddReads(child, read);
}

const AnimationClip* Heaviest(std::span<const AnimatorController::WeightedClip> clips) {
    return clips.empty() ? nullptr : std::ranges::max(clips, {}, &AnimatorController::WeightedClip::weight).clip;
}

}  // namespace

// Room for every state's clips at once, so that a running animator asks for no memory.
void AnimatorContext::Lay() {
    weighed.clear();
    readers.assign(controller->parameters.size(), {});
    mostClips = 0;
    size_t clips = 0;
    std::vector<int> read;
    for (const AnimatorController::Layer& layer : controller->layers) {
        for (const AnimatorController::State& state : layer.states) {
            const size_t most = MostClipsOf(state.motion);
            read.clear();
            AddReads(state.motion, read);
            for (const int parameter : read) readers[size_t(parameter)].push_back(uint32_t(weighed.size()));
            // Each state gets a slice for the most clips that it can give: states with 2, 1 and 3
            // clips start at 0, 2 and 5 in an array of 6.
            weighed.push_back({uint32_t(clips), 0, false});
            clips += most;
            mostClips = std::max(mostClips, most);
        }
    }
    weighted.resize(clips);
}

void AnimatorContext::ResetParameters() {
    values.clear();
    for (const AnimatorController::Parameter& parameter : controller->parameters) values.push_back(parameter.initial);
    for (Weighed& state : weighed) state.valid = false;
}

LayerPlayer::LayerPlayer(AnimatorContext& context, int index, PoseMixer::Mask mask)
    : context(context), index(index), mask(mask) {
    // Lay numbers the states through all layers in turn, so this layer's begin after those of the
    // layers below it.
    for (int below = 0; below < index; ++below) firstState += context.controller->layers[size_t(below)].states.size();
    Remap remap;
    for (const AnimatorController::State& state : Definition().states) {
        Codec<decltype(state.scripts)>::Copy(scripts.emplace_back(), state.scripts, remap);
    }
    visits.reserve(kMaxVisits);
    Reset();
}

void LayerPlayer::Reset() {
    weight = Definition().weight;
    visits.assign(1, {});
    Notify(visits.front(), &StateScript::OnStateEnter);
}

void LayerPlayer::Start(int state, float phase, float fadeSecs, bool anyState) {
    // A full list gives up its second visit, not the front one, which is the base that fills
    // whatever share the later ones leave. Erasing before the push also keeps the list within the
    // room reserved for it.
    if (visits.size() == kMaxVisits) {
        Notify(visits[1], &StateScript::OnStateExit);
        visits.erase(visits.begin() + 1);
    }
    // A phase that is not finite becomes 0, and so does a fade that is negative or NaN.
    visits.push_back({state, IsFinite(phase) ? phase : 0.0f, fadeSecs > 0.0f ? fadeSecs : 0.0f, 0.0f, anyState});
    // Done before the new state's enter call, so that without a fade the exit calls of the old
    // states are queued first.
    DropFadedOut();
    Notify(visits.back(), &StateScript::OnStateEnter);
}

// The step is cut at each transition, so that a long one passes the same events as many short ones.
void LayerPlayer::Advance(float secs) {
    for (int taken = 0; taken < kMaxTransitionsInAStep; ++taken) {
        // Transitions from any state are offered only at the start of a step, not again after each
        // cut.
        const Departure departure = NextDeparture(secs, taken == 0);
        const float fadeLeft = IsFading() ? visits.back().fadeSecs - visits.back().fadedSecs : kInfinity;
        // With 0.1 s of fade left in a step of 0.3 s, the first 0.1 s is played alone. The state
        // is then the front one, and its own transitions are offered for the other 0.2 s.
        if (!departure.transition && fadeLeft >= secs) break;
        const float played = departure.transition ? departure.inSecs : fadeLeft;
        Play(played);
        secs -= played;
        if (departure.transition) Take(departure);
    }
    // Plays what is left of the step, even when the loop has used up its count of transitions.
    Play(secs);
    for (const Visit& visit : visits) Notify(visit, &StateScript::OnStateUpdate);
}

template <class Use>
void LayerPlayer::ForEachClip(Use use) const {
    for (size_t i = 0; i < visits.size(); ++i) {
        // In a layer of weight 0.5, a latest visit that is half faded in and a clip with a part of
        // 0.4 give 0.1.
        const float share = weight * ShareOf(i);
        for (const auto& [clip, part] : ClipsOf(visits[i])) use(*clip, visits[i].phase, share * part);
    }
}

void LayerPlayer::Mix(PoseMixer& mixer) const {
    if (weight == 0.0f) return;
    mixer.StartLayer(index, Definition().additive);
    ForEachClip([&](const AnimationClip& clip, double phase, float part) { mixer.Add(clip, phase, part, mask); });
    mixer.FinishLayer(Definition().additive);
}

// An additive layer adds to what lies below it, and so covers nothing.
void LayerPlayer::Cover(PoseMixer& mixer) const {
    if (weight == 0.0f || Definition().additive) return;
    ForEachClip([&](const AnimationClip& clip, double /*phase*/, float part) { mixer.Cover(clip, part, mask); });
    mixer.FinishCover(index);
}

AnimatorTransitionInfo LayerPlayer::Fade() const {
    if (!IsFading()) return {};
    return {StateOf(visits.front()).name, StateOf(visits.back()).name, visits.back().anyState};
}

// The span lasts until a parameter that the state's blend reads changes.
std::span<const AnimatorController::WeightedClip> LayerPlayer::ClipsOf(const Visit& visit) const {
    AnimatorContext::Weighed& known = context.weighed[firstState + size_t(visit.state)];
    AnimatorController::WeightedClip* const first = context.weighted.data() + known.first;
    // Weigh moves end past the last clip that it writes. Lay made the slice long enough for the
    // state's whole motion, so the next state's clips are not overwritten.
    if (!known.valid) {
        AnimatorController::WeightedClip* end = first;
        StateOf(visit).motion.Weigh(context.values, 1.0f, end);
        known.count = uint32_t(end - first);
        known.valid = true;
    }
    return {first, known.count};
}

float LayerPlayer::LengthOf(const Visit& visit) const {
    return LengthOf(visit, ClipsOf(visit));
}

// The clips of a blend keep in step, at their mean length.
float LayerPlayer::LengthOf(const Visit& visit, std::span<const AnimatorController::WeightedClip> clips) const {
    float secs = 0.0f;
    float total = 0.0f;
    for (const auto& [clip, part] : clips) {
        secs += clip->length * part;
        total += part;
    }
    // Clips of 1 s and 2 s with parts of 0.75 and 0.25 give 1.25 s, which a speed of 2 shortens to
    // 0.625 s. A state without clips still has a length, so its phase and exit times move on.
    return (total > 0.0f ? secs / total : kEmptyStateSecs) / StateOf(visit).speed;
}

AnimatorStateInfo LayerPlayer::InfoOf(const Visit& visit) const {
    return {StateOf(visit).nameHash, StateOf(visit).tagHash, LengthOf(visit), float(visit.phase)};
}

// The shares add up to 1: with later visits faded in by 0.5 and then 0.25, the three get 0.375,
// 0.375 and 0.25. The division is by more than zero, since DropFadedOut moves a visit without a
// fade to the front.
float LayerPlayer::ShareOf(size_t visit) const {
    const auto fadedIn = [&](size_t i) { return visits[i].fadedSecs / visits[i].fadeSecs; };
    float share = visit == 0 ? 1.0f : fadedIn(visit);
    for (size_t later = visit + 1; later < visits.size(); ++later) share *= 1.0f - fadedIn(later);
    return share;
}

bool LayerPlayer::Allows(const Transition& transition) const {
    return std::ranges::all_of(transition.conditions, [&](const auto& test) { return test.Holds(context.values); });
}

// A looping state offers an exit time below 1 on every lap; any other stays open once it has been reached.
float LayerPlayer::SecsUntil(float exitTime) const {
    const Visit& visit = visits.front();
    const AnimationClip* clip = Heaviest(ClipsOf(visit));
    double ahead = exitTime - visit.phase;
    // At phase 2.3 an exit time of 0.8 is -1.5 laps ahead, and taking off the floor of -2 leaves
    // 0.5. The rounding term keeps a phase a hair past the exit time from waiting a whole further
    // lap.
    if (clip && clip->loop && exitTime < 1.0f) ahead -= std::floor(ahead + kPhaseRounding);
    return float(std::max(ahead, 0.0)) * LengthOf(visit);
}

LayerPlayer::Departure LayerPlayer::NextDeparture(float withinSecs, bool offerAny) const {
    for (const Transition& transition : Definition().anyTransitions) {
        // Compared with the state being entered, not the one being left, so a condition that stays
        // true does not start the same state again at each step.
        const bool leadsOn = transition.restart || transition.to != visits.back().state;
        if (offerAny && leadsOn && Allows(transition)) return {&transition, 0.0f, true};
    }
    Departure first;
    // A state's own transitions wait until the fade into it is over.
    if (IsFading()) return first;
    for (const Transition& transition : StateOf(visits.front()).transitions) {
        if (!Allows(transition)) continue;
        const float secs = transition.exitTime ? SecsUntil(*transition.exitTime) : 0.0f;
        // The earliest departure wins, and on a tie the one listed first.
        if (secs <= withinSecs && (!first.transition || secs < first.inSecs)) first = {&transition, secs};
    }
    return first;
}

void LayerPlayer::Take(const Departure& departure) {
    const Transition& transition = *departure.transition;
    for (const AnimatorController::Condition& condition : transition.conditions) {
        // Taking the transition uses up its triggers, so that one pull does not also satisfy the
        // next transition.
        if (context.controller->parameters[condition.parameter].isTrigger) context.SetValue(condition.parameter, 0.0f);
    }
    Start(transition.to, 0.0f, transition.fadeSecs, departure.anyState);
}

void LayerPlayer::Play(float secs) {
    // All visits play before any fade moves on, so that ShareOf gives each of them its share from
    // the start of this stretch.
    for (size_t i = 0; i < visits.size(); ++i) PlayVisit(i, secs);
    for (Visit& visit : visits) {
        // Set to fadeSecs itself at the end, because a rounded sum could fall just short and leave
        // DropFadedOut waiting.
        visit.fadedSecs = secs >= visit.fadeSecs - visit.fadedSecs ? visit.fadeSecs : visit.fadedSecs + secs;
    }
    DropFadedOut();
}

void LayerPlayer::PlayVisit(size_t i, float secs) {
    Visit& visit = visits[i];
    const double from = visit.phase;
    const auto clips = ClipsOf(visit);
    visit.phase += double(secs) / LengthOf(visit, clips);
    // Rounding must not stop a state just short of an event on its last moment, nor take it into another lap.
    if (const double lapEnd = std::round(visit.phase); std::abs(visit.phase - lapEnd) < kPhaseRounding)
        visit.phase = lapEnd;
    // A layer of weight 0 keeps its phase moving but gives no events and no root motion.
    if (clips.empty() || weight == 0.0f) return;

    // One clip speaks for a blend, and the latest visit for a state that fades into itself.
    const bool replaced = std::ranges::count(std::span(visits).subspan(i + 1), visit.state, &Visit::state) > 0;
    if (!replaced) Heaviest(clips)->CollectEvents(from, visit.phase, context.events);

    // Only the lowest layer moves the root.
    if (index != 0) return;
    for (const auto& [clip, part] : clips) {
        const RootMotion motion = clip->RootMotionBetween(from, visit.phase);
        context.rootMotion.move += motion.move * part * ShareOf(i);
        context.rootMotion.turn += motion.turn * part * ShareOf(i);
    }
}

void LayerPlayer::DropFadedOut() {
    // Looks back for the latest visit that is fully faded in. It hides all before it, so those
    // leave; if there is none, the search ends at the front and nothing is dropped.
    size_t whole = visits.size() - 1;
    while (whole > 0 && visits[whole].fadedSecs < visits[whole].fadeSecs) --whole;
    for (size_t i = 0; i < whole; ++i) Notify(visits[i], &StateScript::OnStateExit);
    visits.erase(visits.begin(), visits.begin() + whole);
}

void LayerPlayer::Notify(const Visit& visit, Hook hook) {
    for (const auto& script : scripts[visit.state]) {
        // Queued rather than called, with the state's info as it is now, so no script runs in the
        // middle of a change to the visits.
        context.scriptCalls.push_back({script.get(), hook, InfoOf(visit), index});
    }
}

}  // namespace qh
