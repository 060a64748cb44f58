/*
 * Finds, copies and switches scene objects, and answers a few questions about the network and
 * animators. The searches by name go down the hierarchy recursively. Several helpers take a
 * reference that may be null and then do nothing or give null or false, so callers need not test
 * first.
 */
#include "engine/animation/animator.h"
#include "engine/base/text/text.h"
#include "engine/net/network.h"
#include "engine/scene/loading/scenes.h"
#include "game/core/game_utils.h"

namespace qh {

Ref<Object> GameUtils::detail::FindChild(Ref<Object> parent, std::string_view name, bool activeOnly,
                                         bool activeParentOnly, bool (*accepts)(const Object&)) {
    if (!parent || name.empty()) return nullptr;
    // The parent's own lookup comes first, and the walk below is needed when it finds nothing or
    // finds an object that is inactive or not accepted.
    const Ref<Object> direct = parent->Find(name);
    if (direct && (!activeOnly || direct->IsActiveSelf()) && accepts(*direct)) return direct;

    for (Object& child : parent->Children()) {
        // The two flags differ: activeOnly passes over an inactive child with all that is under
        // it, while activeParentOnly still lets that child match by name but does not search below
        // it.
        if (activeOnly && !child.IsActiveSelf()) continue;
        if (child.Name() == name && accepts(child)) return child;
        if (activeParentOnly && !child.IsActiveSelf()) continue;
        if (const Ref<Object> found = FindChild(child, name, activeOnly, activeParentOnly, accepts)) return found;
    }
    return nullptr;
}

Ref<Object> GameUtils::FindChild(Ref<Object> parent, std::string_view name, bool activeOnly, bool activeParentOnly) {
    return detail::FindChild(parent, name, activeOnly, activeParentOnly, [](const Object&) { return true; });
}

int GameUtils::FindChildren(const Object& parent, std::string_view name, FastList<Ref<Object>>& children) {
    for (Object& child : parent.Children()) {
        // Matches a part of the name, so "Arm" also finds "LeftArm". The search goes on below a
        // match.
        if (Contains(child.Name(), name)) children.Add(child);
        FindChildren(child, name, children);
    }
    // The list is not cleared first, so the count includes what it held before the call.
    return children.size;
}

Ref<Object> GameUtils::Instantiate(Ref<Object> original, Ref<Object> parent) {
    if (!original) return nullptr;
    Object& copy = qh::Instantiate(*original);
    copy.SetName(original->Name());
    if (parent) {
        copy.SetParent(parent, Keep::LocalPose);
        // Under a parent the copy sits at the parent's origin without rotation, whatever pose the
        // original had.
        copy.SetLocalPose(kZero, kIdentity);
    }
    return copy;
}

Object& GameUtils::FindOrCreate(std::string_view objectName, bool dontDestroyOnLoad) {
    // An object that already exists is returned as it is; dontDestroyOnLoad acts only on a newly
    // created one.
    if (const Ref<Object> found = Scenes::FindObject(objectName)) return *found;
    Object& object = Object::Create(std::string(objectName));
    if (dontDestroyOnLoad) object.MakePersistent();
    return object;
}

void GameUtils::SetActiveSelf(Ref<Object> object, bool active) {
    if (object) object->SetActive(active);
}

void GameUtils::SetActiveRecursively(Ref<Object> object, bool active) {
    // Sets the flag of the object alone; the children's own flags stay as they were.
    SetActiveSelf(object, active);
}

bool GameUtils::IsActive(Ref<Object> object) {
    return object && object->IsActive();
}

bool GameUtils::IsNetAuthoritative() {
    // Without a connection there is no master client, so the local game decides for itself.
    return !Network::Client().IsConnected() || Network::IsMasterClient();
}

Object& Utils::FindOrCreate(std::string_view objectName) {
    return GameUtils::FindOrCreate(objectName);
}

bool AnimatorExtensions::ContainsParam(const Animator& animator, std::string_view name) {
    return animator.HasParameter(name);
}

void TransformExtensions::SetLayerRecursive(Object& object, Layer layer) {
    object.SetLayer(layer);
    for (Object& child : object.Children()) SetLayerRecursive(child, layer);
}

}  // namespace qh
