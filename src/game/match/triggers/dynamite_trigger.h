#pragma once

#include <vector>

#include "engine/scene/component.h"
#include "game/weapons/damage/impact_def.h"

namespace qh {

class ActionFlow;
class Collider;

/// A target that scores when a stick of dynamite lands in it, at most once every 2.5 s.
class DynamiteTrigger : public Component {
public:
    static void Describe(Type<DynamiteTrigger>& type);

    /// One reaction drawn from `impactFX`; the score effect only while the target scores.
    virtual void StartImpactFX(Vec3 hitPoint, Vec3 hitNormal, bool spawnScoreFX);
    /// Times the current bonus multiplier, while scoring is on and the target scores.
    void AddScore(int score);

    int points = 0;
    bool onlyScoreOnce = false;  ///< score and show the score effect only for the first hit
    std::vector<ImpactDef> impactFX;
    Vec3 scoreLaunchOffset{0.0f, 0.2f, 0.0f};  ///< where the score effect starts when not at the hit point
    Ref<ActionFlow> triggerActions;

private:
    void OnCreate() override;
    void OnTriggerEnter(Collider& other) override;
    bool Scores() const;

    bool alreadyScored = false;
    float nextTriggerTime = 0.0f;
};

}  // namespace qh
