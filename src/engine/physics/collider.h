#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/base/math/geometry.h"
#include "engine/physics/raycast_hit.h"
#include "engine/physics/triangle.h"
#include "engine/scene/component.h"

namespace qh {

class RigidBody;

namespace physics {
class Shape;
class Volume;
}  // namespace physics

/// How a surface grips and bounces.
struct PhysicsMaterial {
    /// Where two materials differ, the one named later here decides.
    enum class Combine { Average, Minimum, Multiply, Maximum };

    static void Describe(Type<PhysicsMaterial>& type);

    float dynamicFriction = 0.6f;
    float staticFriction = 0.6f;
    float bounciness = 0.0f;
    Combine frictionCombine = Combine::Average;
    Combine bounceCombine = Combine::Average;
};

/// A form that queries hit and bodies meet. It belongs to the nearest body on or above its object.
class Collider : public Component {
public:
    static void Describe(Type<Collider>& type);

    Collider();
    ~Collider() override;

    /// A trigger stops nothing, and reports what enters it.
    bool IsTrigger() const { return isTrigger; }
    void SetTrigger(bool value);
    /// In the object's space.
    Vec3 Center() const { return center; }
    void SetCenter(Vec3 value) { Resize(center, value); }

    /// The object's layer, and Walkable too if the collider is marked so.
    LayerMask Layers() const {
        return walkable ? LayerMask{GetObject().GetLayer(), Layer::Walkable} : LayerMask(GetObject().GetLayer());
    }
    /// Null for a collider that stands by itself.
    Ref<RigidBody> AttachedBody() const;

    /// In the world, also while the collider is switched off.
    Bounds GetBounds() const;
    /// The point itself if it is inside.
    Vec3 ClosestPoint(Vec3 point) const;
    /// Against this collider alone, whatever its layer; nothing while it is switched off.
    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = kInfinity);
    /// The surface in the world, facing outwards. Round forms are approximated.
    void AppendTriangles(std::vector<Triangle>& triangles) const;

    PhysicsMaterial material;
    /// Puts the collider on the Walkable layer as well as on its object's: every floor and wall needs this.
    bool walkable = false;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// The form at this scale, or null if that leaves nothing of it.
    virtual std::unique_ptr<physics::Volume> MakeVolume(Vec3 scale) const = 0;
    /// False while only queries should see the collider.
    virtual bool MeetsOthers() const { return true; }
    /// True while the form is still to be given, so that having no size is no mistake.
    virtual bool AwaitsForm() const { return false; }

    /// Sets one of the form's dimensions; a value that is not finite is refused.
    template <class T>
    void Resize(T& dimension, T value) {
        if (!IsFinite(value)) return Log::Error("[Physics] Refused a size that is not finite for {}.", DebugName());
        if (std::exchange(dimension, value) != value) FormChanged();
    }
    void FormChanged();

private:
    friend class physics::Shape;

    Vec3 center = kZero;
    bool isTrigger = false;
    std::unique_ptr<physics::Shape> shape;
};

class BoxCollider : public Collider {
public:
    static void Describe(Type<BoxCollider>& type);

    Vec3 Size() const { return size; }
    void SetSize(Vec3 value) { Resize(size, value); }

private:
    std::unique_ptr<physics::Volume> MakeVolume(Vec3 scale) const override;

    Vec3 size = kOne;
};

/// It stays round under an uneven scale, and takes the largest.
class SphereCollider : public Collider {
public:
    static void Describe(Type<SphereCollider>& type);

    float Radius() const { return radius; }
    void SetRadius(float value) { Resize(radius, value); }

private:
    std::unique_ptr<physics::Volume> MakeVolume(Vec3 scale) const override;

    float radius = 0.5f;
};

class CapsuleCollider : public Collider {
public:
    enum class Axis { X, Y, Z };

    static void Describe(Type<CapsuleCollider>& type);

    float Radius() const { return radius; }
    void SetRadius(float value) { Resize(radius, value); }
    /// From tip to tip.
    float Height() const { return height; }
    void SetHeight(float value) { Resize(height, value); }
    Axis Direction() const { return direction; }
    void SetDirection(Axis value);

private:
    std::unique_ptr<physics::Volume> MakeVolume(Vec3 scale) const override;

    float radius = 0.5f;
    float height = 1.0f;
    Axis direction = Axis::Y;
};

}  // namespace qh
