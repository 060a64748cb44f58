/*
 * Spawns skeletons at random points below its own object while fewer than the limit are alive, and
 * plays the splinter bursts that bones ask for. The skeletons keep the live count themselves,
 * raising it when they start and lowering it when they are destroyed.
 */
#include "game/ai/skeletons/skeleton_manager.h"

#include "engine/base/math/random.h"
#include "engine/render/effects/particle_system.h"
#include "game/avatar/avatar_player.h"
#include "game/body/tracked/tracked_body_melee.h"

namespace qh {
namespace {

// Depth first and without the parent itself, so objects that merely group others are collected
// too.
void CollectBelow(Object& parent, std::vector<Ref<Object>>& into) {
    for (Object& child : parent.Children()) {
        into.push_back(&child);
        CollectBelow(child, into);
    }
}

}  // namespace

void SkeletonManager::Describe(Type<SkeletonManager>& type) {
    QH_FIELDS(type, ragdollLayer, skeletonPrefab, spawnInterval, nextSpawnTime, maxSkeletons, boneSplinter);
}

void SkeletonManager::OnStart() {
    spawnPoints.clear();
    CollectBelow(GetObject(), spawnPoints);
}

void SkeletonManager::OnFrame() {
    if (Time::Now() >= nextSpawnTime && skeletons < maxSkeletons && skeletonPrefab && !spawnPoints.empty()) {
        const Ref<Object> point = spawnPoints[size_t(Random::Range(0, int(spawnPoints.size())))];
        if (point) Instantiate(*skeletonPrefab, point->Position(), point->Rotation());
        // Counted from now, not from the time that was due, so a long spell at the limit is not
        // followed by a burst.
        nextSpawnTime = Time::Now() + spawnInterval;
    }
    if (meleeSet || AvatarPlayer::GetNumPlayers() < 1) return;
    for (const AvatarPlayer::PlayerDef& player : AvatarPlayer::Get()) {
        const Ref<TrackedBodyMelee> body =
            player.avatar ? player.avatar->GetComponentInChildren<TrackedBodyMelee>() : nullptr;
        if (body) body->SetMeleeEnabled(true);
    }
    meleeSet = true;
}

void SkeletonManager::Splinter(Vec3 at, Vec3 facing, int count) const {
    if (!boneSplinter) return;
    Object& splinters = boneSplinter->GetObject();
    splinters.SetPosition(at);
    // A facing of almost zero length gives no direction, so the emitter keeps its last rotation.
    if (SqrLength(facing) > 1e-10f) splinters.SetRotation(LookRotation(facing, kUp));
    boneSplinter->Emit(count);
}

}  // namespace qh
