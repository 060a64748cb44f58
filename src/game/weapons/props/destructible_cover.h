#pragma once

#include "game/match/spawning/spawn_point.h"
#include "game/weapons/damage/damageable.h"

namespace qh {

class Material;
class Renderer;

/// A shield before spawn points. It dissolves under fire, lets shots through when it is used up, and regrows in a lull.
/// Each client has its own. While enabled it is in EntityManager<DestructibleCover>.
class DestructibleCover : public Damageable {
public:
    static inline Event<DestructibleCover&> OnDestructibleCoverDestroyed;

    static void Describe(Type<DestructibleCover>& type);

    /// Refuses hits while it regrows, and for a second more.
    bool OnDamaged(DamageParams& dmg) override;

    std::vector<Ref<SpawnPoint>> protectedSpawnPoints;
    std::shared_ptr<Material> damageMaterial;
    float healthRegenPerSecond = 200.0f;
    float delayBeforeRegenSecs = 3.0f;
    bool alwaysDamageable = false;  ///< it refuses no hit, and always stops shots

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;
    void Show(float lost);

    float nextRegenTime = 0.0f;
    float nextDamageTime = 0.0f;
    Ref<Renderer> coverRenderer;
    Ref<Collider> coverCollider;
    std::shared_ptr<Material> defaultMaterial;
    std::shared_ptr<Material> damagedMaterial;
};

}  // namespace qh
