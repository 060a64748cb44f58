/*
 * Adds debris and a fuse to a breakable prop. A hit or Explode goes through OnDamaged, which
 * starts the flow, throws the debris and hands the damage to Breakable. The fuse, lit on launch,
 * skips that path and goes straight to removal, so it throws no debris.
 */
#include "game/weapons/props/explodable.h"

#include "engine/base/math/random.h"
#include "engine/physics/rigid_body.h"
#include "game/flow/optional_flow.h"

namespace qh {

void Explodable::Describe(Type<Explodable>& type) {
    QH_FIELDS(type.Base<Breakable>(), explodeType, fuseTimer, onExplodeActions, debris, debrisExplosionForce,
              debrisExplosionTorque, debrisExplosionRadius, debrisLifetimeMin, debrisLifetimeMax);
    QH_METHODS(type, Explode);
}

void Explodable::OnCreate() {
    Breakable::OnCreate();
    if (!onExplodeActions || &onExplodeActions->GetObject() != &GetObject()) return;
    Log::Error(
        "[Explodable] onExplodeActions on {} will not play because the object will be disabled or destroyed on "
        "explode!",
        Name());
}

void Explodable::OnObjectLaunched(Ref<SplinePath> pathToFollow) {
    Damageable::OnObjectLaunched(pathToFollow);
    CallAfter(fuseTimer, &Explodable::OnFuseExpired);
}

void Explodable::OnFuseExpired() {
    if (IsDead()) return;  // shot down, and only switched off
    OnPreDestroy();
    if (explodeType == ExplodeType::AutoExplode) StartImpactFX(Position(), kUp, false);
    Remove();
}

bool Explodable::OnDamaged(DamageParams& dmg) {
    // Comes first, because a breaking hit removes this object inside Breakable::OnDamaged.
    DoExplode();
    return Breakable::OnDamaged(dmg);
}

void Explodable::Explode() {
    DamageParams blast(nullptr, WeaponType::GenericExplosion, 100.0f, Position(), Position());
    OnDamaged(blast);
}

void Explodable::DoExplode() {
    OptionalFlow::Start(onExplodeActions);
    // The exchange empties the list, so a later hit finds no pieces to throw again.
    for (const Ref<Object>& piece : std::exchange(debris, {})) {
        if (piece) Throw(*piece);
    }
}

void Explodable::Throw(Object& piece) const {
    Ref<RigidBody> body = piece.GetComponent<RigidBody>();
    if (!body) body = piece.AddComponent<RigidBody>();
    // A kinematic body would ignore the force and torque below.
    body->SetKinematic(false);
    body->AddExplosionForce(debrisExplosionForce, Position(), debrisExplosionRadius);
    body->AddTorque(debrisExplosionTorque *
                    Normalized(Cross(piece.Position() - Position(), body->CenterOfMass() - Position())));
    // By default each piece goes after 5 to 7 seconds, at a time of its own.
    Destroy(piece, Random::Range(debrisLifetimeMin, debrisLifetimeMax));
}

}  // namespace qh
