#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/inline_list.h"
#include "engine/base/math/math.h"
#include "engine/base/ref.h"
#include "engine/scene/layers.h"
#include "engine/scene/live_range.h"
#include "engine/scene/types/type.h"

namespace qh {

class MoveWatch;

/// Whether a search below an object enters inactive children. The object itself is always looked at.
enum class Inactive { Skip, Include };

/// Which pose of an object stays when it changes parent.
enum class Keep { WorldPose, LocalPose };

/// A named node of the scene tree, with a pose and components. A template is one that stands outside every scene.
class Object final : public Tracked {
public:
    /// Children and roots: most objects have none or a few, and many take a child for a while (a decal, a cartridge).
    using List = InlineList<Object*, 4>;

    /// A new, active, empty object in the scene.
    static Object& Create(std::string name, Ref<Object> parent = nullptr);

    Object(const Object&) = delete;
    std::string DebugName() const override { return Path(); }

    const std::string& Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }
    const std::string& Tag() const { return tag; }
    void SetTag(std::string value) { tag = std::move(value); }
    Layer GetLayer() const { return layer; }
    void SetLayer(Layer value);

    /// Whether this and all its parents are switched on, in a scene.
    bool IsActive() const { return active; }
    bool IsActiveSelf() const { return activeSelf; }
    /// Runs the create, enable or disable hooks of the subtree before it returns.
    void SetActive(bool value);

    bool IsTemplate() const;
    /// The name under which Templates::Find gives this object; empty for all but a template's root.
    const std::string& TemplateName() const { return templateName; }
    /// For the root of a copy, the name of the template that it was copied from, through any copies between; else
    /// empty.
    const std::string& MadeFrom() const { return madeFrom; }
    bool IsPersistent() const;
    /// Lets this subtree outlive scene loads; a child leaves its parent for that.
    void MakePersistent();

    Ref<Object> Parent() const { return parent; }
    Object& Root();
    void SetParent(Ref<Object> newParent, Keep keep = Keep::WorldPose);
    /// True for `ancestor` itself too.
    bool IsWithin(const Object& ancestor) const;
    LiveRange<Object, List> Children() const { return LiveRange<Object, List>(children); }
    int ChildCount() const { return static_cast<int>(children.size()); }
    Object& Child(int index) const { return *At(children, index); }
    /// A child by name or by a path such as "Arm/Hand" or "../Door", active or not.
    Ref<Object> Find(std::string_view path);
    /// The first object of that name anywhere below, depth first, active or not.
    Ref<Object> FindDescendant(std::string_view descendantName) const;
    std::string Path() const;

    Vec3 LocalPosition() const { return localPosition; }
    Quat LocalRotation() const { return localRotation; }
    Vec3 LocalScale() const { return localScale; }
    void SetLocalPosition(Vec3 position) { SetLocalPose(position, localRotation); }
    void SetLocalRotation(Quat rotation) { SetLocalPose(localPosition, rotation); }
    void SetLocalPose(Vec3 position, Quat rotation);
    void SetLocalScale(Vec3 scale);

    Vec3 Position() const {
        if (!(known & kKnowsPosition)) RefreshPosition();
        return Vec3(worldMatrix[3]);
    }
    Quat Rotation() const {
        if (!(known & kKnowsRotation)) RefreshRotation();
        return worldRotation;
    }
    /// The scale along this object's own axes; approximate under a rotated, unevenly scaled parent.
    Vec3 WorldScale() const;
    Vec3 Forward() const { return Rotation() * kForward; }
    Vec3 Right() const { return Rotation() * kRight; }
    Vec3 Up() const { return Rotation() * kUp; }
    void SetPosition(Vec3 position);
    void SetRotation(Quat rotation);
    void SetPose(Vec3 position, Quat rotation);
    void LookAt(Vec3 point, Vec3 up = kUp);
    /// Turns about a world axis through `point`.
    void RotateAround(Vec3 point, Vec3 axis, float degrees);

    const Mat4& WorldMatrix() const {
        if (!(known & kKnowsAxes)) RefreshWorldPose();
        return worldMatrix;
    }
    Vec3 TransformPoint(Vec3 local) const { return Vec3(WorldMatrix() * Vec4(local, 1.0f)); }
    Vec3 TransformVector(Vec3 local) const { return Vec3(WorldMatrix() * Vec4(local, 0.0f)); }
    Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
    /// Gives 0 along an axis that is scaled to nothing.
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 InverseTransformVector(Vec3 world) const;
    Vec3 InverseTransformDirection(Vec3 world) const { return glm::conjugate(Rotation()) * world; }

    /// On an active object the component is created and enabled before this returns.
    template <class T>
    T& AddComponent() {
        return static_cast<T&>(AddComponent(TypeOf<T>()));
    }
    /// `setUp` gets the component before its first hook.
    template <class T, class SetUp>
    T& AddComponent(SetUp setUp) {
        return static_cast<T&>(AddComponent(TypeOf<T>(), [&](auto& component) { setUp(static_cast<T&>(component)); }));
    }
    template <class SetUp>
    Component& AddComponent(const TypeInfo& type, SetUp setUp) {
        Component& component = Attach(type);
        setUp(component);
        WakeAdded(component);
        return component;
    }
    Component& AddComponent(const TypeInfo& type);
    LiveRange<Component> Components() const { return LiveRange<Component>(components); }

    /// T is a class, a base class or an interface. Searches look at this object first, and go depth first.
    template <class T>
    Ref<T> GetComponent() const {
        for (auto* component : components) {
            if (T* found = Cast<T>(component)) return found;
        }
        return nullptr;
    }
    template <class T>
    Ref<T> GetComponentInParent() const {
        const Ref<T> found = GetComponent<T>();
        return found || !parent ? found : parent->GetComponentInParent<T>();
    }
    template <class T>
    Ref<T> GetComponentInChildren(Inactive inactive = Inactive::Skip) const {
        ++searched;
        Ref<T> found = GetComponent<T>();
        for (size_t i = 0; !found && i < children.size(); ++i) {
            if (children[i]->IsSearched(inactive)) found = children[i]->GetComponentInChildren<T>(inactive);
        }
        return found;
    }
    template <class T>
    std::vector<Ref<T>> GetComponents() const {
        std::vector<Ref<T>> found;
        CollectOwn(found);
        return found;
    }
    template <class T>
    std::vector<Ref<T>> GetComponentsInChildren(Inactive inactive = Inactive::Skip) const {
        std::vector<Ref<T>> found;
        CollectComponents(found, inactive);
        return found;
    }
    /// Appends what GetComponentsInChildren gives, for a caller that keeps its list.
    template <class T>
    void CollectComponents(std::vector<Ref<T>>& found, Inactive inactive) const {
        ++searched;
        CollectOwn(found);
        for (const Object* child : children) {
            if (child->IsSearched(inactive)) child->CollectComponents(found, inactive);
        }
    }

    /// Calls `visit` with each component that GetComponentsInChildren gives, in its order, without making a list: for
    /// a frame that must not ask for memory. `visit` may change the components but not add, remove or move any.
    template <class T, class Visit>
    void ForEachComponentInChildren(Visit&& visit, Inactive inactive = Inactive::Skip) const {
        ++searched;
        for (auto* component : components) {
            if (T* match = Cast<T>(component)) visit(*match);
        }
        for (const Object* child : children) {
            if (child->IsSearched(inactive)) child->ForEachComponentInChildren<T>(visit, inactive);
        }
    }

    /// The objects that searches below an object or over the scene have looked at on this thread, since it began: what
    /// they cost, for a test that something costs the same however large the scene has grown.
    static uint64_t SearchedObjects() { return searched; }
    /// For a search that walks the objects itself.
    static void CountSearched() { ++searched; }

    /// Calls the described method on every component here that has it, enabled or not. Gives how many took it.
    int SendMessage(std::string_view method, std::span<const Value> arguments = {});

private:
    friend class Lifecycle;
    friend class MoveWatch;

    enum class Home : uint8_t { Scene, Persistent, Nowhere };

    struct Watcher {
        MoveWatch* watch;
        Component* component;
        bool queued;
    };

    explicit Object(std::string name) : name(std::move(name)) {}

    static inline thread_local uint64_t searched = 0;

    template <class T, class From>
    static T* Cast(From* component) {
        return dynamic_cast<T*>(component);
    }
    template <class T>
    void CollectOwn(std::vector<Ref<T>>& found) const {
        for (auto* component : components) {
            if (T* match = Cast<T>(component)) found.push_back(match);
        }
    }
    bool IsSearched(Inactive inactive) const { return activeSelf || inactive == Inactive::Include; }

    Component& Attach(const TypeInfo& type);
    void WakeAdded(Component& component);
    void MarkMoved();
    void NotifyWatchers();
    void RefreshWorldPose() const;
    void RefreshPosition() const;
    void RefreshRotation() const;

    Object* parent = nullptr;
    List children;
    std::vector<Component*> components;
    InlineList<Watcher, 2> watchers;  ///< a body and its collider on one object, watched from when it first moves

    Vec3 localPosition{0.0f};
    Quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale{1.0f};
    mutable glm::mat3 localBasis{1.0f};  ///< the local axes, each times its scale
    mutable bool basisStale = true;      ///< set with each change of the local pose or scale
    mutable Mat4 worldMatrix{1.0f};
    mutable Quat worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    /// Which parts of the world pose are worked out: each only when it is first read after a move, as many reads want
    /// the position or the rotation alone. Where the axes are known, so is all. None is known (the object is stale)
    /// only if none is known of any descendant either, and all their watchers are queued.
    enum Knows : uint8_t { kKnowsNothing = 0, kKnowsPosition = 1, kKnowsRotation = 2, kKnowsAxes = 4, kKnowsAll = 7 };
    mutable uint8_t known = kKnowsNothing;

    bool activeSelf = true;
    bool active = false;
    bool doomed = false;        ///< to be destroyed at the end of the frame
    bool dying = false;         ///< being destroyed now
    Home home = Home::Nowhere;  ///< counts only on a root
    Layer layer = Layer::Default;
    std::string name;
    std::string tag;
    std::string templateName;
    std::string madeFrom;
};

/// A deep copy in the scene, named with "(Clone)". It keeps the original's local pose.
Object& Instantiate(const Object& original, Ref<Object> parent = nullptr);
Object& Instantiate(const Object& original, Vec3 position, Quat rotation, Ref<Object> parent = nullptr);
/// A copy that runs no hook until it is activated.
Object& InstantiateInactive(const Object& original, Ref<Object> parent = nullptr);

/// Destroys at the end of the frame, or of the frame in which `delaySecs` of game time have passed. Null is harmless.
void Destroy(Ref<Object> object, float delaySecs = 0.0f);
void Destroy(Ref<Component> component, float delaySecs = 0.0f);
void DestroyImmediate(Ref<Object> object);
void DestroyImmediate(Ref<Component> component);

}  // namespace qh
