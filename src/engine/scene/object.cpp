/*
 * Keeps the object tree and its world poses consistent, and hands creation, waking and destruction
 * to Lifecycle. New objects and copies start asleep, are linked below their parent, and are woken
 * by Refresh only then, so hooks find them in place. Changes of switch or parent likewise end in
 * Refresh. Whether an object is a template or persistent is decided by its root alone.
 */
#include "engine/scene/object.h"

#include "engine/scene/destroying.h"
#include "engine/scene/internal/lifecycle.h"

namespace qh {
namespace {

Object& SleepingCopy(const Object& original, Ref<Object> parent) {
    Object& copy = Lifecycle::Copy(original);
    copy.SetName(original.Name() + "(Clone)");
    Lifecycle::Link(copy, parent.Get());
    return copy;
}

}  // namespace

Object& Object::Create(std::string name, Ref<Object> parent) {
    Object& object = Lifecycle::NewObject(std::move(name), nullptr);
    Lifecycle::Link(object, parent.Get());
    Lifecycle::Refresh(object);
    return object;
}

void Object::SetLayer(Layer value) {
    // As unsigned, -1 becomes 4294967295, so one comparison refuses negative values too. Unnamed
    // layers such as 1 and 3 are accepted.
    if (static_cast<unsigned>(value) >= kLayerCount) ThrowFault("there is no layer {}", static_cast<int>(value));
    if (std::exchange(layer, value) != value) NotifyWatchers();
}

void Object::SetActive(bool value) {
    if (std::exchange(activeSelf, value) != value) Lifecycle::Refresh(*this);
}

// Only the root's name counts; one set further down the tree is ignored.
bool Object::IsTemplate() const {
    return parent ? parent->IsTemplate() : !templateName.empty();
}

bool Object::IsPersistent() const {
    return parent ? parent->IsPersistent() : home == Home::Persistent;
}

void Object::MakePersistent() {
    if (IsPersistent()) return;
    // Must come first, because only a root's `home` is looked at. SetParent throws if the object
    // is a child in a template.
    SetParent(nullptr);
    if (home == Home::Scene) home = Home::Persistent;
}

Object& Object::Root() {
    return parent ? parent->Root() : *this;
}

// Does nothing when the parent stays the same or the object is already destroyed. The world pose
// is read before Link, because afterwards it would come from the new parent, and Refresh comes
// last so that hooks see the final pose.
void Object::SetParent(Ref<Object> newParent, Keep keep) {
    if (newParent.Get() == parent || !Id().IsAlive()) return;
    if (IsTemplate() || (newParent && newParent->IsTemplate())) ThrowFault("a template's tree cannot be changed");
    // IsWithin counts the object itself, so this also refuses an object as its own parent.
    if (newParent && newParent->IsWithin(*this)) ThrowFault("\"{}\" cannot become its own descendant", Path());

    const Vec3 position = Position();
    const Quat rotation = Rotation();
    const Vec3 scale = WorldScale();
    Lifecycle::Link(*this, newParent.Get());
    if (keep == Keep::WorldPose) {
        SetPose(position, rotation);
        const Vec3 kept = localScale;
        // With a local scale of 1, WorldScale gives just what the ancestors contribute. An object
        // of world scale 2 that lands below a parent of scale 4 reads 4 here and gets 2 / 4 = 0.5.
        SetLocalScale(Vec3(1.0f));
        const Vec3 inherited = WorldScale();
        for (int axis = 0; axis < 3; ++axis) {
            // An inherited scale of zero cannot be divided out, so that axis keeps its local
            // value.
            localScale[axis] = inherited[axis] != 0.0f ? scale[axis] / inherited[axis] : kept[axis];
        }
        // Rounding must not creep into the scale of something that is picked up a thousand times.
        SetLocalScale(Approximately(localScale, kept) ? kept : localScale);
    }
    Lifecycle::Refresh(*this);
}

bool Object::IsWithin(const Object& ancestor) const {
    return this == &ancestor || (parent && parent->IsWithin(ancestor));
}

// Takes one step and leaves the rest to the next object: "A/B" looks for child "A" and then calls
// its Find with "B". An empty step or "." stays here, and ".." above a root gives null.
Ref<Object> Object::Find(std::string_view path) {
    const std::string_view step = path.substr(0, path.find('/'));
    const auto onward = [&](Object* next) -> Ref<Object> {
        return !next || step.size() == path.size() ? next : next->Find(path.substr(step.size() + 1));
    };
    if (step.empty() || step == ".") return onward(this);
    if (step == "..") return onward(parent);
    for (Object* child : children) {
        // The first child of that name decides; a later sibling of the same name is not tried when
        // the rest of the path fails.
        if (child->name == step) return onward(child);
    }
    return nullptr;
}

// Searches each child's whole subtree before its next sibling, so a deep match can come before a
// shallower one. The object itself is not considered.
Ref<Object> Object::FindDescendant(std::string_view descendantName) const {
    for (Object* child : children) {
        if (child->name == descendantName) return child;
        if (const Ref<Object> found = child->FindDescendant(descendantName)) return found;
    }
    return nullptr;
}

std::string Object::Path() const {
    return parent ? parent->Path() + "/" + name : name;
}

Component& Object::AddComponent(const TypeInfo& type) {
    Component& component = Attach(type);
    WakeAdded(component);
    return component;
}

Component& Object::Attach(const TypeInfo& type) {
    if (!Id().IsAlive()) ThrowFault("\"{}\" has been destroyed", name);
    return Lifecycle::NewComponent(*this, type, {});
}

void Object::WakeAdded(Component& component) {
    Lifecycle::Wake(component);
}

// Methods are matched by name and number of arguments. Components without a match are passed over,
// and only calls for which CallMethod gives true are counted.
int Object::SendMessage(std::string_view method, std::span<const Value> arguments) {
    int receivers = 0;
    for (Component& component : Components()) {
        const MethodInfo* info = component.GetType().FindMethod(method, arguments.size());
        if (info && component.CallMethod(*info, arguments)) ++receivers;
    }
    return receivers;
}

Object& Instantiate(const Object& original, Ref<Object> parent) {
    Object& copy = SleepingCopy(original, parent);
    Lifecycle::Refresh(copy);
    return copy;
}

Object& Instantiate(const Object& original, Vec3 position, Quat rotation, Ref<Object> parent) {
    Object& copy = SleepingCopy(original, parent);
    // Set after linking, since a world pose depends on the parent, and before Refresh, so that the
    // first hooks already see it.
    copy.SetPose(position, rotation);
    Lifecycle::Refresh(copy);
    return copy;
}

Object& InstantiateInactive(const Object& original, Ref<Object> parent) {
    Object& copy = SleepingCopy(original, parent);
    // The switch goes off before the copy is first refreshed. If it was off already, SetActive
    // does nothing and the copy simply stays asleep.
    copy.SetActive(false);
    return copy;
}

void Destroy(Ref<Object> object, float delaySecs) {
    if (object) Lifecycle::Doom(*object, delaySecs);
}

void Destroy(Ref<Component> component, float delaySecs) {
    if (component) Lifecycle::Doom(*component, delaySecs);
}

bool IsBeingDestroyed(const Component& component) {
    return Lifecycle::IsDoomed(component);
}

void DestroyImmediate(Ref<Object> object) {
    Object* const objects[] = {object.Get()};
    // The list may hold a null at this point, so the check has to come before DestroyNow.
    if (object) Lifecycle::DestroyNow(objects);
}

void DestroyImmediate(Ref<Component> component) {
    if (component) Lifecycle::DestroyNow(*component);
}

}  // namespace qh
