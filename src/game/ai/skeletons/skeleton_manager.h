#pragma once

#include "engine/scene/component.h"

namespace qh {

/// The sandbox's supply of skeletons, one a scene, which walk at the players and fall to pieces under their hands.
class SkeletonManager : public Component {
public:
    /// The scene's manager, or null.
    static Ref<SkeletonManager> Instance() { return instance; }

    int ragdollLayer = 22;  ///< of the skeletons' bones; the players' physical hand bones strike only these

private:
    void OnEnable() override { instance = this; }
    void OnDisable() override {
        if (instance == this) instance = nullptr;
    }

    static inline Ref<SkeletonManager> instance;
};

}  // namespace qh
