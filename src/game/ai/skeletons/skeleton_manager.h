#pragma once

#include <vector>

#include "engine/scene/component.h"

namespace qh {

class ParticleSystem;

/// The sandbox's supply of skeletons, one a scene, which walk at the players and fall to pieces under their hands.
/// Nothing of it is networked: each client has its own.
class SkeletonManager : public Component {
public:
    static void Describe(Type<SkeletonManager>& type);

    /// The scene's manager, or null.
    static Ref<SkeletonManager> Instance() { return instance; }

    int ragdollLayer = 22;  ///< of the skeletons' bones; the players' physical hand bones strike only these
    Ref<Object> skeletonPrefab;
    float spawnInterval = 3.0f;   ///< seconds
    float nextSpawnTime = 10.0f;  ///< game seconds
    int skeletons = 0;            ///< living ones
    int maxSkeletons = 10;
    Ref<ParticleSystem> boneSplinter;
    std::vector<Ref<Object>> spawnPoints;  ///< every object below the manager
    bool meleeSet = false;

    /// Bursts the splinters at a point, facing that way.
    void Splinter(Vec3 at, Vec3 facing, int count) const;

private:
    void OnEnable() override { instance = this; }
    void OnDisable() override {
        if (instance == this) instance = nullptr;
    }
    void OnStart() override;
    void OnFrame() override;

    static inline Ref<SkeletonManager> instance;
};

}  // namespace qh
