#pragma once

#include "engine/base/math/curve.h"
#include "game/core/lists/min_max_pair.h"
#include "game/weapons/props/shootable.h"

namespace qh {

class Animator;
class Material;
class PathGroup;
class Renderer;

/// A creature of the target range. It dissolves in, idles until it is alerted, and flies a path until it is shot.
/// Its owner flies it; the master removes it. While enabled it is in EntityManager<ShootableTarget>.
class ShootableTarget : public Shootable {
public:
    static void Describe(Type<ShootableTarget>& type);

    void SetupIdleTarget(std::string_view animName, Ref<PathGroup> pathGroup, std::string pathName, float moveTime,
                         bool alwaysUpdateCurve, bool alertWhenSeen, bool alertOtherTargets);
    /// Makes an idle target take off, after a moment.
    void AlertIdleTarget();
    bool AlertWhenVisible() const { return alertWhenVisible; }
    void OnBecameVisible();

    /// A flight that does not loop removes the target at its end.
    virtual void FollowPath(Ref<PathGroup> pathGroup, std::string pathName, float moveTime, bool alwaysUpdateCurve,
                            bool looping);
    /// Along any path of the group.
    void FollowPath(Ref<PathGroup> pathGroup, float moveTime, bool alwaysUpdateCurve, bool looping);
    virtual void FollowPath(Ref<SplinePath> splinePath, float moveTime, bool looping);
    void CancelPath();

    bool OnDamaged(DamageParams& dmg) override;
    virtual void DestroyTarget();
    void StartAnimFX(std::string_view animState, SoundRef sound, float crossFadeTime = 0.25f);

    /// The one that a flow made last.
    static inline Ref<ShootableTarget> lastTargetSpawned;

    float delayBeforeDissolveSecs = 3.0f;  ///< after its death; with 0 it is removed at once
    Ref<Object> dissolveParticles;
    std::string idleAnim = "Idle";
    std::string takeOffAnim = "TakeOff";
    std::string painAnim = "Pain";
    std::string deathAnim = "Death";
    int numIdleAnims = 1;  ///< blended by "IdleIdx"
    bool useBlendedIdleAnims = true;
    int numFlyingAnims = 1;  ///< blended by "FlyIdx"
    bool useBlendedFlyingAnims = true;
    SoundRef takeOffSound;
    SoundRef painSound;
    SoundRef deathSound;
    SoundRef chatterSounds;
    bool playRandomChatter = true;
    MinMaxPair chatterDelay{1.0f, 2.0f};
    MinMaxPair alertDelay{0.1f, 0.3f};
    MinMaxPair visibleAlertDelay{0.25f, 0.4f};
    Curve takeoffAccelerationCurve = Curve::Linear(0.0f, 1.0f, 1.0f, 1.0f);
    bool orientToPath = true;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    virtual void OnDeath(const DamageParams& dmg);

private:
    void PickVariant(std::string_view parameter, int count, bool blended);
    void TakeOff();
    void BeginFlight(float moveTime, bool looping);
    void FlyLap();
    void OnPathCompleted();
    void AlertNeighbours();
    Routine Chatter();
    Routine DissolveAway();
    void OnNetworkDestroy();

    Ref<Animator> animator;
    std::shared_ptr<Material> targetMaterial;  ///< of all its skinned meshes
    Ref<PathGroup> cachedPathGroup;
    std::string cachedPath;
    Ref<SplinePath> cachedSpline;
    std::vector<Vec3> cachedControlPoints;
    float cachedMoveTime = 0.0f;
    bool cachedUpdateCurve = false;
    bool isFollowingPath = false;
    bool loopingPath = false;
    bool alertWhenVisible = false;
    bool alertTargets = false;
    RoutineHandle pathCoroutine;
};

/// Beside a renderer, tells the target above when it comes into view. A target adds one for a renderer of its own.
class ShootableRenderer : public Component {
    void OnCreate() override;
    void OnFrame() override;

    Ref<ShootableTarget> target;
    Ref<Renderer> renderer;
    bool wasVisible = false;
};

}  // namespace qh
