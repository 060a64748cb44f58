/*
 * Registers the type with the first-person body as its base and no fields of its own. Visibility
 * changes and spawns go to the first-person layer first, and the visibility flag is passed on
 * unchanged.
 */
#include "game/body/tracked_body_melee.h"

#include "engine/base/unbuilt.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "game/body/first_person/rigidbone.h"

namespace qh {

void TrackedBodyMelee::Describe(Type<TrackedBodyMelee>& type) {
    type.Base<TrackedBodyFPS>();
}

void TrackedBodyMelee::SetModelVisibility(bool to) {
    TrackedBodyFPS::SetModelVisibility(to);
    Unbuilt();
}

void TrackedBodyMelee::SetMeleeEnabled(bool /*to*/) {
    Unbuilt();
}

Ref<Rigidbone> TrackedBodyMelee::AddRigidbone(Object& /*anchor*/, Object& /*parent*/, Vec3 /*center*/, float /*radius*/,
                                              float /*height*/) {
    Unbuilt();
    return nullptr;
}

// Keep the base call when changing this override, since the spawn handlers of the layers below are
// reached only through it.
void TrackedBodyMelee::OnSpawnFlag() {
    TrackedBodyFPS::OnSpawnFlag();
    Unbuilt();
}

void TrackedBodyMelee::OnPhysicsStep() {
    Unbuilt();
}

}  // namespace qh
