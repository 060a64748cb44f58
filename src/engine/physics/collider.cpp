/*
 * Ties each collider component to a physics shape that it owns. Enabling puts the shape into the
 * world and disabling takes it out, while edits to the form pass through FormChanged. Queries ask
 * the world for the current shape before they use it. The kinds of collider at the end differ only
 * in their fields and in MakeVolume, which applies the object's scale; position and rotation stay
 * with the shape.
 */
#include "engine/physics/collider.h"

#include "engine/physics/internal/world.h"

namespace qh {

using physics::TheWorld;

void PhysicsMaterial::Describe(Type<PhysicsMaterial>& type) {
    QH_FIELDS(type, dynamicFriction, staticFriction, bounciness, frictionCombine, bounceCombine);
}

void Collider::Describe(Type<Collider>& type) {
    QH_FIELDS(type.Early(Priority::Engine), center, isTrigger, walkable, material);
}

Collider::Collider() : shape(std::make_unique<physics::Shape>(*this)) {}

Collider::~Collider() = default;

void Collider::OnCreate() {
    if (IsEnabled()) TheWorld().AddEarly(*shape);
}

void Collider::OnEnable() {
    TheWorld().Add(*shape);
}

void Collider::OnDisable() {
    TheWorld().Remove(*shape);
}

void Collider::OnDestroy() {
    TheWorld().Remove(*shape);
}

void Collider::SetTrigger(bool value) {
    // The flag is stored in any case. Only a shape that is in the world and really changes is
    // taken out and added anew.
    if (std::exchange(isTrigger, value) == value || !shape->IsInWorld()) return;
    TheWorld().Remove(*shape);
    TheWorld().Add(*shape);
}

void Collider::FormChanged() {
    // Marked even outside the world, so that a change made while disabled is not lost.
    shape->formChanged = true;
    if (shape->IsInWorld()) TheWorld().Update(*shape);
}

Ref<RigidBody> Collider::AttachedBody() const {
    return GetComponentInParent<RigidBody>();
}

Bounds Collider::GetBounds() const {
    return TheWorld().Current(*shape).WorldBounds();
}

Vec3 Collider::ClosestPoint(Vec3 point) const {
    const physics::Shape& current = TheWorld().Current(*shape);
    if (!current.volume) return current.position;
    const Vec3 local = current.ToLocal(point);
    const Vec3 closest = current.volume->ClosestPoint(local);
    // A point that the volume returns unchanged is handed back as it came, free of the rounding of
    // a trip to local space and back.
    return closest == local ? point : current.ToWorld(closest);
}

// Tests this collider alone. Outside the world, without a volume or with an invalid ray there is
// no hit.
std::optional<RaycastHit> Collider::Raycast(const Ray& ray, float maxDistance) {
    const physics::Shape& current = TheWorld().Current(*shape);
    const physics::Probe probe{ray.origin, ray.direction, maxDistance};
    if (!current.IsInWorld() || !current.volume || !probe.IsValid()) return {};
    const auto hit = current.Cast(probe);
    if (!hit) return {};
    return RaycastHit{this, hit->point, hit->normal, hit->distance, hit->uv};
}

void Collider::AppendTriangles(std::vector<Triangle>& triangles) const {
    const physics::Shape& current = TheWorld().Current(*shape);
    if (!current.volume) return;
    // The caller's vector may already hold triangles in world space. With 12 in it, only those
    // from index 12 on are transformed.
    const size_t first = triangles.size();
    current.volume->AppendTriangles(triangles);
    for (Triangle& triangle : std::span(triangles).subspan(first)) {
        triangle = {current.ToWorld(triangle.a), current.ToWorld(triangle.b), current.ToWorld(triangle.c)};
    }
}

void BoxCollider::Describe(Type<BoxCollider>& type) {
    QH_FIELDS(type.Base<Collider>(), size);
}

std::unique_ptr<physics::Volume> BoxCollider::MakeVolume(Vec3 scale) const {
    // Half the scaled size, and positive even for a mirrored object: a size of 2 at a scale of -3
    // gives 3.
    return physics::MakeBox(glm::abs(size * scale) * 0.5f);
}

void SphereCollider::Describe(Type<SphereCollider>& type) {
    QH_FIELDS(type.Base<Collider>(), radius);
}

std::unique_ptr<physics::Volume> SphereCollider::MakeVolume(Vec3 scale) const {
    // A sphere is a capsule without length. It stays round under uneven scale by taking the
    // largest: radius 0.5 at (1, 2, -3) becomes 1.5.
    return physics::MakeCapsule(radius * std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)}), 0.0f, 0);
}

void CapsuleCollider::Describe(Type<CapsuleCollider>& type) {
    QH_FIELDS(type.Base<Collider>(), radius, height, direction);
}

void CapsuleCollider::SetDirection(Axis value) {
    if (std::exchange(direction, value) != value) FormChanged();
}

std::unique_ptr<physics::Volume> CapsuleCollider::MakeVolume(Vec3 scale) const {
    const int axis = int(direction);
    // The two axes across the capsule set its radius, the larger one winning; for axis 1 these are
    // 2 and 0.
    const float scaledRadius = radius * std::max(std::abs(scale[(axis + 1) % 3]), std::abs(scale[(axis + 2) % 3]));
    // The second argument is half the length without the caps. Along y, height 2 and radius 0.5 at
    // scale (1, 2, 1) give 2 - 0.5 = 1.5.
    return physics::MakeCapsule(scaledRadius, height * 0.5f * std::abs(scale[axis]) - scaledRadius, axis);
}

}  // namespace qh
