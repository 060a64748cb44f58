#pragma once

#include <span>

#include "engine/scene/component.h"

namespace qh {

/// Owns every object and component, and takes them through create, enable, start, disable and destroy.
/// Any hook may re-enter, so each step checks afresh that it is still due.
class Lifecycle {
public:
    /// An object below `parent`, or outside every scene. It sleeps until Refresh or Enter reaches it.
    static Object& NewObject(std::string name, Object* parent);
    static Component& NewComponent(Object& object, const TypeInfo& type, std::string label);
    /// A sleeping deep copy outside every scene.
    static Object& Copy(const Object& original);
    static void NameTemplate(Object& root, std::string name) { root.templateName = std::move(name); }

    /// Moves an object below `parent`, or among the scene's roots when that is null. Runs no hook.
    static void Link(Object& object, Object* parent);
    /// Makes sleeping objects roots of the scene, and wakes them together.
    static void Enter(std::span<Object* const> objects);
    static const Object::List& Roots();

    /// Runs the hooks that a change of the object's switch or parent calls for.
    static void Refresh(Object& object);
    static void Wake(Component& component);
    /// Enables or disables the component, if that is due.
    static void Reconcile(Component& component);
    static void RunStarts();

    static void Doom(Object& object, float delaySecs);
    static void Doom(Component& component, float delaySecs);
    static void DestroyNow(std::span<Object* const> objects);
    static void DestroyNow(Component& component);
    /// Destroyed at the end of this frame, itself or with an ancestor.
    static bool IsDoomed(const Component& component);
    /// Destroys what is due, and frees all that has been destroyed. No hook may be on the stack.
    static void CollectGarbage();

    static void NotifyPause(bool paused);
    static void NotifyFocus(bool focused);
    static void NotifyQuit();

private:
    static void Refresh(std::span<Object* const> objects);
    static void UpdateActive(Object& object);
    static void Create(Component& component);
    static void Unlink(Object& object);
    static bool RunDestroyHooks(Object& object);
    static bool RunDestroyHook(Component& component);
    static void Bury(Object& object);
    static void Bury(Component& component);
    static Object& CopyTree(const Object& original, Object* parent, Remap& remap);
    static void CopyFields(const Object& original, Object& copy, Remap& remap);

    template <class... Args>
    static void Broadcast(void (Component::*hook)(Args...), Args... args);
};

}  // namespace qh
