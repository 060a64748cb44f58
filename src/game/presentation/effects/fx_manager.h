#pragma once

#include <map>

#include "engine/audio/sound.h"
#include "engine/base/math/color.h"
#include "engine/scene/component.h"
#include "game/core/types/surface_type.h"
#include "game/presentation/effects/deadlines.h"

namespace qh {

class Damageable;
class IInvulnerable;
class Material;
class TrailRenderer;

/// What a hit on one kind of surface may show, and what it sounds like.
struct ImpactFX {
    static void Describe(Type<ImpactFX>& type);

    std::vector<Ref<Object>> fxPrefabs;
    std::vector<Ref<Object>> decalPrefabs;
    SoundRef fxSound;
};

enum class CompressedNormal { Up, Down, Left, Right, Forward, Back };

/// Pools of particle effects, trails and decals, one for each template name. It owns what it hands out: a caller
/// keeps an instance only to end it. Without a manager in the scene, every call does nothing or gives null.
class FXManager : public Component {
public:
    struct Prespawn {
        static void Describe(Type<Prespawn>& type);

        Ref<Object> prefab;
        int count = 10;
    };

    struct ImpactChoice {
        const ImpactFX* table = nullptr;
        bool allowDecal = true;
    };

    static constexpr float kDefaultLifetimeSecs = 2.0f;

    static void Describe(Type<FXManager>& type);

    /// Null when the whole pool is running. With a parent it sits at the parent's origin, whatever the pose.
    /// A positive lifetime grows to 2 s past the longest particle system; any other never ends by itself.
    static Ref<Object> StartFX(Ref<Object> prefab, Vec3 position, Quat rotation, Ref<Object> parent = nullptr,
                               float lifetime = kDefaultLifetimeSecs);
    /// Both take any object, pooled or not.
    static void EndFX(Ref<Object> instance);
    /// Stops new particles now, and ends the effect after the delay.
    static void FadeOutFX(Ref<Object> instance, float delaySecs);
    /// Differs for each start of an instance, and is 0 while it is free: it tells whether a kept one is still ours.
    static int RunOf(Ref<Object> instance);

    static Ref<TrailRenderer> StartTrail(Ref<Object> prefab, Ref<Object> parent, float fadeSecs = 0.5f);
    /// It is free again three frames later.
    static void EndTrail(Ref<TrailRenderer> trail);
    /// Leaves the trail where it is. Only a positive delay ends it.
    static void DetachAndEndTrail(Ref<TrailRenderer> trail, float endDelaySecs);
    static void DetachTrail(Ref<TrailRenderer> trail) { DetachAndEndTrail(trail, 0.0f); }

    /// Moves the template's oldest decal here; null for one that was not made in advance. It stays until it is
    /// reused or ended, whatever its lifetime.
    static Ref<Object> StartDecal(Ref<Object> prefab, Vec3 position, Quat rotation, float scale, Ref<Object> parent,
                                  float lifetime);
    static void EndDecal(Ref<Object> decal);
    static void HideAllDecals();
    /// Ends every effect, trail and decal below the object, so that destroying it takes none of them from their pools.
    static void EndAllUnder(const Object& root);

    /// The surface's decal, sound and effect; gives the effect. `rotation` turns up into the surface.
    static Ref<Object> StartImpactFX(SurfaceType surface, bool showDecal, Vec3 position, Vec3 normal, Vec3 direction,
                                     Quat rotation, Ref<Object> parent = nullptr, Ref<Object> decalParent = nullptr,
                                     float lifetime = kDefaultLifetimeSecs);
    /// The thing's own effect and sound, or those for the target's team. It never leaves a decal.
    static Ref<Object> StartInvulnerableImpactFX(Ref<IInvulnerable> invulnerable, Ref<Damageable> target,
                                                 bool showDecal, Vec3 position, Vec3 normal, Vec3 direction,
                                                 Quat rotation, Ref<Object> parent = nullptr,
                                                 float lifetime = kDefaultLifetimeSecs);
    static ImpactChoice GetImpactFXForSurfaceType(SurfaceType surface);
    /// False for a grazing hit.
    static bool ValidSurfaceForDecal(Vec3 normal, Vec3 direction) { return Dot(normal, direction) < -0.2f; }
    static CompressedNormal GetCompressedNormal(Vec3 normal);
    static Vec3 GetImpactNormal(CompressedNormal normal);

    /// Only before the manager's first frame.
    static void AddFxToPrespawnList(std::span<const Ref<Object>> prefabs);
    static bool IsFillingCache() { return fxManager && fxManager->isFillingCache; }

    /// Shows a number on a row of digit materials, the least significant first: in red up to `redValue`, and as
    /// asterisks for -1.
    static void UpdateLedCounter(std::span<const std::shared_ptr<Material>> materials, Color textColor, int value,
                                 int redValue = 0);

    static inline Ref<FXManager> fxManager;

    std::vector<Prespawn> trailPrespawn;
    std::vector<Prespawn> fxPrespawn;
    std::vector<Prespawn> decalPrespawn;
    int maxTrailsPerType = 25;
    int maxFxPerType = 25;
    int maxDecalsPerType = 30;
    float decalLifetimeSecs = 20.0f;
    ImpactFX dirtImpacts;
    ImpactFX fleshImpacts;
    ImpactFX glassImpacts;
    ImpactFX metalImpacts;
    ImpactFX stoneImpacts;
    ImpactFX waterImpacts;
    ImpactFX woodImpacts;
    ImpactFX invulnerableImpacts;
    ImpactFX characterImpacts;

private:
    class FX;
    using Pool = std::vector<Ref<FX>>;

    /// A ring of one template's decals.
    struct DecalList {
        std::vector<Ref<Object>> decals;
        size_t nextIndex = 0;
    };

    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;
    void OnPreSceneLoad();

    static bool CanStart(std::string_view what, Ref<Object> prefab);
    static void AddUnlisted(std::vector<Prespawn>& list, std::span<const Ref<Object>> prefabs);

    void FillTrails();
    void FillEffects();
    void FillDecals();
    Object& PoolParent();
    Object& MakeInstance(const Object& prefab);
    Ref<FX> TakeFree(Pool& pool, const Object& prefab, int limit, std::string_view kind);
    void Place(Object& instance, Vec3 position, Quat rotation, Vec3 scale, Ref<Object> parent);
    void ReturnTrail(Object& trail);

    Ref<Object> poolParent;
    std::map<std::string, Pool> fxCache;
    std::map<std::string, Pool> trailCache;
    std::map<std::string, DecalList> decalCache;
    Deadlines effectEnds;    ///< game seconds
    Deadlines trailEnds;     ///< game seconds
    Deadlines trailReturns;  ///< frames
    bool isFillingCache = false;
    bool isInitialized = false;
};

}  // namespace qh
