/*
 * Picks one reaction to a hit at random and plays it, skipping whichever prefabs are not set.
 */
#include "game/weapons/damage/impact_def.h"

#include "engine/base/math/random.h"
#include "game/app/game_manager.h"
#include "game/core/pools/object_pool.h"
#include "game/presentation/camera/camera_tracker.h"
#include "game/presentation/effects/fx_manager.h"

namespace qh {

void ImpactDef::Describe(Type<ImpactDef>& type) {
    QH_FIELDS(type, swapPrefab, fxPrefab, scoreFxPrefab, spawnFxAtImpactPos, skipBonusFX, soundFX);
}

// The pointer leads into the caller's own list, so it is good only for as long as that list stands
// unchanged.
const ImpactDef* ImpactDef::PickFrom(std::span<const ImpactDef> choices) {
    return choices.empty() ? nullptr : &choices[Random::Index(choices)];
}

void ImpactDef::Play(const Object& target, Vec3 hitPoint, Vec3 hitNormal, bool showScore, Vec3 scorePlace) const {
    soundFX.PlayAt(target.Position());
    if (fxPrefab) {
        // With the flag set, the effect's forward axis runs into the surface, against the normal.
        // Otherwise neither hitPoint nor hitNormal is used.
        FXManager::StartFX(fxPrefab, spawnFxAtImpactPos ? hitPoint : target.Position(),
                           spawnFxAtImpactPos ? LookRotation(-hitNormal) : target.Rotation());
    }
    if (showScore && scoreFxPrefab) {
        // One rotation serves both score effects, so they face the viewer alike.
        const Quat toPlayer = LookRotation(-CameraTracker::forward());
        FXManager::StartFX(scoreFxPrefab, scorePlace, toPlayer);
        const Ref<Object> bonus = skipBonusFX ? nullptr : GameManager::GetBonusScoreFxPrefab();
        if (bonus) FXManager::StartFX(bonus, scorePlace, toPlayer);
    }
    if (swapPrefab) ObjectPool::Instantiate(swapPrefab, target.Position(), target.Rotation());
}

}  // namespace qh
