/*
 * Turns dial steps into a sequence of safe states and shows each state on the door. A step raised
 * by the dial is checked against the combination on the client that turned it, and a match goes
 * through AdvanceState, which calls OnAdvanceState on every client. OnAdvanceState sets the locks,
 * sounds, glow and flows from the state it receives. The direction due next and the last dial
 * value aren't sent; they stay with the client whose dial raised the step. OnCreate must have
 * found the dial, handle and door before the rest can run, as later methods use them unchecked.
 */
#include "game/match/modes/safe.h"

#include "engine/base/math/random.h"
#include "engine/base/text/log.h"
#include "engine/render/assets/material.h"
#include "engine/render/components/renderer.h"
#include "engine/scene/tween/tween.h"
#include "game/flow/action_flow.h"
#include "game/hands/handles/rotating_handle.h"
#include "game/presentation/effects/item_highlight.h"

namespace qh {
namespace {

constexpr std::string_view kEmission = "_EmissionColor";
constexpr std::string_view kDissolve = "_Dissolve";

void Start(const Ref<ActionFlow>& flow) {
    if (flow) flow->StartActions();
}

// Callers pass one of the two real directions; Either would come back as Clockwise.
Safe::Dir Opposite(Safe::Dir dir) {
    return dir == Safe::Dir::Clockwise ? Safe::Dir::CounterClockwise : Safe::Dir::Clockwise;
}

}  // namespace

void Safe::Describe(Type<Safe>& type) {
    QH_FIELDS(type.Base<BaseNetworkObject>(), minComboValue, maxComboValue, combination, openWithDissolve, openedAngles,
              openTime, comboRotatedActions, comboUnlockedActions, openedActions, successColor, failureColor,
              dialHighlight, handleHighlight, forceHighlights, tumblerMiss, tumblerClick01, tumblerClick02,
              tumblerClick03, tumblerReset, handleUnlocked, safeOpenSound);
    type
        // The combination is the master's to draw; any player may turn the dial and the handle.
        .Remote("OnSetCombination", &Safe::OnSetCombination, Sender::Master)
        .Remote("OnAdvanceState", &Safe::OnAdvanceState, Sender::Anyone)
        .Remote("OnHandlePlaySound", &Safe::OnHandlePlaySound, Sender::Anyone);
}

// Set-up.

void Safe::OnCreate() {
    BaseNetworkObject::OnCreate();
    // State changes travel through netView, so without a view no correct number could move the
    // safe on. This and the other early returns come before the subscriptions below, so a disabled
    // safe gets no dial or handle events.
    if (!HasView()) {
        Log::Error("[Safe] {} requires a replicated view; disabling the safe", Name());
        return SetEnabled(false);
    }
    const Ref<Object> dialObject = GetObject().Find("pivot/door/knob/dial");
    const Ref<Object> handleObject = GetObject().Find("pivot/door/handle_object");
    door = GetObject().Find("pivot/door");
    if (!dialObject) {
        Log::Error("[Safe] couldn't find the combination handle transform");
        return SetEnabled(false);
    }
    if (!handleObject) {
        Log::Error("[Safe] couldn't find the handle transform");
        return SetEnabled(false);
    }
    combo = dialObject->GetComponent<RotatingHandle>();
    handle = handleObject->GetComponent<RotatingHandle>();
    if (!combo || !handle || !door) {
        Log::Error("[Safe] couldn't find the handle and/or door components");
        return SetEnabled(false);
    }
    startingDoorAngles = EulerAngles(door->LocalRotation());

    // All the door's renderers, inactive ones too, share the first one's own material, so a single
    // colour or dissolve write changes the whole door. A door with no renderers leaves
    // doorMaterial null, which the later writes check for.
    for (const Ref<Renderer>& renderer : door->GetComponentsInChildren<Renderer>(Inactive::Include)) {
        if (!doorMaterial) {
            defaultMaterial = renderer->SharedMaterial();
            doorMaterial = renderer->OwnMaterial();
        }
        renderer->SetSharedMaterial(doorMaterial);
        doorRenderers.push_back(renderer);
    }
    // Read the glow before dimming: SetEmission multiplies by defaultGlowColor and writes the
    // result over the material's colour.
    if (doorMaterial) defaultGlowColor = doorMaterial->GetColor(kEmission);
    SetEmission(0.001f);

    LockDial(false);
    handle->locked = state != State::Opened;
    SetHighlights(true, false);
    RotatingHandle::OnHandleCompleted.Subscribe(this, &Safe::OnHandleCompleted);
    RotatingHandle::OnHandleSnapTurned.Subscribe(this, &Safe::OnDialStep);
}

// The two events are static and outlive this safe, so its handlers have to come off here.
void Safe::OnDestroy() {
    RotatingHandle::OnHandleCompleted.Unsubscribe(this);
    RotatingHandle::OnHandleSnapTurned.Unsubscribe(this);
    for (const Ref<Renderer>& renderer : doorRenderers) {
        if (renderer) renderer->SetSharedMaterial(defaultMaterial);
    }
    doorMaterial.reset();
}

// The combination.

void Safe::GenerateCombination(FastList<int>& list, bool setCombination) {
    list.Clear();
    for (const char* turn : {"Right", "Left", "Right"}) {
        // The upper bound is exclusive, hence the + 1: limits 1 and 8 draw 1 to 8. Draws are
        // independent, so a number may repeat; 3 followed by 3 takes a full turn back the other
        // way.
        const int value = Random::Range(minComboValue, maxComboValue + 1);
        list.Add(value);
        Log::Info("{} {}", turn, value);
    }
    if (setCombination) SetCombination(list[0], list[1], list[2]);
}

void Safe::SetCombination(int val0, int val1, int val2) {
    if (HasView()) netView->Call(&Safe::OnSetCombination, To::All, val0, val1, val2);
}

// The state and comboIndex are left alone, so a combination that arrives partway through applies
// from the next number due.
void Safe::OnSetCombination(int val0, int val1, int val2) {
    combination = FastList<int>{val0, val1, val2};
    Log::Info("[Safe] Combination set to {}|{}|{}", val0, val1, val2);
}

// AutoAdvance is resolved here, on the sender, so the receivers get a definite state and needn't
// agree on the current one.
void Safe::AdvanceState(State nextState) {
    if (nextState == State::AutoAdvance) nextState = State(int(state) + 1);
    Log::Info("[Safe] Advancing state: {}", EnumName(nextState));
    if (HasView()) netView->Call(&Safe::OnAdvanceState, To::All, int(nextState));
}

void Safe::PlaySound(Sound sound, Vec3 position, float volume) {
    if (HasView())
        netView->Call(&Safe::OnHandlePlaySound, To::All, int(sound), position.x, position.y, position.z, volume);
}

// Plays the miss sound alone; the clicks and the reset sound come from OnAdvanceState and
// ResetDial. Non-finite positions or volumes are dropped before they reach the audio.
void Safe::OnHandlePlaySound(int sound, float x, float y, float z, float volume) {
    if (Sound(sound) != Sound::TumblerMiss || !IsFinite(Vec3(x, y, z)) || !IsFinite(volume)) return;
    tumblerMiss.PlayAt(Vec3(x, y, z), {.volume = volume});
}

// The dial and the handle, on the client that turns them.

void Safe::OnDialStep(RotatingHandle& turned, float angle) {
    if (&turned != combo.Get() || combo->rotationSnapDegrees <= 0.0f || !IsFinite(angle)) return;
    // Snap positions count from 1: with a 45 degree snap, an angle of 90 gives 2 + 1 = 3. Before
    // the first step lastComboValue is -1, so that step counts as forwards.
    const int value = FloorToInt(angle / combo->rotationSnapDegrees) + 1;
    const int previous = lastComboValue;
    // A step across the ends goes the short way round: from the highest to the lowest is forwards, and from the
    // lowest to the highest backwards.
    const bool wrapsUp = previous == maxComboValue && value != previous - 1;
    const bool wrapsDown = previous == minComboValue && value == maxComboValue;
    const bool forwards = wrapsUp || (!wrapsDown && previous < value);
    lastComboValue = value;
    // A repeated angle is no new step, so it neither sounds a miss nor tests the number again.
    if (angle == lastComboAngle) return;
    if (!comboRotated) {
        comboRotated = true;
        Start(comboRotatedActions);
    }

    const Dir dir = forwards ? Dir::Clockwise : Dir::CounterClockwise;
    // A step the wrong way loses the progress made, and its value isn't tried as a new first
    // number. With 3, 6, 2 and the 3 just reached upwards, a step to 4 resets the dial.
    if (nextComboDir != Dir::Either && nextComboDir != dir) {
        if (state != State::Locked) {
            ResetDial();
        } else {
            PlaySound(Sound::TumblerMiss, combo->Position(), 1.0f);
        }
        lastComboAngle = angle;
        return;
    }
    // Passing over the number is enough. With 3, 6, 2, going up to 3 matches; then 2, 1, 8, 7
    // sound misses and 6 matches; then 7, 8, 1 miss and 2 frees the handle. AdvanceState runs
    // OnAdvanceState here at once, so comboIndex has already moved on by the next step.
    if (comboIndex < combination.Count() && value == combination[comboIndex]) {
        AdvanceState(State::AutoAdvance);
        nextComboDir = Opposite(dir);
    } else {
        PlaySound(Sound::TumblerMiss, combo->Position(), 1.0f);
    }
    lastComboAngle = angle;
}

// The event fires for every rotating handle, so others are filtered out. This handle is unlocked
// only in ThirdTurnUnlocked, from which AutoAdvance leads to Opened.
void Safe::OnHandleCompleted(RotatingHandle& completed) {
    if (&completed == handle.Get()) AdvanceState(State::AutoAdvance);
}

// Every client.

void Safe::OnAdvanceState(int nextState) {
    state = IsEnumMember(State(nextState)) ? State(nextState) : State::Locked;
    switch (state) {
        case State::FirstTurnUnlocked:
        case State::SecondTurnUnlocked:
            // Taken from the state rather than incremented, so hearing the same state twice can't
            // skip a number.
            comboIndex = state == State::FirstTurnUnlocked ? 1 : 2;
            (state == State::FirstTurnUnlocked ? tumblerClick01 : tumblerClick02).PlayAt(combo->Position());
            Flash(successColor);
            break;
        case State::ThirdTurnUnlocked:
            tumblerClick03.PlayAt(combo->Position());
            // The delay lets the handle's sound follow the last tumbler click instead of covering
            // it.
            CallAfter(0.2f, &Safe::DelayedHandleUnlockedSound);
            handle->locked = false;
            LockDial(true);
            Flash(successColor);
            SetHighlights(false, true);
            Start(comboUnlockedActions);
            break;
        case State::Opened:
            LockDial(true);
            handle->locked = true;
            safeOpenSound.PlayAt(door->Position());
            SetHighlights(false, false);
            // Set before the tween, since SetEmission reads it on each update. Unlike Flash, this
            // tween has no ping-pong, so the opened door stays lit.
            defaultGlowColor = successColor;
            Tweens::Value(door, 0.001f, 0.97f, 0.15f, {this, [this](float level) { SetEmission(level); }})
                .SetEase(Ease::linear);
            if (openWithDissolve) {
                Tweens::Value(door, 0.0f, 1.0f, openTime, {this, [this](float amount) {
                                                               if (doorMaterial)
                                                                   doorMaterial->SetFloat(kDissolve, amount);
                                                           }});
            } else {
                Tweens::RotateLocal(*door, openedAngles, openTime);
            }
            Start(openedActions);
            break;
        // Locked, AutoAdvance and unknown values, which became Locked above, all end in a reset.
        default: ResetDial(); break;
    }
}

void Safe::DelayedHandleUnlockedSound() {
    handleUnlocked.PlayAt(handle->Position());
}

// Changes this client only and sends nothing. lastComboValue is kept because the dial stays where
// it is, and the next step's direction is measured from there. comboRotated is kept too, so
// comboRotatedActions start once per client, not once per attempt.
void Safe::ResetDial() {
    state = State::Locked;
    nextComboDir = Dir::Either;
    comboIndex = 0;
    LockDial(false);
    handle->locked = true;
    Flash(failureColor);
    tumblerReset.PlayAt(combo->Position());
    SetHighlights(true, false);
}

void Safe::LockDial(bool dialLocked) {
    combo->locked = dialLocked;
}

void Safe::SetHighlights(bool dialOn, bool handleOn) {
    // Either highlight may be unset. With forceHighlights off, only the gaze highlight is
    // switched.
    for (const auto& [highlight, on] : {std::pair{dialHighlight, dialOn}, std::pair{handleHighlight, handleOn}}) {
        if (!highlight) continue;
        if (forceHighlights) highlight->SetForceHighlight(on);
        highlight->SetEnableGazeHighlight(on);
    }
}

void Safe::SetEmission(float level) {
    if (doorMaterial) doorMaterial->SetColor(kEmission, defaultGlowColor * LinearToGammaSpace(level));
}

// Fades up and back down once. The colour goes into the shared defaultGlowColor, so a second flash
// also recolours one still running.
void Safe::Flash(Color color) {
    defaultGlowColor = color;
    Tweens::Value(door, 0.001f, 0.97f, 0.15f, {this, [this](float level) { SetEmission(level); }})
        .SetEase(Ease::linear)
        .SetPingPong(1);
}

}  // namespace qh
