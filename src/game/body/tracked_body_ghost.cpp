/*
 * Registers EnableGhost on top of the networked body's type and forwards to that body. The target
 * update and the kill, spawn and respawn handlers call the networked version first, so the base
 * has had its turn before this layer goes on.
 */
#include "game/body/tracked_body_ghost.h"

#include "engine/animation/ik/full_body_ik.h"
#include "engine/base/unbuilt.h"

namespace qh {

void TrackedBodyGhost::Describe(Type<TrackedBodyGhost>& type) {
    type.Base<TrackedBodyNetworked>().Field("EnableGhost", &TrackedBodyGhost::EnableGhost);
}

void TrackedBodyGhost::SetGhostEnabled(bool /*to*/) {
    Unbuilt();
}

// The qualified call picks the networked version directly; an unqualified one would come back to
// this override and recurse.
Ref<Object> TrackedBodyGhost::currentModel() const {
    Unbuilt();
    return TrackedBodyNetworked::currentModel();
}

Ref<Object> TrackedBodyGhost::CreateIKTarget(Object& /*bone*/) {
    Unbuilt();
    return nullptr;
}

void TrackedBodyGhost::UpdateIKTargets() {
    TrackedBodyNetworked::UpdateIKTargets();
    Unbuilt();
}

void TrackedBodyGhost::OnKillFlag() {
    TrackedBodyNetworked::OnKillFlag();
    Unbuilt();
}

void TrackedBodyGhost::OnSpawnFlag() {
    TrackedBodyNetworked::OnSpawnFlag();
    Unbuilt();
}

void TrackedBodyGhost::OnRespawnFlag() {
    TrackedBodyNetworked::OnRespawnFlag();
    Unbuilt();
}

void TrackedBodyGhost::CreateGhost() {
    Unbuilt();
}

}  // namespace qh
