/*
 * Runs a target from dissolving in, through idling and flight, to its removal. SetupIdleTarget
 * stores a flight that an alert starts later, while FollowPath starts one directly; both ways meet
 * in BeginFlight and FlyLap. A finished single flight and a death both end in DestroyTarget, where
 * the master tells all clients to remove the target. Objects may be pooled, so OnEnable resets
 * health and path state and OnDisable stops what is still running. ShootableRenderer watches
 * visibility and passes it on as an alert.
 */
#include "game/weapons/props/shootable_target.h"

#include "engine/animation/animator.h"
#include "engine/net/network.h"
#include "engine/render/components/skinned_mesh_renderer.h"
#include "engine/scene/tween/tween_spline.h"
#include "game/ai/paths/path_group.h"
#include "game/ai/paths/spline_path.h"
#include "game/avatar/avatar_base.h"
#include "game/core/entity_manager.h"
#include "game/core/pools/scene_pool.h"
#include "game/match/modes/flying_targets.h"
#include "game/weapons/props/dissolve.h"

namespace qh {
namespace {

constexpr float kDissolveTimeSecs = 1.0f;
constexpr float kAlertRadius = 1.5f;

}  // namespace

void ShootableTarget::Describe(Type<ShootableTarget>& type) {
    QH_FIELDS(type.Base<Shootable>(), delayBeforeDissolveSecs, dissolveParticles, idleAnim, takeOffAnim, painAnim,
              deathAnim, numIdleAnims, useBlendedIdleAnims, numFlyingAnims, useBlendedFlyingAnims, takeOffSound,
              painSound, deathSound, chatterSounds, playRandomChatter, chatterDelay, alertDelay, visibleAlertDelay,
              takeoffAccelerationCurve, orientToPath);
    type.Remote("OnNetworkDestroy", &ShootableTarget::OnNetworkDestroy, Sender::Master);
}

void ShootableTarget::OnCreate() {
    Shootable::OnCreate();
    animator = GetComponentInChildren<Animator>();
    const auto renderers = GetComponentsInChildren<SkinnedMeshRenderer>(Inactive::Include);
    // All skinned meshes share this one copy, so a single tween dissolves the whole target and
    // leaves the source material alone. Without skinned meshes a standard material stands in, so
    // the dissolve calls still have one to work on.
    targetMaterial = (renderers.empty() ? Material::Standard() : renderers.front()->SharedMaterial())->Copy();
    for (const Ref<SkinnedMeshRenderer>& renderer : renderers) renderer->SetSharedMaterial(targetMaterial);
    Dissolve::Set(*targetMaterial, 1.0f);
    // Death is final here: OnDamaged refuses a dead target, and only OnEnable gives it health
    // again.
    resetHealthOnDamage = false;
    health = defaultHealth;
    if (GetComponent<Renderer>() && !GetComponent<ShootableRenderer>()) GetObject().AddComponent<ShootableRenderer>();
}

void ShootableTarget::OnEnable() {
    // OnDisable makes the same check, so filling the pool neither registers a target nor removes
    // one that was never added.
    if (ScenePool::isInitializing) return;
    Damageable::OnEnable();
    EntityManager<ShootableTarget>::Add(*this);
    health = defaultHealth;
    cachedPathGroup = nullptr;
    cachedPath.clear();
    cachedSpline = nullptr;
    cachedMoveTime = 0.0f;
    cachedUpdateCurve = isFollowingPath = loopingPath = alertTargets = false;
    Dissolve::To(GetObject(), targetMaterial, 0.0f, kDissolveTimeSecs).SetFrom(1.0f);
}

void ShootableTarget::OnDisable() {
    if (ScenePool::isInitializing) return;
    EntityManager<ShootableTarget>::Remove(*this);
    if (dissolveParticles) dissolveParticles->SetActive(false);
    // Neither ends by itself, and both would reach into the next life of a pooled target.
    Tweens::Cancel(GetObject());
    CancelCalls();
    Damageable::OnDisable();
}

void ShootableTarget::StartAnimFX(std::string_view animState, SoundRef sound, float crossFadeTime) {
    if (animator && !animState.empty()) {
        // The variant is chosen before the cross-fade so that the state starts with its parameter
        // already set.
        if (EqualsIgnoreCase(animState, takeOffAnim)) PickVariant("FlyIdx", numFlyingAnims, useBlendedFlyingAnims);
        if (EqualsIgnoreCase(animState, idleAnim)) PickVariant("IdleIdx", numIdleAnims, useBlendedIdleAnims);
        animator->CrossFadeSecs(animState, crossFadeTime);
    }
    sound.PlayAt(Position());
}

// Writes a fraction of count. With count 4 and a draw of 2.6, a blended choice gives 0.65, while a
// stepped one floors to 2 and gives 0.5. Below 2 there is nothing to choose and the parameter
// keeps its value. The caller must have checked animator.
void ShootableTarget::PickVariant(std::string_view parameter, int count, bool blended) {
    if (count < 2 || !animator->HasParameter(parameter)) return;
    const float variant = Random::Range(0.0f, float(count));
    animator->SetFloat(parameter, (blended ? variant : std::floor(variant)) / float(count));
}

void ShootableTarget::SetupIdleTarget(std::string_view animName, Ref<PathGroup> pathGroup, std::string pathName,
                                      float moveTime, bool alwaysUpdateCurve, bool alertWhenSeen,
                                      bool alertOtherTargets) {
    StartAnimFX(animName, {}, 0.0f);
    cachedPathGroup = pathGroup;
    cachedPath = std::move(pathName);
    cachedMoveTime = moveTime;
    cachedUpdateCurve = alwaysUpdateCurve;
    alertWhenVisible = alertWhenSeen;
    alertTargets = alertOtherTargets;
    // A flight that begins from idle is therefore a single pass, and the target is removed at its
    // end.
    isFollowingPath = loopingPath = false;
    if (playRandomChatter) StartRoutine(Chatter());
}

void ShootableTarget::OnBecameVisible() {
    // This delay comes on top of the one in AlertIdleTarget: by default 0.25 to 0.4 s plus 0.1 to
    // 0.3 s, so take-off follows 0.35 to 0.7 s after the target is seen.
    if (alertWhenVisible) CallAfter(visibleAlertDelay.RandomValue(), &ShootableTarget::AlertIdleTarget);
}

void ShootableTarget::AlertIdleTarget() {
    if (isFollowingPath) return;
    const float delay = alertDelay.RandomValue();
    Approximately(delay, 0.0f) ? TakeOff() : CallAfter(delay, &ShootableTarget::TakeOff);
}

void ShootableTarget::TakeOff() {
    // Several alerts may be on their way at once.
    if (!isFollowingPath) FollowPath(cachedPathGroup, cachedPath, cachedMoveTime, cachedUpdateCurve, loopingPath);
}

void ShootableTarget::FollowPath(Ref<PathGroup> pathGroup, float moveTime, bool alwaysUpdateCurve, bool looping) {
    FollowPath(pathGroup, pathGroup ? pathGroup->GetRandomPath() : "", moveTime, alwaysUpdateCurve, looping);
}

void ShootableTarget::FollowPath(Ref<PathGroup> pathGroup, std::string pathName, float moveTime, bool alwaysUpdateCurve,
                                 bool looping) {
    // An idle target set up without a path group ends here when alerted: it logs the error and
    // stays idle, since isFollowingPath is not yet set.
    if (!pathGroup) return Log::Error("[ShootableTarget] pathGroup is null {}", Name());
    cachedPathGroup = pathGroup;
    cachedPath = std::move(pathName);
    cachedUpdateCurve = alwaysUpdateCurve;
    // FlyLap looks at the spline first, so one left from an earlier flight would win over this
    // path.
    cachedSpline = nullptr;
    if (looping) cachedControlPoints = pathGroup->GetSmoothPathPoints(cachedPath);
    BeginFlight(moveTime, looping);
}

void ShootableTarget::FollowPath(Ref<SplinePath> splinePath, float moveTime, bool looping) {
    if (!splinePath) return Log::Error("[ShootableTarget] spline path is null {}", Name());
    cachedSpline = splinePath;
    BeginFlight(moveTime, looping);
}

void ShootableTarget::BeginFlight(float moveTime, bool looping) {
    StartAnimFX(takeOffAnim, takeOffSound, 0.0f);
    cachedMoveTime = moveTime;
    loopingPath = looping;
    // From here on, alerts that are still pending do nothing when they arrive.
    isFollowingPath = true;
    if (playRandomChatter) StartRoutine(Chatter());
    FlyLap();
}

// Flies one pass by one of three means: a routine along the spline, a tween through the smoothed
// points for a looping group path, or a routine of the path group for a single pass. Only the last
// uses the take-off curve. Each reports to OnPathCompleted, which starts the next lap or removes
// the target.
void ShootableTarget::FlyLap() {
    const Callback<> onCompleted{this, &ShootableTarget::OnPathCompleted};
    if (cachedSpline) {
        pathCoroutine = StartRoutine(cachedSpline->Follow(GetObject(), cachedMoveTime, orientToPath, onCompleted));
    } else if (loopingPath) {
        Tweens::MoveSpline(GetObject(), cachedControlPoints, cachedMoveTime).OnComplete(onCompleted);
    } else {
        pathCoroutine = StartRoutine(cachedPathGroup->Follow(cachedPath, GetObject(), cachedMoveTime, cachedUpdateCurve,
                                                             orientToPath, takeoffAccelerationCurve, onCompleted));
    }
}

void ShootableTarget::OnPathCompleted() {
    if (loopingPath && (cachedPathGroup || cachedSpline)) return FlyLap();
    isFollowingPath = false;
    DestroyTarget();
}

// A looping group path runs as a tween and the other flights as routines, so both are stopped.
// isFollowingPath stays set, which keeps later alerts from launching the target again.
void ShootableTarget::CancelPath() {
    if (loopingPath) Tweens::Cancel(GetObject());
    pathCoroutine.Stop();
}

Routine ShootableTarget::Chatter() {
    while (true) {
        co_await Seconds(chatterDelay.RandomValue());
        chatterSounds.PlayAt(Position());
    }
}

// Replaces the handling in Shootable instead of extending it, because a hit that doesn't kill also
// needs a pain reaction, here without score effects.
bool ShootableTarget::OnDamaged(DamageParams& dmg) {
    if (IsDead()) return false;
    ApplyDamage(dmg.damage);
    if (IsDead()) {
        OnDeath(dmg);
    } else {
        StartAnimFX(painAnim, painSound, 0.1f);
        StartImpactFX(dmg.hitPoint, dmg.hitNormal, false);
    }
    // The exchange clears the flag, so only the first hit after setup alerts the neighbours,
    // whether or not it kills.
    if (std::exchange(alertTargets, false)) AlertNeighbours();
    return true;
}

void ShootableTarget::AlertNeighbours() {
    // The list is kept between calls and shared by all targets, so nothing called in the loop may
    // lead back here before the loop ends.
    static FastList<Ref<ShootableTarget>> neighbours;
    neighbours.Clear();
    EntityManager<ShootableTarget>::GetInRange(Position(), kAlertRadius, neighbours, this, nullptr, true);
    for (const Ref<ShootableTarget> neighbour : neighbours) neighbour->AlertIdleTarget();
}

void ShootableTarget::OnDeath(const DamageParams& dmg) {
    StartAnimFX(deathAnim, deathSound);
    AddScore(points);
    StartImpactFX(dmg.hitPoint, dmg.hitNormal);
    Knock(dmg);
    OnTriggerActionList();
    // Every client sees the hit; the shoot counts it on the master.
    if (const Ref<FlyingTargets> shoot = FlyingTargets::GetFlyingTargets()) {
        const Ref<AvatarBase> shooter = dmg.cause.As<AvatarBase>();
        // A cause that is not an avatar gives a null shooter, and the death is then reported with
        // an undefined team.
        shoot->OnTargetKilledOrDied(shooter, shooter ? shooter->CurrentTeam() : Team::Undefined);
    }
    if (delayBeforeDissolveSecs <= 0.0f) return DestroyTarget();
    StartRoutine(DissolveAway());
}

// With the default delay the target is removed about 4 s after death: 3 s of waiting and 1 s of
// dissolving.
Routine ShootableTarget::DissolveAway() {
    co_await Seconds(delayBeforeDissolveSecs);
    if (dissolveParticles) dissolveParticles->SetActive(true);
    Dissolve::To(GetObject(), targetMaterial, 1.0f, kDissolveTimeSecs).SetFrom(0.0f);
    co_await Seconds(kDissolveTimeSecs);
    DestroyTarget();
}

// Each client that gets here stops its own routines, but only the master sends the removal, so it
// goes out once and not once per client.
void ShootableTarget::DestroyTarget() {
    StopRoutines();
    if (netView && Network::Client().IsMasterClient()) netView->Call(&ShootableTarget::OnNetworkDestroy, To::All);
}

void ShootableTarget::OnNetworkDestroy() {
    OnPreDestroy();
    // Only the owner destroys the object over the network; the others hide their copy at once.
    netView->IsMine() ? Network::Destroy(GetObject()) : GetObject().SetActive(false);
}

void ShootableRenderer::OnCreate() {
    target = GetComponentInParent<ShootableTarget>();
    renderer = GetComponent<Renderer>();
    if (target) return;
    Log::Warning("[ShootableRenderer] can't find ShootableTarget: {}", Name());
    SetEnabled(false);
}

void ShootableRenderer::OnFrame() {
    // The alert setting is part of the test, so a target already in view when the setting is
    // turned on counts as just coming into view.
    const bool visible = target && target->AlertWhenVisible() && renderer && renderer->IsVisible();
    if (!std::exchange(wasVisible, visible) && visible) target->OnBecameVisible();
}

}  // namespace qh
