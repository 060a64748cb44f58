/*
 * Turns a controller's states and parameters into bone poses, root motion and calls of clip
 * events. The run-time state is made on first need by Started and dropped when the controller is
 * swapped; the layer players in it do the work for the calls made here. A step advances the
 * layers, runs the queued script calls, blends and applies the pose, moves the root and sends the
 * events last. Scripts and handlers run inside a step, so it holds its own share of the playback
 * and checks that this is still the current one before going on.
 */
#include "engine/animation/animator.h"

#include <algorithm>

#include "engine/animation/layer_player.h"
#include "engine/animation/step_list.h"

namespace qh {
namespace {

void ListClips(PoseMixer& mixer, const AnimatorController::Motion& motion, PoseMixer::Mask mask) {
    if (motion.clip) mixer.List(*motion.clip, mask);
    for (const AnimatorController::Motion& child : motion.children) ListClips(mixer, child, mask);
}

}  // namespace

// Shared so that a step can keep it while a script swaps the controller. The flag sits here, not
// in the animator, so a playback made in mid-step starts with its own, unset.
struct Animator::Playback : AnimatorContext {
    std::vector<LayerPlayer> layers;
    bool stepping = false;
};

void Animator::Describe(Type<Animator>& type) {
    QH_FIELDS(type, controller, speed, applyRootMotion);
    type.Early(Priority::Engine);
}

Animator::Animator() : mixer(std::make_unique<PoseMixer>()) {}

// Defined here, where PoseMixer is a whole type: the header only declares it, and the unique_ptr
// has to delete it.
Animator::~Animator() = default;

// Takes the rest pose before anything else has moved a bone.
void Animator::OnCreate() {
    Started();
}

void Animator::OnEnable() {
    StepList<Animator>::Add(*this);
}

void Animator::OnDisable() {
    // Disabling the component alone leaves the object active, and the playback keeps its place.
    // Only a deactivated object goes on to the reset.
    if (!playback || GetObject().IsActive()) return;
    playback->scriptCalls.clear();
    playback->events.clear();
    playback->ResetParameters();
    for (LayerPlayer& layer : playback->layers) layer.Reset();
}

void Animator::SetController(std::shared_ptr<AnimatorController> value) {
    controller = std::move(value);
    playback = nullptr;
    Started();
}

std::span<const std::shared_ptr<AnimationClip>> Animator::Clips() const {
    if (!controller) return {};
    return controller->clips;
}

// Gives null only without a controller. It is const because plain reads come through here too, and
// later calls return the same playback.
Animator::Playback* Animator::Started() const {
    if (playback || !controller) return playback.get();
    Object& model = GetObject();
    for (const auto& clip : controller->clips) mixer->Bind(model, *clip);
    // Solvers bend any bone after a step, and rely on the next step to undo that.
    for (size_t i = 0; i < kHumanoidBoneCount && IsHumanoid(); ++i) {
        if (const Ref<Object> bone = Bone(HumanoidBone(i))) mixer->Bind(*bone, {.position = true, .rotation = true});
    }
    playback = std::make_shared<Playback>();
    playback->controller = controller;
    playback->Lay();
    playback->ResetParameters();
    // Room for every event in a step, so that a running animator asks for no memory.
    size_t events = 0;
    for (const auto& clip : controller->clips) events += clip->events.size();
    mixer->KeepLayers(int(controller->layers.size()), LayerPlayer::kMaxVisits * playback->mostClips);
    playback->events.reserve(events);
    for (const AnimatorController::Layer& layer : controller->layers) {
        const PoseMixer::Mask mask = mixer->MaskBelow(model, layer.mask);
        for (const AnimatorController::State& state : layer.states) ListClips(*mixer, state.motion, mask);
        // The size before the insertion is the new player's index, 0 for the first. The list does
        // not grow after this loop, so pointers from LayerAt hold as long as the playback does.
        playback->layers.emplace_back(*playback, int(playback->layers.size()), mask);
    }
    return playback.get();
}

int Animator::LayerCount() const {
    return controller ? int(controller->layers.size()) : 0;
}

LayerPlayer* Animator::LayerAt(int layer) const {
    return layer >= 0 && layer < LayerCount() ? &Started()->layers[layer] : nullptr;
}

LayerPlayer* Animator::LayerWith(AnimatorId state, int layer) const {
    for (int i = 0; i < LayerCount(); ++i) {
        if ((layer == kAnyLayer || layer == i) && controller->layers[i].FindState(state) >= 0) return LayerAt(i);
    }
    return nullptr;
}

void Animator::Play(AnimatorId state, int layer, std::optional<float> normalizedTime) {
    const LayerPlayer* player = LayerWith(state, layer);
    // A fade rules this out, even for the state being left, so Play then cuts to the start of the
    // state.
    if (player && !normalizedTime && !player->IsFading() && player->Current().IsName(state)) return;
    CrossFadeSecs(state, 0.0f, layer, normalizedTime.value_or(0.0f));
}

void Animator::CrossFadeSecs(AnimatorId state, float secs, int layer, float normalizedTime) {
    LayerPlayer* player = LayerWith(state, layer);
    if (player) player->Start(player->Definition().FindState(state), normalizedTime, secs, true);
}

void Animator::CrossFade(AnimatorId state, float fraction, int layer, float normalizedTime) {
    const LayerPlayer* player = LayerWith(state, layer);
    // A fraction of 0.25 while a state of 2 seconds plays gives a fade of 0.5 seconds.
    if (player) CrossFadeSecs(state, fraction * player->Current().length, layer, normalizedTime);
}

bool Animator::HasState(AnimatorId state, int layer) const {
    return LayerWith(state, layer) != nullptr;
}

AnimatorStateInfo Animator::CurrentState(int layer) const {
    const LayerPlayer* player = LayerAt(layer);
    return player ? player->Current() : AnimatorStateInfo{};
}

AnimatorStateInfo Animator::NextState(int layer) const {
    const LayerPlayer* player = LayerAt(layer);
    return player ? player->Next() : AnimatorStateInfo{};
}

bool Animator::IsInTransition(int layer) const {
    const LayerPlayer* player = LayerAt(layer);
    return player && player->IsFading();
}

AnimatorTransitionInfo Animator::CurrentTransition(int layer) const {
    const LayerPlayer* player = LayerAt(layer);
    return player ? player->Fade() : AnimatorTransitionInfo{};
}

int Animator::IndexOf(AnimatorId parameter) const {
    return controller ? controller->FindParameter(parameter) : -1;
}

bool Animator::HasParameter(AnimatorId parameter) const {
    // Starts the playback as a read of the value would.
    return IndexOf(parameter) >= 0 && Started() != nullptr;
}

float Animator::GetFloat(AnimatorId parameter) const {
    const int index = IndexOf(parameter);
    return index >= 0 ? Started()->values[index] : 0.0f;
}

void Animator::SetFloat(AnimatorId parameter, float value) {
    // Conditions compare the stored number directly, and with a NaN there Equal, Less and Greater
    // would all be false.
    if (!IsFinite(value)) {
        Log::Error("[Animator] Refused a parameter that is not finite for \"{}\".", GetObject().Path());
        return;
    }
    if (const int index = IndexOf(parameter); index >= 0) Started()->SetValue(size_t(index), value);
}

std::string_view Animator::LayerName(int layer) const {
    const LayerPlayer* player = LayerAt(layer);
    return player ? player->Definition().name : std::string_view();
}

float Animator::LayerWeight(int layer) const {
    const LayerPlayer* player = LayerAt(layer);
    return player ? player->weight : 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight) {
    LayerPlayer* player = LayerAt(layer);
    if (player && layer > 0 && IsFinite(weight)) player->weight = Clamp01(weight);
}

const Humanoid& Animator::Bones() const {
    if (!bones) bones.emplace(GetObject());
    return *bones;
}

void Animator::Step(float secs) {
    // The flag turns away a script or event handler that calls Step again in mid-step.
    // IsInitialized goes first, since without a controller Started gives null.
    if (!IsInitialized() || Started()->stepping) return;
    secs *= speed;
    if (!IsFinite(secs)) {
        Log::Error("[Animator] Refused a step that is not finite for \"{}\".", GetObject().Path());
        return;
    }
    // Scripts and handlers may swap the controller, or deactivate or destroy this animator.
    const std::shared_ptr<Playback> stepped = playback;
    const Ref<Animator> self = this;
    // The test of self comes first, as the other two read the animator itself.
    const auto goesOn = [&] { return self && playback == stepped && GetObject().IsActive(); };

    stepped->stepping = true;
    stepped->rootMotion = {};
    // A negative speed holds the layers still instead of running them backwards: -2 times 0.02
    // seconds becomes 0.
    for (LayerPlayer& layer : stepped->layers) layer.Advance(std::max(secs, 0.0f));
    RunScripts(*stepped);
    // The countdown leaves out layer 0, which has nothing beneath it to cover: with three layers
    // it visits 2, then 1.
    if (goesOn()) {
        // From the top down, so that each layer leaves alone what a layer above it replaces whole.
        for (size_t i = stepped->layers.size(); i-- > 1;) stepped->layers[i].Cover(*mixer);
        for (const LayerPlayer& layer : stepped->layers) layer.Mix(*mixer);
        mixer->Apply();
        MoveRoot(stepped->rootMotion);
    }
    // The size is read anew each time, because a handler that deactivates and reactivates the
    // object passes the test but has emptied the list through OnDisable.
    for (size_t i = 0; i < stepped->events.size() && goesOn(); ++i) stepped->events[i]->SendTo(GetObject());
    stepped->events.clear();
    stepped->stepping = false;
}

// Calls that the scripts themselves cause wait for the next step.
void Animator::RunScripts(Playback& stepped) {
    const Ref<Animator> self = this;
    auto& calls = stepped.scriptCalls;
    // With two calls queued and a third added by the first, two run and one waits. A script that
    // deactivates the object empties the list on the way.
    for (size_t left = calls.size(); left > 0 && self && !calls.empty(); --left) {
        // Copied and taken off before it runs, because the hook may add to the list and so move
        // its storage.
        const AnimatorContext::ScriptCall call = calls.front();
        calls.erase(calls.begin());
        Guarded(self, [&] { (call.script->*call.hook)(*this, call.state, call.layer); });
    }
}

// A search by interface tries a cast on every component, so it is made again only once the components have changed.
Ref<RootMotionHandler> Animator::Handler() {
    const LiveRange<Component> components = GetObject().Components();
    bool same = components.size() == handlerSearched.size();
    size_t i = 0;
    // Lists of different size make the flag false from the start, and the short circuit then keeps
    // the index within the older list.
    for (const Component& component : components) same = same && component.Id() == handlerSearched[i++];
    if (same) return rootHandler;
    handlerSearched.clear();
    for (const Component& component : components) handlerSearched.push_back(component.Id());
    rootHandler = GetComponent<RootMotionHandler>();
    return rootHandler;
}

void Animator::MoveRoot(RootMotion motion) {
    Object& model = GetObject();
    deltaPosition = model.TransformVector(motion.move);
    deltaRotation = AngleAxis(motion.turn, kUp);
    const Ref<RootMotionHandler> handler = Handler();
    if (!handler) {
        // Multiplied on the right, the turn goes about the model's own up axis.
        if (applyRootMotion) model.SetPose(model.Position() + deltaPosition, model.Rotation() * deltaRotation);
        return;
    }
    const Ref<Animator> self = this;
    handingOver = true;
    Guarded(self, [&] { handler->OnAnimatorMove(); });
    if (self) handingOver = false;
}

}  // namespace qh
