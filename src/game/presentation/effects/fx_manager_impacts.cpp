/*
 * Turns a kind of surface into the effect, decal and sound of one hit. StartImpactFX looks up the
 * surface's table, may leave a decal, plays the sound and hands a randomly picked prefab to
 * StartFX. StartInvulnerableImpactFX works from the invulnerable table alone, picks by team
 * instead of at random, and lets the thing that was hit replace sound and effect. These all read
 * the shared fxManager and give up with a warning when it is null. The two conversions between a
 * normal and a CompressedNormal need no manager.
 */
#include "engine/base/math/random.h"
#include "game/avatar/avatar_player.h"
#include "game/presentation/effects/fx_manager.h"

namespace qh {
namespace {

// Must stay in the order of CompressedNormal: GetCompressedNormal casts an index in this array to
// the enum, and GetImpactNormal looks the enum up here.
constexpr std::array kCompressedNormals{kUp, kDown, kLeft, kRight, kForward, kBack};

Ref<Object> PickFrom(std::span<const Ref<Object>> prefabs) {
    return prefabs.empty() ? nullptr : prefabs[Random::Index(prefabs)];
}

/// A table with an effect for each team lists them in the order of Team.
Ref<Object> EffectForTeam(const ImpactFX& table, Ref<Damageable> target) {
    const Ref<AvatarPlayer> player = target.As<AvatarPlayer>();
    // The team counts only for a player and a table of at least three prefabs; otherwise the entry
    // for Team::Undefined stands for everyone.
    return At(table.fxPrefabs, player && table.fxPrefabs.size() >= 3 ? player->CurrentTeam() : Team::Undefined);
}

}  // namespace

void ImpactFX::Describe(Type<ImpactFX>& type) {
    QH_FIELDS(type, fxPrefabs, decalPrefabs, fxSound);
}

FXManager::ImpactChoice FXManager::GetImpactFXForSurfaceType(SurfaceType surface) {
    if (!fxManager) {
        Log::Warning(
            "[FXManager] Attempting to get impact fx for a surface '{}' without a valid FXManager instance; Aborting!",
            EnumName(surface));
        return {};
    }
    // Naming only the table leaves allowDecal at its default of true. Fracturable and NoHit give a
    // null table, so a caller must test it before use, and StartImpactFX then shows and plays
    // nothing.
    switch (surface) {
        case SurfaceType::Water: return {&fxManager->waterImpacts};
        case SurfaceType::Stone: return {&fxManager->stoneImpacts};
        case SurfaceType::Dirt: return {&fxManager->dirtImpacts};
        case SurfaceType::Metal: return {&fxManager->metalImpacts};
        case SurfaceType::Wood: return {&fxManager->woodImpacts};
        case SurfaceType::Glass: return {&fxManager->glassImpacts};
        case SurfaceType::Flesh: return {&fxManager->fleshImpacts};
        case SurfaceType::Invulnerable: return {&fxManager->invulnerableImpacts};
        case SurfaceType::Character: return {&fxManager->characterImpacts};
        case SurfaceType::Fracturable: return {};
        case SurfaceType::NoHit: return {.allowDecal = false};
        case SurfaceType::Usable:
        case SurfaceType::AvatarClip: return {.table = &fxManager->woodImpacts, .allowDecal = false};
        default: return {.table = &fxManager->dirtImpacts, .allowDecal = false};
    }
}

Ref<Object> FXManager::StartImpactFX(SurfaceType surface, bool showDecal, Vec3 position, Vec3 normal, Vec3 direction,
                                     Quat rotation, Ref<Object> parent, Ref<Object> decalParent, float lifetime) {
    if (!fxManager) {
        Log::Warning("[FXManager] Attempting to start impact fx without a valid FXManager instance; Aborting!");
        return nullptr;
    }
    const auto [table, allowDecal] = GetImpactFXForSurfaceType(surface);
    if (!table) return nullptr;
    // The caller, the table and the angle must all agree. With unit vectors a head-on hit gives -1
    // and passes, while one more than about 78 degrees off the normal gives over -0.2 and leaves
    // no decal.
    if (showDecal && allowDecal && ValidSurfaceForDecal(normal, direction)) {
        StartDecal(PickFrom(table->decalPrefabs), position, rotation, 1.0f, decalParent, fxManager->decalLifetimeSecs);
    }
    table->fxSound.PlayAt(position);
    return StartFX(PickFrom(table->fxPrefabs), position, rotation, parent, lifetime);
}

Ref<Object> FXManager::StartInvulnerableImpactFX(Ref<IInvulnerable> invulnerable, Ref<Damageable> target,
                                                 bool /*showDecal*/, Vec3 position, Vec3 /*normal*/, Vec3 /*direction*/,
                                                 Quat rotation, Ref<Object> parent, float lifetime) {
    if (!fxManager) {
        Log::Warning(
            "[FXManager] Attempting to start invulnerable impact fx without a valid FXManager instance; Aborting!");
        return nullptr;
    }
    const ImpactFX& table = fxManager->invulnerableImpacts;
    // Comes before the overrides are asked for, so with an empty table even a thing with its own
    // effect and sound shows nothing.
    if (table.fxPrefabs.empty()) return nullptr;

    SoundRef sound = table.fxSound;
    // With an invulnerable thing the target is dropped, so the default is the Team::Undefined
    // entry and not the one for the target's team.
    Ref<Object> prefab = EffectForTeam(table, invulnerable ? nullptr : target);
    if (invulnerable && !invulnerable->UseDefaultSoundFX()) sound = invulnerable->GetSoundFX();
    if (invulnerable && !invulnerable->UseDefaultImpactFX()) prefab = invulnerable->GetImpactFXPrefab();
    sound.PlayAt(position);
    return StartFX(prefab, position, rotation, parent, lifetime);
}

CompressedNormal FXManager::GetCompressedNormal(Vec3 normal) {
    const Vec3 direction = Normalized(normal);
    // The axis with the largest dot product is the nearest one. On a tie the first in the array
    // wins, so a normal halfway between up and right becomes Up.
    const auto nearest =
        std::ranges::max_element(kCompressedNormals, {}, [&](Vec3 axis) { return Dot(axis, direction); });
    return static_cast<CompressedNormal>(nearest - kCompressedNormals.begin());
}

Vec3 FXManager::GetImpactNormal(CompressedNormal normal) {
    return At(kCompressedNormals, normal);
}

}  // namespace qh
