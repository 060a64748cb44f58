/*
 * Moves a capsule by casting it along its path and stopping just short of what it meets. Move
 * splits the way into a rise, a level walk and a fall, and a Mover carries the trial centre
 * through them. Every part goes through Advance, which casts and steps. The object itself is
 * placed once, at the end.
 */
#include "engine/physics/character_controller.h"

#include "engine/physics/internal/world.h"

namespace qh {
namespace {

using namespace physics;

/// Metres left after each touch, so that the seams of a floor or wall catch nothing.
constexpr float kClearance = 1e-3f;
// Whatever is left after this many touches is dropped, which bounds the work in a tight corner.
constexpr int kMaxSlides = 4;

/// The capsule during one move. It is cheap to copy, so a step can be tried and thrown away.
class Mover {
public:
    // The radius includes the skin, and the half axis runs from the centre to the middle of a cap:
    // extents (0.5, 1, 0.5) with roundness 0.5 give (0, 0.5, 0). A limit of 45 degrees asks for a
    // normal with y of 0.7071, less a little so that a slope right at the limit still counts.
    Mover(const CharacterController& controller, const Shape& shape)
        : center(shape.position),
          controller(&controller),
          shape(&shape),
          radius(shape.volume->roundness + controller.skinWidth),
          halfAxis(shape.rotation * (shape.volume->bounds.extents - shape.volume->roundness)),
          leastGroundNormal(std::cos(controller.slopeLimit * kDegToRad) - 1e-4f) {}

    void Walk(Vec3 delta) {
        // Copied before the slide moves this one, so that both tries start from the same place.
        Mover stepper = *this;
        if (SlideSideways(delta) || !stepper.StepUp(delta)) return;
        // The step is kept only if it got further along the wanted way than the slide did, by more
        // than a tenth of a millimetre.
        if (Dot(stepper.center - center, Normalized(delta)) > 1e-4f) *this = stepper;
    }

    void RiseOrFall(float height) {
        Vec3 rest = kUp * height;
        for (int slide = 0; slide < kMaxSlides; ++slide) {
            const auto hit = Advance(rest);
            // A rise ends at the first touch. A fall ends on ground, but slides on down anything
            // steeper.
            if (!hit || height > 0.0f) return;
            grounded = grounded || IsGround(*hit);
            if (IsGround(*hit)) return;
            rest = ProjectOnPlane(rest, hit->normal);
        }
    }

    Vec3 center;
    bool grounded = false;

private:
    /// False if a wall was in the way.
    bool SlideSideways(Vec3 delta) {
        bool clear = true;
        Vec3 rest = delta;
        // Stops once the remainder no longer leads forward, or a corner could send the capsule
        // back.
        for (int slide = 0; slide < kMaxSlides && Dot(rest, delta) > 0.0f; ++slide) {
            const auto hit = Advance(rest);
            if (!hit) break;
            const bool isSlope = hit->normal.y >= leastGroundNormal;
            grounded = grounded || isSlope;
            clear = clear && isSlope;
            // A slope is followed up or down. Against a wall both vectors are made level first, so
            // that a steep face cannot lift the capsule.
            rest =
                isSlope ? ProjectOnPlane(rest, hit->normal) : ProjectOnPlane(Flattened(rest), Flattened(hit->normal));
        }
        return clear;
    }

    bool StepUp(Vec3 delta) {
        const float startHeight = center.y;
        const float feet = center.y - std::abs(halfAxis.y) - radius;
        RiseOrFall(controller->stepOffset);
        SlideSideways(delta);
        // Comes down by the height really gained, which a low ceiling may have cut, and a little
        // more to touch the floor it hovered over.
        Vec3 drop = kDown * (center.y - startHeight + 2.0f * kClearance);
        const auto landing = Advance(drop);
        grounded = true;
        // Measured from the feet before the step, so that landing on a slope cannot add to the
        // height climbed.
        return landing && IsGround(*landing) && landing->point.y - feet <= controller->stepOffset + kClearance;
    }

    /// The edge of a step gives a steep normal, so that is judged by the surface just behind it.
    bool IsGround(const ProbeHit& hit) const {
        if (hit.normal.y >= leastGroundNormal) return true;
        if (hit.normal.y <= 0.0f) return false;
        // Starts 1 cm behind the edge and 5 cm above it and looks 10 cm down, so it finds a
        // surface up to 5 cm below the touch.
        const Vec3 above = hit.point - Normalized(Flattened(hit.normal)) * 0.01f + kUp * 0.05f;
        const auto surface = Cast({above, kDown, 0.1f});
        return surface && surface->normal.y >= leastGroundNormal;
    }

    /// Goes as far as it can, and leaves in `rest` what remains.
    std::optional<ProbeHit> Advance(Vec3& rest) {
        const Vec3 direction = Normalized(rest);
        if (direction == kZero) return {};
        const auto hit = Cast({center, direction, Length(rest), radius, halfAxis, true});
        const Vec3 travelled = hit ? direction * hit->distance : rest;
        center += travelled;
        rest -= travelled;
        // Backs out of any overlap and then leaves the clearance, along the normal of what was
        // hit.
        if (hit) center += hit->normal * (hit->depth + kClearance);
        return hit;
    }

    std::optional<ProbeHit> Cast(const Probe& probe) const {
        const World& world = TheWorld();
        const auto blocks = [&](const Shape& other) {
            // Colliders on the controller's own object and on those below it never block it.
            return !other.collider.GetObject().IsWithin(controller->GetObject()) && other.IsSolid() &&
                   world.pairs.Allows(*shape, other);
        };
        const auto hit = world.index.NearestAlongPath(probe, kSolidGroups, blocks);
        return hit ? std::optional(hit->hit) : std::nullopt;
    }

    const CharacterController* controller;
    const Shape* shape;
    float radius;
    Vec3 halfAxis;
    float leastGroundNormal;
};

}  // namespace

void CharacterController::Describe(Type<CharacterController>& type) {
    QH_FIELDS(type.Base<CapsuleCollider>(), slopeLimit, stepOffset, skinWidth, detectCollisions);
}

void CharacterController::Move(Vec3 delta) {
    // A finite move whose squared length overflows is refused too.
    if (!IsFinite(SqrLength(delta)))
        return Log::Error("[Physics] Refused a move that is not finite for {}.", DebugName());
    const Shape& capsule = TheWorld().Current(Shape::Of(*this));
    if (!capsule.IsInWorld() || !capsule.volume) return GetObject().SetPosition(Position() + delta);

    Mover mover(*this, capsule);
    if (delta.y > 0.0f) mover.RiseOrFall(delta.y);
    mover.Walk(Flattened(delta));
    // The extra depth reaches a floor from which the capsule was left hovering, so that a small
    // fall still finds it. With y at 0 there is no fall, and only the walk can set `grounded`.
    if (delta.y < 0.0f) mover.RiseOrFall(delta.y - 2.0f * kClearance);
    grounded = mover.grounded;
    // Adds the distance covered, since the capsule's centre need not be the object's position.
    GetObject().SetPosition(Position() + (mover.center - capsule.position));
}

}  // namespace qh
