#include "engine/physics/internal/shape.h"

#include "engine/physics/internal/body.h"

namespace qh::physics {

bool Shape::Refresh() {
    const Object& object = collider.GetObject();
    position = object.TransformPoint(collider.center);
    rotation = object.Rotation();

    // A scale that is worked out through rotated parents wavers in its last digits.
    const Vec3 newScale = object.WorldScale();
    if (!formChanged && SqrDistance(newScale, scale) <= 1e-8f * SqrLength(scale)) return false;
    scale = newScale;
    volume = collider.MakeVolume(scale);
    if (std::exchange(formChanged, false) && !volume && !reportedEmpty && !collider.AwaitsForm() &&
        !collider.MakeVolume(kOne)) {
        Log::Error("[Physics] {} has no size, and will hit nothing.", collider.DebugName());
        reportedEmpty = true;
    }
    return true;
}

bool Shape::WasReparented() {
    const Object* top = body ? &body->owner.GetObject() : nullptr;
    uint64_t ancestors = 1;
    for (const Object* object = &collider.GetObject(); object; object = object->Parent().Get()) {
        ancestors = (ancestors ^ object->Id().Bits()) * 0x9E3779B97F4A7C15u;
        if (object == top) break;
    }
    return std::exchange(lineage, ancestors) != ancestors;
}

void Shape::Ignore(Collider& other, bool ignore) {
    std::erase_if(ignored, [&](const Ref<Collider>& entry) { return !entry || entry == &other; });
    if (ignore) ignored.push_back(other);
    if (body) body->Wake();
}

bool Shape::IsHidden() const {
    return body && !body->owner.detectCollisions;
}

Group Shape::CurrentGroup() const {
    if (collider.IsTrigger()) return Group::Trigger;
    if (body && body->IsDynamic()) return Group::Dynamic;
    return body || hasMoved ? Group::Moved : Group::Fixed;
}

Bounds Shape::WorldBounds() const {
    if (!volume) return {position, kZero};
    const glm::mat3 axes(rotation);
    const Vec3 core = volume->bounds.extents - volume->roundness;
    const Vec3 extents = glm::abs(axes[0]) * core.x + glm::abs(axes[1]) * core.y + glm::abs(axes[2]) * core.z;
    return {position + axes * volume->bounds.center, extents + volume->roundness};
}

std::optional<ProbeHit> Shape::Cast(const Probe& probe) const {
    Probe local = probe;
    local.origin = ToLocal(probe.origin);
    local.direction = Inverse(rotation) * probe.direction;
    local.halfAxis = Inverse(rotation) * probe.halfAxis;
    std::optional<ProbeHit> hit = volume->Cast(local);
    if (!hit) return {};
    hit->point = ToWorld(hit->point);
    hit->normal = rotation * hit->normal;
    return hit;
}

}  // namespace qh::physics
