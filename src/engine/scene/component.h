#pragma once

#include "engine/base/event.h"
#include "engine/base/text/log.h"
#include "engine/scene/object.h"
#include "engine/scene/routine.h"
#include "engine/scene/time.h"

namespace qh {

class Collider;
struct Collision;

/// Behaviour or data on an object. The engine calls its hooks, and a fault in one ends only that call.
class Component : public Tracked {
public:
    static void Describe(Type<Component>& type);

    Component() = default;
    Component(const Component&) = delete;
    std::string DebugName() const override;

    Object& GetObject() const { return *object; }
    const TypeInfo& GetType() const { return *typeInfo; }
    /// What content wrote after "#" to tell this from others of its type on the object.
    const std::string& Label() const { return label; }

    bool IsEnabled() const { return enabled; }
    void SetEnabled(bool value);
    /// True from the enable hook until the disable hook.
    bool IsActiveAndEnabled() const { return running; }

    const std::string& Name() const { return object->Name(); }
    Vec3 Position() const { return object->Position(); }
    Quat Rotation() const { return object->Rotation(); }
    Vec3 Forward() const { return object->Forward(); }

    template <class T>
    Ref<T> GetComponent() const {
        return object->GetComponent<T>();
    }
    template <class T>
    Ref<T> GetComponentInParent() const {
        return object->GetComponentInParent<T>();
    }
    template <class T>
    Ref<T> GetComponentInChildren(Inactive inactive = Inactive::Skip) const {
        return object->GetComponentInChildren<T>(inactive);
    }
    template <class T>
    std::vector<Ref<T>> GetComponents() const {
        return object->GetComponents<T>();
    }
    template <class T>
    std::vector<Ref<T>> GetComponentsInChildren(Inactive inactive = Inactive::Skip) const {
        return object->GetComponentsInChildren<T>(inactive);
    }

    /// Timed calls count game time, stack, survive deactivation and die with the component.
    template <class T>
    void CallAfter(float secs, void (T::*method)()) {
        Schedule(static_cast<TimedMethod>(method), secs, 0.0f);
    }
    template <class T>
    void CallRepeating(float firstSecs, float intervalSecs, void (T::*method)()) {
        Schedule(static_cast<TimedMethod>(method), firstSecs, intervalSecs);
    }
    template <class T>
    void CancelCalls(void (T::*method)()) {
        Unschedule(static_cast<TimedMethod>(method));
    }
    void CancelCalls() { Unschedule(nullptr); }
    template <class T>
    bool IsCallPending(void (T::*method)()) const {
        return IsScheduled(static_cast<TimedMethod>(method));
    }

    /// Runs the routine to its first wait. It ends when the object is deactivated, and never starts on an inactive one.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutines();

    /// Calls a method of this component's type. False when the arguments do not fit; a fault inside stays there.
    bool CallMethod(const MethodInfo& method, std::span<const Value> arguments);

    /// Contacts reach a disabled component too.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}

protected:
    /// Once, when the object is first active; also on a disabled component.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    /// Once, before the first frame hook.
    virtual void OnStart() {}
    virtual void OnDisable() {}
    /// Only after OnCreate has run.
    virtual void OnDestroy() {}
    virtual void OnPause(bool /*paused*/) {}
    virtual void OnFocus(bool /*focused*/) {}
    virtual void OnQuit() {}

private:
    friend class HookList;
    friend class Lifecycle;
    friend class TimedCalls;

    using TimedMethod = void (Component::*)();
    enum class Stage : uint8_t { New, Creating, Created, Started, Destroyed };

    // These three take the component off their list for good, so a frame costs only those who override them.
    // They are private so that no override calls them by mistake.
    virtual void OnFrame();
    virtual void OnLateFrame();
    virtual void OnPhysicsStep();

    void Schedule(TimedMethod method, float secs, float intervalSecs);
    void Unschedule(TimedMethod method);
    bool IsScheduled(TimedMethod method) const;

    Object* object = nullptr;
    const TypeInfo* typeInfo = nullptr;
    std::string label;
    std::array<int, 3> hookSlots{-1, -1, -1};
    Stage stage = Stage::New;
    bool enabled = true;
    bool running = false;
    bool doomed = false;
    bool hasRoutines = false;
};

/// Copies the component's object, and gives the copy's component.
template <std::derived_from<Component> T, class... Placement>
Ref<T> Instantiate(const T& original, const Placement&... placement) {
    return Instantiate(original.GetObject(), placement...).template GetComponent<T>();
}

}  // namespace qh
