/*
 * Queues scene loads and carries them out in order, one stage at a time, when AdvanceSceneLoads
 * runs. A scene is first built asleep below a holder object outside every scene, so a broken file
 * is found before the old scene is touched. Enter then clears the old roots if asked to, moves the
 * holder's children in and wakes them together. LoadNow takes the same two steps without the
 * queue. The searches at the end walk the trees of the current roots.
 */
#include "engine/scene/loading/scenes.h"

#include <deque>

#include "engine/base/text/text.h"
#include "engine/scene/internal/builder.h"
#include "engine/scene/internal/clock.h"
#include "engine/scene/internal/lifecycle.h"
#include "engine/scene/internal/loading.h"
#include "engine/scene/loading/content.h"

namespace qh {
namespace {

// `load` is shared with the caller, who follows the progress and can hold the scene back through
// it. `built` stays null until the holder has been built in full.
struct Request {
    std::string name;
    LoadMode mode;
    bool entersAtOnce;
    std::shared_ptr<SceneLoad> load = std::make_shared<SceneLoad>();
    Ref<Object> built;
};

std::deque<Request> requests;
std::string activeName;
std::vector<std::string> loadedNames;

// Gives the name as the file spells it, so that "SALOON" finds "saloon" and the path made from it
// matches the index, which does heed case.
std::optional<std::string> StoredName(std::string_view name) {
    for (std::string& stored : Content::List("scenes", ".json")) {
        if (EqualsIgnoreCase(stored, name)) return std::move(stored);
    }
    return std::nullopt;
}

Object& Build(const std::string& name) {
    Object& holder = Lifecycle::NewObject(name, nullptr);
    Builder::BuildScene(holder, fmt::format("scenes/{}.json", name));
    return holder;
}

void Enter(Object& holder, LoadMode mode) {
    // A copy, because OnLoaded still needs the name after the holder has been destroyed.
    const std::string name = holder.Name();
    if (mode == LoadMode::Replace) {
        DestroyRoots(false);
        activeName = name;
        loadedNames.clear();
        Clock::NoteSceneLoad();
    }
    loadedNames.push_back(name);
    Scenes::OnEntering.Raise(holder, mode);
    // Entering makes these objects roots and so takes them from the holder, hence the separate
    // list. It is filled after OnEntering, so it includes what a listener has added below the
    // holder.
    std::vector<Object*> objects;
    for (Object& object : holder.Children()) objects.push_back(&object);
    Lifecycle::Enter(objects);
    // The holder has no children left by now, so nothing of the scene goes with it.
    DestroyImmediate(holder);
    Scenes::OnLoaded.Raise(name, mode);
}

std::shared_ptr<SceneLoad> Ask(std::string_view name, LoadMode mode, bool entersAtOnce) {
    const std::optional<std::string> stored = StoredName(name);
    if (!stored) {
        Log::Error("[Scenes] There is no scene \"{}\".", name);
        return nullptr;
    }
    return requests.emplace_back(Request{*stored, mode, entersAtOnce}).load;
}

/// Gives whether the request has ended.
bool Advance(Request& request) {
    // A waiting request passes here again in later frames, and `built` keeps it from being built
    // twice. An asynchronous load stops at 0.9 in its first pass and can enter in the next.
    if (!request.built) {
        try {
            request.built = Build(request.name);
        } catch (const std::exception& fault) {
            request.load->error = fault.what();
            ReportFault("", fault.what());
            Scenes::OnRefused.Raise(request.name, request.load->error, request.mode);
            // A broken scene counts as ended, so that the loads behind it get their turn.
            return true;
        }
        request.load->progress = SceneLoad::kReady;
        if (!request.entersAtOnce) return false;
    }
    if (!request.load->allowActivation) return false;
    // Hooks and listeners may ask for more loads here. Appending to a deque leaves references to
    // its elements valid, so `request` can still be used afterwards.
    Enter(*request.built, request.mode);
    request.load->progress = 1.0f;
    return true;
}

// Goes depth first, an object before its children. With Inactive::Skip an inactive object hides
// its whole subtree.
template <class Visit>
void VisitTree(LiveRange<Object, Object::List> objects, Inactive inactive, const Visit& visit) {
    for (Object& object : objects) {
        if (!object.IsActive() && inactive == Inactive::Skip) continue;
        Object::CountSearched();
        visit(object);
        VisitTree(object.Children(), inactive, visit);
    }
}

}  // namespace

constinit Event<Object&, LoadMode> Scenes::OnEntering;
constinit Event<const std::string&, LoadMode> Scenes::OnLoaded;
constinit Event<const std::string&, const std::string&, LoadMode> Scenes::OnRefused;

bool Scenes::Exists(std::string_view name) {
    return StoredName(name).has_value();
}

const std::string& Scenes::ActiveName() {
    return activeName;
}

const std::vector<std::string>& Scenes::LoadedNames() {
    return loadedNames;
}

std::shared_ptr<SceneLoad> Scenes::Load(std::string_view name, LoadMode mode) {
    return Ask(name, mode, true);
}

std::shared_ptr<SceneLoad> Scenes::LoadAsync(std::string_view name, LoadMode mode) {
    return Ask(name, mode, false);
}

bool Scenes::Loading() {
    return !requests.empty();
}

void Scenes::LoadNow(std::string_view name, LoadMode mode) {
    const std::optional<std::string> stored = StoredName(name);
    if (!stored) throw ContentError(fmt::format("there is no scene \"{}\"", name));
    // Build runs before Enter is called, so when it throws, the old scene has not been touched.
    Enter(Build(*stored), mode);
}

LiveRange<Object, Object::List> Scenes::Roots() {
    return LiveRange<Object, Object::List>(Lifecycle::Roots());
}

// The first name may match at any depth, not only among the roots. For "Root/Child", `first` is
// "Root" and the rest is "/Child", whose empty first step stays on the object before going on to
// "Child". For a plain "Root" the rest is empty and Find gives the object itself.
Ref<Object> Scenes::FindObject(std::string_view nameOrPath, Inactive inactive) {
    const std::string_view first = nameOrPath.substr(0, nameOrPath.find('/'));
    Ref<Object> found;
    VisitTree(Roots(), inactive, [&](Object& object) {
        if (found || object.Name() != first) return;
        const Ref<Object> candidate = object.Find(nameOrPath.substr(first.size()));
        // Object::Find also passes through inactive children, so the end of the path needs its own
        // check. If it fails, the walk goes on to the next object of that first name.
        if (candidate && (candidate->IsActive() || inactive == Inactive::Include)) found = candidate;
    });
    return found;
}

void AdvanceSceneLoads() {
    // A load that the new scene asks for waits a frame, so that the scene starts first.
    for (size_t due = requests.size(); due > 0 && Advance(requests.front()); --due) {
        requests.front().load->isDone = true;
        requests.pop_front();
    }
}

void DestroyRoots(bool persistentToo) {
    // The hooks of what goes may leave new objects behind, though not without end.
    constexpr int kMostRounds = 8;
    for (int round = 0; round < kMostRounds; ++round) {
        // Collected first, since destroying roots changes the list being walked.
        std::vector<Object*> leaving;
        for (Object* root : Lifecycle::Roots()) {
            if (persistentToo || !root->IsPersistent()) leaving.push_back(root);
        }
        if (leaving.empty()) break;
        Lifecycle::DestroyNow(leaving);
    }
    if (!persistentToo) return;
    // Scenes that are built but still waiting are not among the roots, so they go separately.
    // `built` is null for a request not yet begun, and DestroyImmediate ignores that.
    for (const Request& request : std::exchange(requests, {})) DestroyImmediate(request.built);
}

}  // namespace qh
