// Hand poses, gestures, showing the model and putting it back in its authored pose.
#include <array>

#include "engine/animation/animator.h"
#include "engine/base/enum.h"
#include "game/body/eyes.h"
#include "game/body/tracked/tracked_body.h"

namespace qh {
namespace {

struct GestureNames {
    std::string_view display;
    std::string_view animation;
};

// NamesOf indexes this table by the gesture's number, so the rows must stay in the order of the
// enum.
constexpr std::array<GestureNames, 12> kGestures{{
    {"Going Down", "Gesture_Taunt_GoingDown"},
    {"You Stink", "Gesture_Taunt_YouStink"},
    {"Chest Pound", "Gesture_Taunt_ChestPound"},
    {"Dance", "Gesture_Taunt_Dance"},
    {"Number One", "Gesture_Celebration_NumberOne"},
    {"Fist Pump", "Gesture_Celebration_FistPump"},
    {"Victory", "Gesture_Celebration_Victory"},
    {"The ZQV", "Gesture_Celebration_TheZQV"},
    {"Wave", "Gesture_Social_Wave"},
    {"Bow", "Gesture_Social_Bow"},
    {"Facepalm", "Gesture_Social_FacePalm"},
    {"Laughter", "Gesture_Social_Laugh"},
}};

// Gives null for a number outside the table; a negative one becomes a huge index through the cast
// and is caught by the same test.
const GestureNames* NamesOf(Gesture gesture) {
    const auto index = size_t(gesture);
    return index < kGestures.size() ? &kGestures[index] : nullptr;
}

constexpr int kRightHandLayer = 1;
constexpr int kLeftHandLayer = 2;

}  // namespace

std::string_view TrackedBody::GetDisplayNameForGesture(Gesture gesture) {
    const GestureNames* names = NamesOf(gesture);
    return names ? names->display : "Unkown";
}

std::string_view TrackedBody::GetAnimationNameForGesture(Gesture gesture) {
    if (const GestureNames* names = NamesOf(gesture)) return names->animation;
    Log::Error("[TrackedBody] GetAnimationNameForGesture: unmapped gesture: {}", int(gesture));
    return {};
}

// Gives 0 without an animator, a mapped name or a matching clip. The loop runs to its end, so the
// last of several clips with the same name counts.
float TrackedBody::GetLengthOfGestureAnimation(Gesture gesture) const {
    const std::string_view name = GetAnimationNameForGesture(gesture);
    if (name.empty() || !animator) return 0.0f;
    float length = 0.0f;
    for (const std::shared_ptr<AnimationClip>& clip : animator->Clips()) {
        if (clip && clip->name == name) length = clip->length;
    }
    return length;
}

void TrackedBody::PlayGesture(Gesture gesture) {
    if (!animator || !NamesOf(gesture)) return;
    // The state is found by the enumerator's own name, not by the names in the table, so renaming
    // an enumerator breaks its gesture.
    animator->CrossFadeSecs(AnimatorId(EnumName(gesture)), 0.2f);
    doingGesture = true;
}

void TrackedBody::StopGesture() {
    doingGesture = false;
}

void TrackedBody::SetHandPoses(HandPose left, HandPose right) {
    if (!animator || !animator->GetObject().IsActive()) return;
    // A peer's pose may be any number: StateOf gives nothing for what is no pose.
    const auto pose = [&](HandPose wanted, HandPose& last, int layer) {
        const std::string_view state = StateOf(wanted);
        // Asking again for the current pose does not restart the fade. The last pose changes only
        // once a fade has been started, so a call that returned early because the model was
        // inactive can simply be repeated.
        if (state.empty() || wanted == last) return;
        animator->CrossFadeSecs(AnimatorId(state), 0.1f, layer);
        last = wanted;
    };
    pose(left, lastLeftPose, kLeftHandLayer);
    pose(right, lastRightPose, kRightHandLayer);
}

void TrackedBody::SetLookAtTarget(Ref<Object> target) {
    if (!target) return;
    if (!eyes) return Log::Warning("[TrackedBody] Calling SetLookAtTarget before the Eyes component has been added.");
    eyes->lookAtTarget = target;
}

void TrackedBody::ShowModels(bool to) {
    if (!initiated || isVisible == to) return;
    // Reset before activation, so that a model which fell as a ragdoll does not reappear in its
    // fallen pose.
    if (to) ResetPose();
    if (const Ref<Object> model = Model()) model->SetActive(to);
    isVisible = to;
}

// Entry 0 is the model's root and takes the body's world pose. The pose and name lists leave the
// root out, so child i uses entry i - 1: child 5 reads entry 4.
void TrackedBody::ResetPose() {
    if (children.empty()) return;
    if (const Ref<Object> root = children.front()) root->SetPose(Position(), Rotation());
    for (size_t i = 1; i < children.size(); ++i) {
        const Ref<Object> child = children[i];
        if (!child) {
            // The flag is shared by all children, so a body reports one missing child and then
            // skips the rest silently.
            if (std::exchange(loggedException, true)) continue;
            Log::Error("[TrackedBody] ResetPose Exception: Child '{}' at index {} on '{}' is null!", childNames[i - 1],
                       i, Name());
            continue;
        }
        child->SetLocalPose(defaultLocalPositions[i - 1], defaultLocalRotations[i - 1]);
    }
}

}  // namespace qh
