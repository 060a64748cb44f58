/*
 * Makes, copies, links, switches and destroys objects and components, and decides when their hooks
 * run. Refresh works out which objects have changed between active and inactive, gathers their
 * components and runs the hooks due. Reconcile compares what a component should be with its
 * `running` flag, so a repeated call does nothing. First starts wait for RunStarts. Destroyed
 * things leave the tree for a graveyard, which CollectGarbage empties after carrying out the
 * destroys that have come due.
 */
#include "engine/scene/internal/lifecycle.h"

#include <algorithm>

#include "engine/scene/internal/hook_list.h"
#include "engine/scene/loading/scenes.h"

namespace qh {
namespace {

constexpr Priority kPriorities[] = {Priority::Engine, Priority::Early, Priority::Normal};

// A destroy still to be carried out. The target may be gone before its time.
struct Sentence {
    Ref<Tracked> target;
    double dueAt;
};

struct World {
    Object::List roots;
    // The components whose object has just been switched on or off. A stack: a nested switch works above its caller's.
    std::vector<Component*> switched;
    std::vector<Ref<Component>> awaitingStart;
    std::vector<Sentence> sentences;
    // Destroyed, but kept to the end of the frame for the hooks that are still running on them.
    std::vector<std::unique_ptr<Tracked>> graveyard;
};

World& world = *new World;  // never destroyed: what it holds may outlive any static

}  // namespace

Object& Lifecycle::NewObject(std::string name, Object* parent) {
    // Held by plain pointers until Bury hands it to the graveyard. Without a parent it is not
    // among the roots until it is linked.
    Object& object = *new Object(std::move(name));
    if (parent) Link(object, parent);
    return object;
}

Component& Lifecycle::NewComponent(Object& object, const TypeInfo& type, std::string label) {
    if (!type.create || !type.IsA(TypeOf<Component>())) ThrowFault("{} cannot be added to an object", type.name);
    // What `create` returns is untyped, and the Component part need not lie at its start, so
    // CastTo has to find it.
    auto& component = *static_cast<Component*>(type.CastTo(TypeOf<Component>(), type.create()));
    component.object = &object;
    component.typeInfo = &type;
    component.label = std::move(label);
    // No hook runs here: the component stays New until Wake, or until a Refresh switches its
    // object on.
    object.components.push_back(&component);
    return component;
}

Object& Lifecycle::Copy(const Object& original) {
    Remap remap;
    // The whole tree is copied before any field, so that `remap` already knows the copy of
    // whatever a field refers to, even one further on in the tree.
    Object& copy = CopyTree(original, nullptr, remap);
    // A copy of a template notes that template's name; a copy of such a copy inherits the note.
    copy.madeFrom = original.templateName.empty() ? original.madeFrom : original.templateName;
    CopyFields(original, copy, remap);
    return copy;
}

Object& Lifecycle::CopyTree(const Object& original, Object* parent, Remap& remap) {
    Object& copy = NewObject(original.name, parent);
    copy.tag = original.tag;
    copy.layer = original.layer;
    copy.activeSelf = original.activeSelf;
    copy.localPosition = original.localPosition;
    copy.localRotation = original.localRotation;
    copy.localScale = original.localScale;
    // The local values were written directly, so the basis has to be marked here.
    copy.basisStale = true;
    remap.Add(original, copy);
    for (const Component* component : original.components) {
        remap.Add(*component, NewComponent(copy, *component->typeInfo, component->label));
    }
    for (const Object* child : original.children) CopyTree(*child, &copy, remap);
    return copy;
}

void Lifecycle::CopyFields(const Object& original, Object& copy, Remap& remap) {
    // Originals and copies are paired by index, which relies on CopyTree having kept the order of
    // components and children.
    for (size_t i = 0; i < original.components.size(); ++i) {
        const Component* from = original.components[i];
        from->typeInfo->CopyFields(dynamic_cast<void*>(copy.components[i]), dynamic_cast<const void*>(from), remap);
    }
    for (size_t i = 0; i < original.children.size(); ++i) CopyFields(*original.children[i], *copy.children[i], remap);
}

void Lifecycle::Link(Object& object, Object* parent) {
    // Asked before Unlink, which clears the parent and the home.
    const bool persistent = object.IsPersistent();
    Unlink(object);
    object.parent = parent;
    object.home = persistent ? Object::Home::Persistent : Object::Home::Scene;
    (parent ? parent->children : world.roots).push_back(&object);
    object.MarkMoved();
}

void Lifecycle::Unlink(Object& object) {
    // Such an object is in no list, so the search below would give the end, which must not be
    // erased.
    if (!object.parent && object.home == Object::Home::Nowhere) return;
    Object::List& siblings = object.parent ? object.parent->children : world.roots;
    siblings.erase(std::ranges::find(siblings, &object));
    object.parent = nullptr;
    object.home = Object::Home::Nowhere;
}

void Lifecycle::Enter(std::span<Object* const> objects) {
    // The objects are linked before any hook runs, and a single Refresh keeps the order of
    // priorities across the whole group.
    for (Object* object : objects) Link(*object, nullptr);
    Refresh(objects);
}

const Object::List& Lifecycle::Roots() {
    return world.roots;
}

void Lifecycle::Refresh(Object& object) {
    Object* const objects[] = {&object};
    Refresh(objects);
}

void Lifecycle::Refresh(std::span<Object* const> objects) {
    // This call owns the entries from `first` to `last`. If they are 0 to 3, a Refresh inside a
    // hook adds its own from 3 and cuts back to 3 when done. Entries are reached by index because
    // such growth may move the vector.
    const size_t first = world.switched.size();
    for (Object* object : objects) UpdateActive(*object);
    const size_t last = world.switched.size();

    const auto forEach = [&](Priority priority, void (*step)(Component&)) {
        for (size_t i = first; i < last; ++i) {
            if (world.switched[i]->typeInfo->priority == priority) step(*world.switched[i]);
        }
    };
    // The engine's components are the first to come and the last to go, so the game's hooks can rely on them.
    for (Priority priority : {Priority::Normal, Priority::Early, Priority::Engine}) {
        forEach(priority, [](Component& component) {
            // Checked afresh, as an earlier hook may have switched the object on again.
            if (!component.object->active) Reconcile(component);
        });
    }
    // OnCreate runs throughout the group before the first OnEnable of these loops, so an enable
    // hook finds its neighbours created.
    for (Priority priority : kPriorities) forEach(priority, Create);
    for (Priority priority : kPriorities) forEach(priority, Reconcile);
    world.switched.resize(first);
}

void Lifecycle::UpdateActive(Object& object) {
    // A child follows its parent, while an object without one must have been linked among the
    // roots.
    const bool placed = object.parent ? object.parent->active : object.home != Object::Home::Nowhere;
    const bool active = placed && object.activeSelf && !object.dying;
    // The children depend on this flag, so while it stands there is no need to go down.
    if (active == object.active) return;
    object.active = active;
    for (Component* component : object.components) {
        // Routines depend on the object and not on `enabled`, so they end here and not in
        // Reconcile.
        if (!active) component->StopRoutines();
        world.switched.push_back(component);
    }
    for (Object* child : object.children) UpdateActive(*child);
}

void Lifecycle::Wake(Component& component) {
    Create(component);
    Reconcile(component);
}

void Lifecycle::Create(Component& component) {
    if (component.stage != Component::Stage::New || !component.object->active) return;
    // While the stage is Creating, Reconcile counts the component as not yet created, so
    // SetEnabled inside OnCreate brings no enable hook early.
    component.stage = Component::Stage::Creating;
    Guarded(component, [&] { component.OnCreate(); });
    // OnCreate may have destroyed its own component, and Destroyed must then stand.
    if (component.stage == Component::Stage::Creating) component.stage = Component::Stage::Created;
}

void Lifecycle::Reconcile(Component& component) {
    const bool created = component.stage == Component::Stage::Created || component.stage == Component::Stage::Started;
    const bool shouldRun = created && component.enabled && component.object->active;
    // A doomed component is not enabled any more, but one that is running goes on until it is
    // destroyed.
    if (shouldRun == component.running || (shouldRun && IsDoomed(component))) return;

    // Set before the hooks: if OnEnable calls SetEnabled(false), the nested call sees a running
    // component and gives it OnDisable.
    component.running = shouldRun;
    if (!shouldRun) {
        HookList::Delist(component);
        Guarded(component, [&] { component.OnDisable(); });
        return;
    }
    // Done before OnEnable, so that a disable from within that hook can take the component off the
    // frame lists again. One not yet started joins them in RunStarts.
    if (component.stage == Component::Stage::Started) {
        HookList::Enlist(component);
    } else {
        world.awaitingStart.push_back(component);
    }
    Guarded(component, [&] { component.OnEnable(); });
}

bool Lifecycle::IsDoomed(const Component& component) {
    // The mark is set only on the object that was destroyed, so its descendants have to look
    // upwards.
    for (const Object* object = component.object; object; object = object->parent) {
        if (object->doomed) return true;
    }
    return component.doomed;
}

void Lifecycle::RunStarts() {
    // OnStart may enable further components; they are added at the end and started in this same
    // loop.
    for (size_t i = 0; i < world.awaitingStart.size(); ++i) {
        Component* component = world.awaitingStart[i].Get();
        // A component switched off and on again before its start is queued twice. The first entry
        // makes it Started, and the second is skipped.
        if (!component || !component->running || component->stage != Component::Stage::Created) continue;
        if (IsDoomed(*component)) continue;
        component->stage = Component::Stage::Started;
        HookList::Enlist(*component);
        Guarded(component, [&] { component->OnStart(); });
    }
    world.awaitingStart.clear();
}

void Lifecycle::Doom(Object& object, float delaySecs) {
    if (object.IsTemplate()) ThrowFault("the template \"{}\" cannot be destroyed", object.Path());
    // Written this way so that NaN, like zero or less, means at once.
    if (!(delaySecs > 0.0f)) object.doomed = true;
    // With a delay of 2 at time 10 it is due at 12, and goes at the end of the first frame to
    // reach that. An object already doomed ignores the delay.
    world.sentences.push_back({object, Time::PreciseNow() + (object.doomed ? 0.0f : delaySecs)});
}

void Lifecycle::Doom(Component& component, float delaySecs) {
    if (!(delaySecs > 0.0f)) component.doomed = true;
    world.sentences.push_back({component, Time::PreciseNow() + (component.doomed ? 0.0f : delaySecs)});
}

void Lifecycle::DestroyNow(std::span<Object* const> objects) {
    // `dying` counts as inactive, so Refresh runs the disable hooks of the whole group before its
    // first destroy hook.
    for (Object* object : objects) object->dying = true;
    Refresh(objects);
    // A destroy hook may bring further components into the subtrees.
    for (bool again = true; again;) {
        again = false;
        for (Object* object : objects) again |= RunDestroyHooks(*object);
    }
    for (size_t i = objects.size(); i-- > 0;) {
        // A hook may have destroyed this one already, or it lay within another of the group.
        // Burying it twice would free it twice.
        if (!objects[i]->Id().IsAlive()) continue;
        Unlink(*objects[i]);
        Bury(*objects[i]);
    }
}

void Lifecycle::DestroyNow(Component& component) {
    // The hooks may have destroyed the component's object, and the component with it.
    if (!RunDestroyHook(component) || !component.Id().IsAlive()) return;
    std::erase(component.object->components, &component);
    Bury(component);
}

bool Lifecycle::RunDestroyHooks(Object& object) {
    bool any = false;
    for (Component& component : object.Components()) any |= RunDestroyHook(component);
    for (Object& child : object.Children()) any |= RunDestroyHooks(child);
    return any;
}

bool Lifecycle::RunDestroyHook(Component& component) {
    // Marked first, so that a destroy from inside the hooks stops at the next line. Reconcile also
    // takes Destroyed as a reason not to run, which brings OnDisable before OnDestroy.
    const Component::Stage stage = std::exchange(component.stage, Component::Stage::Destroyed);
    if (stage == Component::Stage::Destroyed) return false;
    Reconcile(component);
    if (stage != Component::Stage::New) Guarded(component, [&] { component.OnDestroy(); });
    return true;
}

void Lifecycle::Bury(Object& object) {
    // Parts go in before the object that held them, and CollectGarbage frees from the front, so a
    // component's `object` is still there in its destructor.
    for (Component* component : std::exchange(object.components, {})) Bury(*component);
    for (Object* child : std::exchange(object.children, {})) Bury(*child);
    object.parent = nullptr;
    object.home = Object::Home::Nowhere;
    object.dying = true;
    object.Retire();
    world.graveyard.emplace_back(&object);
}

void Lifecycle::Bury(Component& component) {
    // The object may live on, and must not keep a pointer to a component that will be freed.
    erase_if(component.object->watchers,
             [&](const Object::Watcher& watcher) { return watcher.component == &component; });
    component.Retire();
    world.graveyard.emplace_back(&component);
}

void Lifecycle::CollectGarbage() {
    for (size_t i = 0; i < world.sentences.size(); ++i) {
        // A copy, reached by index, since a destroy hook may add sentences and move the vector.
        // Those already due are carried out in this loop as well.
        const Sentence sentence = world.sentences[i];
        if (sentence.dueAt > Time::PreciseNow()) continue;
        DestroyImmediate(sentence.target.As<Object>());
        DestroyImmediate(sentence.target.As<Component>());
    }
    // Also drops sentences whose target was destroyed in some other way.
    std::erase_if(world.sentences, [](const Sentence& sentence) { return !sentence.target; });
    // Each entry is emptied before its destructor runs, so a destructor that buries more can grow
    // the vector, and the loop reaches the newcomers too.
    for (size_t i = 0; i < world.graveyard.size(); ++i) std::exchange(world.graveyard[i], nullptr).reset();
    world.graveyard.clear();
}

template <class... Args>
void Lifecycle::Broadcast(void (Component::*hook)(Args...), Args... args) {
    for (const Ref<Component>& component : Scenes::FindAll<Component>()) {
        // An earlier hook in this loop may have destroyed the component. One that never had
        // OnCreate is passed over.
        if (!component || component->stage == Component::Stage::New) continue;
        Guarded(component, [&] { (component.Get()->*hook)(args...); });
    }
}

void Lifecycle::NotifyPause(bool paused) {
    Broadcast(&Component::OnPause, paused);
}

void Lifecycle::NotifyFocus(bool focused) {
    Broadcast(&Component::OnFocus, focused);
}

void Lifecycle::NotifyQuit() {
    Broadcast(&Component::OnQuit);
}

}  // namespace qh
