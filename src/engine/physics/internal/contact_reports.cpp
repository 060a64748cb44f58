/*
 * Tells the components on both sides of each touch about it, from the reports gathered in two
 * lists. Deliver goes through the triggers first and then the collisions, and empties each list
 * once it is told. Tell does the calling for one side at a time, so each report passes through it
 * twice.
 */
#include "engine/physics/internal/contact_reports.h"

#include "engine/physics/rigid_body.h"

namespace qh::physics {
namespace {

// Indexed by the report's touch, so the order here must match that of its values.
constexpr void (Component::* kTriggerHooks[])(Collider&) = {&Component::OnTriggerEnter, &Component::OnTriggerStay,
                                                            &Component::OnTriggerExit};
constexpr void (Component::* kCollisionHooks[])(const Collision&) = {
    &Component::OnCollisionEnter, &Component::OnCollisionStay, &Component::OnCollisionExit};

template <class Hook>
void Tell(Ref<Collider> own, Ref<RigidBody> body, Ref<Collider> other, Hook hook) {
    const auto tell = [&](Object& object) {
        for (Component& component : object.Components()) {
            // Asked again before each component, since an earlier hook may have switched the
            // object off or removed a collider. Deliver's hooks dereference the other collider
            // relying on this check.
            if (object.IsActive() && own && other) Guarded(component, [&] { hook(component); });
        }
    };
    if (own) tell(own->GetObject());
    // A body on the collider's own object is skipped, or its components would hear of the touch
    // twice.
    if (own && body && &body->GetObject() != &own->GetObject()) tell(body->GetObject());
}

}  // namespace

ContactReports::ContactReports() {
    // Enough for the steps of a busy room, so that one with more touches than any before asks for no memory.
    triggers.reserve(256);
    collisions.reserve(512);
}

void ContactReports::Deliver() {
    for (const TriggerReport& report : triggers) {
        const auto hook = kTriggerHooks[size_t(report.touch)];
        Tell(report.a, report.bodyA, report.b, [&](Component& component) { (component.*hook)(*report.b); });
        Tell(report.b, report.bodyB, report.a, [&](Component& component) { (component.*hook)(*report.a); });
    }
    triggers.clear();

    for (auto& [touch, collision, ownBody] : collisions) {
        // NOLINTNEXTLINE(clang-analyzer-core.NullDereference): the analyzer cannot follow a member pointer's table
        const auto call = [&](Component& component) { (component.*kCollisionHooks[size_t(touch)])(collision); };
        Tell(collision.ownCollider, ownBody, collision.collider, call);

        // The same report is turned round for the other side: a relative velocity of (0, -3, 0)
        // becomes (0, 3, 0). The bodies must change places along with the colliders.
        std::swap(collision.ownCollider, collision.collider);
        std::swap(ownBody, collision.body);
        collision.relativeVelocity = -collision.relativeVelocity;
        collision.impulse = -collision.impulse;
        for (ContactPoint& point : collision.points) point.normal = -point.normal;
        Tell(collision.ownCollider, ownBody, collision.collider, call);
    }
    collisions.clear();
}

}  // namespace qh::physics
