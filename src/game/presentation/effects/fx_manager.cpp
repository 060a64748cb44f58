/*
 * Hands out pooled effects, trails and decals through static calls on one current manager, with
 * pools keyed by prefab name. Effects and trails carry an FX component, count as free while
 * inactive, and their pools grow up to a limit. Decals sit in rings of fixed size, where a new one
 * takes over the oldest slot. Timed ends wait in deadline tables that OnFrame empties, in seconds
 * for effects and trail ends and in frames for trail returns. OnStart fills the pools by starting
 * and ending the listed prefabs.
 */
#include "game/presentation/effects/fx_manager.h"

#include "engine/base/text/text.h"
#include "engine/render/effects/particle_system.h"
#include "engine/render/effects/ribbon_renderer.h"
#include "game/app/game_manager.h"
#include "game/core/game_utils.h"

namespace qh {
namespace {

constexpr Vec3 kParkingPlace{0.0f, -1000.0f, 0.0f};
// Added to the longest system's duration, so that particles emitted at its end have time to die
// out.
constexpr float kParticleTailSecs = 2.0f;
constexpr int kTrailReturnFrames = 3;

// The fill steps walk this list. A table left out of it would get no prespawned effects, and its
// decals no ring unless listed in decalPrespawn.
constexpr ImpactFX FXManager::* kImpactTables[] = {
    &FXManager::dirtImpacts,  &FXManager::fleshImpacts,        &FXManager::glassImpacts,
    &FXManager::metalImpacts, &FXManager::stoneImpacts,        &FXManager::waterImpacts,
    &FXManager::woodImpacts,  &FXManager::invulnerableImpacts, &FXManager::characterImpacts,
};

}  // namespace

/// What the manager knows of one pooled effect or trail, kept on the instance itself.
class FXManager::FX : public Component {
public:
    static Ref<FX> Of(Ref<Object> instance) { return instance ? instance->GetComponent<FX>() : nullptr; }

    // Looks at the object's own flag, so an instance under a hidden parent still counts as in use.
    bool IsFree() const { return !GetObject().IsActiveSelf(); }

    // Negative infinity without any system, so that the caller's maximum falls back to the
    // requested lifetime.
    float LongestDuration() const {
        float longest = -kInfinity;
        ForEachSystem([&](ParticleSystem& system) { longest = std::max(longest, system.duration); });
        return longest;
    }
    // Emission is switched on again because the last use of a pooled instance left it off.
    void PlayParticles() const {
        ForEachSystem([](ParticleSystem& system) {
            system.SetPlaybackTime(0.0f);
            system.emissionEnabled = true;
            system.Play();
        });
    }
    // Particles already in the air live on, which makes the fade in FadeOutFX.
    void StopEmitting() const {
        ForEachSystem([](ParticleSystem& system) { system.emissionEnabled = false; });
    }
    void StopParticles() const {
        ForEachSystem([](ParticleSystem& system) {
            system.emissionEnabled = false;
            system.Stop();
            system.SetPlaybackTime(0.0f);
        });
    }

    std::vector<Ref<ParticleSystem>> particles;
    // The prefab's own scale, put back at each start in case the last use changed it.
    Vec3 defaultScale = kOne;
    // Number of the current use, or 0 once ended. Holders compare it to learn whether the instance
    // is still theirs.
    int run = 0;

private:
    template <class Action>
    void ForEachSystem(Action action) const {
        for (const Ref<ParticleSystem>& system : particles) {
            if (system) action(*system);
        }
    }
};

void FXManager::Prespawn::Describe(Type<Prespawn>& type) {
    QH_FIELDS(type, prefab, count);
}

void FXManager::Describe(Type<FXManager>& type) {
    QH_FIELDS(type.Early(), trailPrespawn, fxPrespawn, decalPrespawn, maxTrailsPerType, maxFxPerType, maxDecalsPerType,
              decalLifetimeSecs, dirtImpacts, fleshImpacts, glassImpacts, metalImpacts, stoneImpacts, waterImpacts,
              woodImpacts, invulnerableImpacts, characterImpacts);
}

void FXManager::OnCreate() {
    // Set before OnStart, so that others can still add to the prespawn list in between.
    fxManager = this;
    GameManager::OnPreSceneLoad.Subscribe(this, &FXManager::OnPreSceneLoad);
}

void FXManager::OnStart() {
    // While this is set, StartFX schedules no end, as the fill ends its instances itself.
    isFillingCache = true;
    FillTrails();
    FillEffects();
    FillDecals();
    if (GameManager::IsPersistent()) PoolParent().MakePersistent();
    isFillingCache = false;
    isInitialized = true;
}

void FXManager::OnFrame() {
    // Loops until nothing is due, so several ends can fall in one frame. An instance destroyed
    // meanwhile comes out as null, which EndFX accepts.
    while (const auto instance = effectEnds.TakeDue(Time::PreciseNow())) {
        if (!*instance) Log::Error("ERROR - missing autodeactivate FX: ");
        EndFX(*instance);
    }
    while (const auto trail = trailEnds.TakeDue(Time::PreciseNow())) {
        if (*trail) EndTrail((*trail)->GetComponent<TrailRenderer>());
    }
    while (const auto trail = trailReturns.TakeDue(Time::FrameCount())) {
        if (*trail) ReturnTrail(**trail);
    }
}

void FXManager::OnPreSceneLoad() {
    for (const auto& [name, pool] : trailCache) {
        for (const Ref<FX> trail : Pool(pool)) {
            if (trail && !trail->IsFree()) EndTrail(trail->GetComponent<TrailRenderer>());
        }
    }
    for (const auto& [name, pool] : fxCache) {
        // Walks a copy, so the loop stays valid if the pool changes while its instances are being
        // ended.
        for (const Ref<FX> effect : Pool(pool)) {
            if (effect && !effect->IsFree()) EndFX(effect->GetObject());
        }
    }
    HideAllDecals();
}

/// The pool parent may outlive the scene, and would otherwise gather the instances of every level played.
void FXManager::OnDestroy() {
    for (const auto* cache : {&fxCache, &trailCache}) {
        for (const auto& [name, pool] : *cache) {
            for (const Ref<FX> instance : pool) {
                if (instance) Destroy(instance->GetObject());
            }
        }
    }
    for (const auto& [name, ring] : decalCache) {
        for (const Ref<Object> decal : ring.decals) Destroy(decal);
    }
}

// Works between the manager's OnCreate and the end of its OnStart. Entries added while FillEffects
// is running are still reached by its loop.
void FXManager::AddFxToPrespawnList(std::span<const Ref<Object>> prefabs) {
    if (!fxManager) {
        Log::Warning("[FXManager] Attempting to add fx to prespawn list without a valid FXManager instance; Aborting!");
    } else if (fxManager->isInitialized) {
        Log::Error("[FXManager] AddFxToPrespawnList called too late: FX prespawn has already occurred!");
    } else {
        AddUnlisted(fxManager->fxPrespawn, prefabs);
    }
}

// A prefab already listed keeps its count. A new one gets the default count of Prespawn.
void FXManager::AddUnlisted(std::vector<Prespawn>& list, std::span<const Ref<Object>> prefabs) {
    for (const Ref<Object> prefab : prefabs) {
        if (std::ranges::find(list, prefab, &Prespawn::prefab) == list.end()) list.push_back({prefab});
    }
}

void FXManager::FillTrails() {
    std::vector<Ref<TrailRenderer>> started;
    for (const Prespawn& entry : trailPrespawn) {
        for (int i = 0; entry.prefab && i < entry.count; ++i) {
            // StartTrail refuses a null parent, so the manager's own object serves as one.
            started.push_back(StartTrail(entry.prefab, GetObject(), 0.0f));
            if (!started.back()) Log::Error("[FXManager] error spawning trails.. max trails to low?");
        }
    }
    // Ending a trail only schedules its return, so these become free a few frames later, through
    // OnFrame.
    std::ranges::for_each(started, EndTrail);
    // Each trail has at most one deadline of each kind.
    trailEnds.Reserve(started.size());
    trailReturns.Reserve(started.size());
}

void FXManager::FillEffects() {
    for (const auto table : kImpactTables) AddUnlisted(fxPrespawn, (this->*table).fxPrefabs);
    // By index, because an effect that wakes may list more.
    size_t pooled = 0;
    for (size_t index = 0; index < fxPrespawn.size(); ++index) {
        // A copy, since the list may grow and move its elements while StartFX runs.
        const Prespawn entry = fxPrespawn[index];
        std::vector<Ref<Object>> started;
        started.reserve(std::max(entry.count, 0));
        // The whole count is started before one is ended. An ended effect is free at once, so
        // taking turns would reuse a single instance instead of making, say, four.
        for (int i = 0; i < entry.count; ++i) started.push_back(StartFX(entry.prefab, kZero, kIdentity, nullptr, 0.0f));
        std::ranges::for_each(started, EndFX);
        pooled += started.size();
    }
    effectEnds.Reserve(pooled);  // each pooled effect has at most one
}

void FXManager::FillDecals() {
    for (const auto table : kImpactTables) AddUnlisted(decalPrespawn, (this->*table).decalPrefabs);
    for (const Prespawn& entry : decalPrespawn) {
        if (!entry.prefab) continue;
        // The count fixes the ring's size: StartDecal does not enlarge it, and shows nothing for a
        // prefab without a ring.
        DecalList& ring = decalCache[entry.prefab->Name()] = {};
        for (int i = 0; i < entry.count; ++i) ring.decals.push_back(MakeInstance(*entry.prefab));
    }
}

Object& FXManager::PoolParent() {
    if (!poolParent) poolParent = GameUtils::FindOrCreate("__FXCache__");
    return *poolParent;
}

Object& FXManager::MakeInstance(const Object& prefab) {
    Object& instance = InstantiateInactive(prefab, PoolParent());
    instance.SetName(ReplaceAll(instance.Name(), "(Clone)", ""));
    return instance;
}

// Returns the first free instance, else makes one while the pool is below its limit, else null.
// With a limit of 2 and both in use, the new effect is simply not shown. The instance comes back
// inactive, and the caller must activate it, or the next call would hand it out again.
Ref<FXManager::FX> FXManager::TakeFree(Pool& pool, const Object& prefab, int limit, std::string_view kind) {
    // An instance dies with a parent that is destroyed. Its place goes to a new one.
    for (size_t lost = std::erase(pool, nullptr); lost > 0; --lost) {
        Log::Error("[FXManager] ERROR DELETED/MISSING {} OBJECT: {}", kind, prefab.Name());
    }
    for (const Ref<FX>& instance : pool) {
        if (instance->IsFree()) return instance;
    }
    if (std::ssize(pool) >= limit) return nullptr;

    FX& made = MakeInstance(prefab).AddComponent<FX>();
    made.particles = made.GetComponentsInChildren<ParticleSystem>();
    made.defaultScale = prefab.LocalScale();
    pool.push_back(made);
    return made;
}

// The instance leaves its former parent first, so that scale and pose are set under the pool
// parent whatever it was attached to before. The new parent comes last.
void FXManager::Place(Object& instance, Vec3 position, Quat rotation, Vec3 scale, Ref<Object> parent) {
    instance.SetParent(PoolParent());
    instance.SetLocalScale(scale);
    instance.SetPose(position, rotation);
    if (parent) instance.SetParent(parent);
}

// A null prefab fails silently, as it may just mean that no effect was chosen. A missing manager
// is logged.
bool FXManager::CanStart(std::string_view what, Ref<Object> prefab) {
    if (prefab && !fxManager) {
        Log::Warning("[FXManager] Attempting to start {} '{}' without a valid FXManager instance; Aborting!", what,
                     prefab->Name());
    }
    return prefab && fxManager;
}

Ref<Object> FXManager::StartFX(Ref<Object> prefab, Vec3 position, Quat rotation, Ref<Object> parent, float lifetime) {
    // Shared by the pools of all prefabs and raised before use, so the first run is 1 and 0 stays
    // free to mean ended.
    static int lastRun = 0;
    if (!CanStart("fx", prefab)) return nullptr;
    FXManager& manager = *fxManager;
    // Indexing creates an empty pool for a prefab that was not prespawned.
    const Ref<FX> effect = manager.TakeFree(manager.fxCache[prefab->Name()], *prefab, manager.maxFxPerType, "FX");
    if (!effect) return nullptr;

    const Ref<Object> instance = effect->GetObject();
    effect->run = ++lastRun;
    // An instance switched off by something other than EndFX may still have a deadline, which
    // would cut this run short.
    manager.effectEnds.Cancel(instance);
    manager.Place(*instance, position, parent ? parent->Rotation() : rotation, effect->defaultScale, parent);
    // Under a parent the instance sits at the parent's origin, and the position passed in has no
    // effect.
    if (parent) instance->SetLocalPose(kZero, kIdentity);
    instance->SetActive(true);
    // Activation can run code that destroys the instance, so the reference is checked again.
    if (!effect) return nullptr;

    effect->PlayParticles();
    if (lifetime > 0.0f && !manager.isFillingCache) {
        // The lifetime is a minimum: 3 s with a longest system of 5 s gives max(3, 5 + 2) = 7 s. A
        // lifetime of 0 or less sets no deadline.
        const float secs = std::max(lifetime, effect->LongestDuration() + kParticleTailSecs);
        manager.effectEnds.Set(instance, Time::PreciseNow() + secs);
    }
    return instance;
}

void FXManager::EndFX(Ref<Object> instance) {
    if (!fxManager) return;
    fxManager->effectEnds.Cancel(instance);
    if (!instance) return;
    if (const Ref<FX> effect = FX::Of(instance)) {
        // Run numbers still held elsewhere stop matching from here on.
        effect->run = 0;
        effect->StopParticles();
    }
    instance->SetActive(false);
    instance->SetParent(fxManager->PoolParent());
    instance->SetPosition(kParkingPlace);
}

void FXManager::FadeOutFX(Ref<Object> instance, float delaySecs) {
    if (!fxManager || !instance) return;
    if (const Ref<FX> effect = FX::Of(instance)) effect->StopEmitting();
    // Replaces an earlier deadline, whether that was sooner or later. Until it falls due the
    // instance stays active and keeps its run, so the pool does not hand it out.
    fxManager->effectEnds.Set(instance, Time::PreciseNow() + delaySecs);
}

int FXManager::RunOf(Ref<Object> instance) {
    const Ref<FX> effect = FX::Of(instance);
    return effect ? effect->run : 0;
}

Ref<TrailRenderer> FXManager::StartTrail(Ref<Object> prefab, Ref<Object> parent, float fadeSecs) {
    if (!parent || !CanStart("trail", prefab) || !prefab->GetComponent<TrailRenderer>()) return nullptr;
    FXManager& manager = *fxManager;
    const Ref<FX> pooled =
        manager.TakeFree(manager.trailCache[prefab->Name()], *prefab, manager.maxTrailsPerType, "TRAILS");
    if (!pooled) return nullptr;

    Object& instance = pooled->GetObject();
    const Ref<TrailRenderer> trail = instance.GetComponent<TrailRenderer>();
    trail->time = fadeSecs;
    manager.Place(instance, parent->Position(), parent->Rotation(), pooled->defaultScale, parent);
    instance.SetActive(true);
    // Cleared after the move, or the trail would draw a streak from its previous place.
    trail->Clear();
    pooled->PlayParticles();
    return trail;
}

void FXManager::DetachAndEndTrail(Ref<TrailRenderer> trail, float endDelaySecs) {
    if (!fxManager || !trail) return;
    Object& instance = trail->GetObject();
    if (const Ref<FX> pooled = FX::Of(instance)) pooled->StopParticles();
    // Let go of the parent, so that the drawn trail stays behind until its deadline.
    instance.SetParent(nullptr);
    if (endDelaySecs > 0.0f) fxManager->trailEnds.Set(instance, Time::PreciseNow() + endDelaySecs);
}

void FXManager::EndTrail(Ref<TrailRenderer> trail) {
    if (!fxManager || !trail) return;
    DetachTrail(trail);
    trail->time = 0.0f;
    trail->Clear();
    // Already cleared but still active, the trail does not count as free yet. Ended in frame 100,
    // it is returned in frame 103.
    fxManager->trailReturns.Set(trail->GetObject(), Time::FrameCount() + kTrailReturnFrames);
}

void FXManager::ReturnTrail(Object& trail) {
    // An end still pending would otherwise strike the trail's next use.
    trailEnds.Cancel(trail);
    trail.SetActive(false);
    trail.SetPosition(kZero);
    trail.SetParent(PoolParent());
}

Ref<Object> FXManager::StartDecal(Ref<Object> prefab, Vec3 position, Quat rotation, float scale, Ref<Object> parent,
                                  float /*lifetime*/) {
    if (!CanStart("decal", prefab)) return nullptr;
    const auto found = fxManager->decalCache.find(prefab->Name());
    if (found == fxManager->decalCache.end() || found->second.decals.empty()) return nullptr;

    DecalList& ring = found->second;
    // A reference, so that a replacement for a lost decal is stored in the ring.
    Ref<Object>& decal = ring.decals[ring.nextIndex];
    // With three decals the slots run 0, 1, 2, 0, so the fourth start moves the first decal even
    // if it is still showing.
    ring.nextIndex = (ring.nextIndex + 1) % ring.decals.size();
    if (!decal) decal = fxManager->MakeInstance(*prefab);  // it went with what it was stuck to
    fxManager->Place(*decal, position, rotation, prefab->LocalScale() * scale, parent);
    decal->SetActive(true);
    return decal;
}

// The ring's index stays where it is, so the slot is reused when its turn comes.
void FXManager::EndDecal(Ref<Object> decal) {
    if (!fxManager || !decal) return;
    decal->SetActive(false);
    decal->SetParent(fxManager->PoolParent());
}

// Brings instances below the root back to the pool parent, so that they are not lost if the root
// is destroyed.
void FXManager::EndAllUnder(const Object& root) {
    if (!fxManager) return;
    FXManager& manager = *fxManager;
    const auto under = [&](const Ref<Object>& instance) { return instance && instance->IsWithin(root); };
    for (const auto& [name, pool] : manager.fxCache) {
        for (const Ref<FX>& effect : pool) {
            if (effect && under(effect->GetObject())) EndFX(effect->GetObject());
        }
    }
    for (const auto& [name, pool] : manager.trailCache) {
        for (const Ref<FX>& trail : pool) {
            if (!trail || !under(trail->GetObject())) continue;
            trail->StopParticles();
            // The trail goes back at once, without the wait. A return left pending could switch it
            // off again after it had been reused.
            manager.trailReturns.Cancel(trail->GetObject());
            manager.ReturnTrail(trail->GetObject());
        }
    }
    for (const auto& [name, ring] : manager.decalCache) {
        for (const Ref<Object>& decal : ring.decals) {
            if (under(decal)) EndDecal(decal);
        }
    }
}

void FXManager::HideAllDecals() {
    if (!fxManager) return;
    for (const auto& [name, ring] : fxManager->decalCache) std::ranges::for_each(ring.decals, EndDecal);
}

}  // namespace qh
