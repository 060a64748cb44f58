/*
 * Brings a monster into the level and takes it over traversals such as ledge drops. InitSpawn and
 * InitTraversal are the owner's side: they send the matching On method to every client, or call it
 * directly when the game runs locally. That method names the animation for the state, and the
 * state is set at once or after the spawn delay. MonsterTraversal's trigger only stores a
 * traversal on the monster through SetTraversalAnim; a call to InitTraversal starts the move.
 */
#include "engine/animation/animator.h"
#include "engine/net/network.h"
#include "engine/physics/collider.h"
#include "game/ai/monsters/monster_base.h"
#include "game/ai/monsters/monster_traversal.h"
#include "game/presentation/effects/fx_manager.h"

namespace qh {

void MonsterBase::InitSpawn(SpawnedFrom from, SpawnAnim spawnAnim, float delaySecs, bool dissolveIn,
                            bool enableStumbling, bool enableLimitedDamage) {
    if (!RunsLocally()) {
        if (!IsMine()) return;
        // The call goes out through the view, so the view gets its id first.
        if (netView->ViewId() == 0) netView->AllocateId();
        netView->Call(&MonsterBase::OnInitSpawn, To::All, from, spawnAnim, delaySecs, dissolveIn, enableStumbling,
                      enableLimitedDamage);
        return;
    }
    OnInitSpawn(from, spawnAnim, delaySecs, dissolveIn, enableStumbling, enableLimitedDamage);
}

void MonsterBase::OnInitSpawn(SpawnedFrom from, SpawnAnim spawnAnim, float delaySecs, bool /*dissolveIn*/,
                              bool enableStumbling, bool enableLimitedDamage) {
    if (!IsEnumMember(from) || !IsEnumMember(spawnAnim) || !std::isfinite(delaySecs)) return;
    spawnedFrom = from;
    // StartAnimation uses this name once and then clears it.
    if (HasState(State::Spawn)) FindState(State::Spawn)->overrideAnimName = EnumName(spawnAnim);
    allowStumbling = enableStumbling;
    allowLimitedDamage = enableLimitedDamage;
    EnableSync(true);
    if (delaySecs > 0.0f) {
        CallAfter(delaySecs, &MonsterBase::DelayedSpawnInit);
        return;
    }
    DelayedSpawnInit();
}

// Runs on every client, so each plays the sounds itself, but SetState lets only the owner's call
// go out.
void MonsterBase::DelayedSpawnInit() {
    spawnSounds.PlayAt(Position());
    alertSounds.PlayAt(Position());
    SetState(State::Spawn, State::Null, 0);
}

void MonsterBase::InitTraversal(TraversalAnim anim) {
    if (RunsLocally()) {
        OnInitTraversal(anim);
        return;
    }
    if (IsMine()) netView->Call(&MonsterBase::OnInitTraversal, To::All, anim);
}

void MonsterBase::OnInitTraversal(TraversalAnim anim) {
    if (!IsEnumMember(anim)) return;
    if (HasState(State::Traversal)) FindState(State::Traversal)->overrideAnimName = EnumName(anim);
    // Every client plays the landing of the drop, so every client must know which traversal it plays.
    lastTraversalAnim = anim;
    if (IsMine() && rotateToTraversalForward) {
        StartRoutine(RotateTowardsTraversal());
        rotateToTraversalForward = false;
    }
    SetState(State::Traversal, State::Null, 0);
}

Routine MonsterBase::RotateTowardsTraversal() {
    for (int frame = 0; frame < 4; ++frame) {
        // At 60 frames a second each step goes halfway. Opposite directions then cancel to zero,
        // which gives LookRotation nothing to look along, so the rotation is left alone.
        const Vec3 forward = Lerp(Forward(), traversalForward, Clamp01(30.0f * Time::SmoothDelta()));
        if (SqrLength(forward) > 1e-6f) GetObject().SetRotation(LookRotation(forward, kUp));
        co_await NextFrame();
    }
}

void MonsterBase::SetTraversalAnim(TraversalAnim anim, Vec3 forward, bool rotateToForward) {
    traversalAnim = anim;
    traversalForward = forward;
    rotateToTraversalForward = rotateToForward;
}

void MonsterBase::OnTraversalFinished() {
    // FinishAnimation sets this back to Undefined, so the landing must be played before it runs.
    if (lastTraversalAnim != TraversalAnim::LedgeDropA) return;
    const Vec3 root = animator ? animator->RootPosition() : Position();
    landingSounds.PlayAt(root);
    FXManager::StartFX(landingFXPrefab, root, kIdentity, nullptr, 2.0f);
}

void MonsterTraversal::Describe(Type<MonsterTraversal>& type) {
    QH_FIELDS(type, traversalAnim, rotateToTriggerForward);
}

void MonsterTraversal::OnEnable() {
    GetObject().SetLayer(Layer::Walkable);
    lastTriggeredMonster = nullptr;
}

void MonsterTraversal::OnTriggerEnter(Collider& other) {
    const Ref<MonsterBase> monster = other.GetComponentInParent<MonsterBase>();
    if (!monster) return;
    // A monster with several colliders can enter more than once; its repeats within a second are
    // ignored. Only the last monster is remembered, so another one in between ends that.
    if (monster == lastTriggeredMonster && Time::Now() - lastTriggerTime <= 1.0f) return;
    monster->SetTraversalAnim(traversalAnim, Forward(), rotateToTriggerForward);
    lastTriggeredMonster = monster;
    lastTriggerTime = Time::Now();
}

}  // namespace qh
