/*
 * Runs the lobber's cycle of hiding, rising and throwing. CheckCover() keeps the timer and enters
 * the throw state; OnPreAttack() then puts a bottle in the hand and OnAttack() sends it off, in
 * that order. The bottle is held in throwableProjectile between the two, and launch, death and
 * reset each clear it. The cover flag is streamed to the other clients, whose OnLateFrame() passes
 * it to the animator.
 */
#include "game/ai/monsters/monster_lobber.h"

#include "engine/animation/animator.h"
#include "engine/base/math/random.h"
#include "engine/net/network.h"
#include "engine/render/components/skinned_mesh_renderer.h"
#include "game/app/game_manager.h"
#include "game/core/game_utils.h"
#include "game/hands/attach_point.h"
#include "game/weapons/throwables/throwable.h"

namespace qh {

void MonsterLobber::Describe(Type<MonsterLobber>& type) {
    QH_FIELDS(type.Base<MonsterBase>(), projectilePrefab, timeInCoverSecs, timeBeforeFirstThrowSecs,
              throwingFiringAngle, throwingGravity, enablePhysicsAfterThrow, attachPoint);
    type.Remote("OnSpawnThrowable", &MonsterLobber::OnSpawnThrowable, Sender::Owner)
        .Remote("OnLaunchProjectile", &MonsterLobber::OnLaunchProjectile, Sender::Owner);
}

void MonsterLobber::ResetMonster() {
    MonsterBase::ResetMonster();
    if (animator) animator->SetBool(AnimParam::InCover, true);
    inCover = true;
    // A bottle taken but never thrown (the lobber was despawned in its throw) goes with that life, everywhere; it
    // would otherwise hang in the hand of the next one.
    if (throwableProjectile && IsMine()) throwableProjectile->DestroyItem();
    throwableProjectile = nullptr;
    // A negative time makes CheckCover() draw a new wait, and firstThrow makes that wait
    // timeBeforeFirstThrowSecs.
    outOfCoverTime = -1.0f;
    firstThrow = true;
}

void MonsterLobber::OnInitSpawn(SpawnedFrom from, SpawnAnim /*spawnAnim*/, float delaySecs, bool /*dissolveIn*/,
                                bool enableStumbling, bool enableLimitedDamage) {
    inCover = true;
    // The requested spawn animation and dissolve are replaced with the default and none. The two
    // flags are cleared after the base call, because that call is still given the caller's values.
    MonsterBase::OnInitSpawn(from, SpawnAnim::SpawnDefault, delaySecs, false, enableStumbling, enableLimitedDamage);
    allowStumbling = false;
    allowLimitedDamage = false;
}

// Works over several calls: draw a wait, let it run out, then throw. If the first check comes at
// 100 seconds with a first wait of 2.5, cover ends at the first check from 102.5 on; later waits
// are drawn from timeInCoverSecs.
void MonsterLobber::CheckCover() {
    if (!currentState || !currentState->checkCover) return;
    if (inCover) {
        if (outOfCoverTime < 0.0f) {
            const float wait =
                firstThrow ? timeBeforeFirstThrowSecs : Random::Range(timeInCoverSecs.x, timeInCoverSecs.y);
            outOfCoverTime = Time::Now() + wait;
            firstThrow = false;
        }
        if (Time::Now() >= outOfCoverTime) inCover = false;
        return;
    }
    // Without a living target, or in a state that cannot attack, the lobber stays up with inCover
    // false and tries again on the next check.
    if (!currentState->canAttack || !TargetIsAlive()) return;
    SetState(State::ThrowAttack, State::Null, 0);
    // Back to cover as the throw begins, with the timer cleared, so the next wait is drawn once a
    // state with checkCover is current again.
    inCover = true;
    outOfCoverTime = -1.0f;
}

void MonsterLobber::OnDying(bool bIsHeadShot, Vec3 localHitLoc) {
    MonsterBase::OnDying(bIsHeadShot, localHitLoc);
    if (!throwableProjectile) return;
    throwableProjectile->DetachFrom(attachPoint);
    // With the reference gone, a launch call that arrives after the death finds no bottle and does
    // nothing.
    throwableProjectile = nullptr;
}

// Also starts the dissolve, so it must be called for a real death and not just to look up a name.
// The tag makes no difference to the result.
std::string MonsterLobber::CheckDeathAnim(int /*tagId*/) {
    DissolveAfterDeath();
    return "Death_Cover";
}

std::string MonsterLobber::GetHitAnimOverride(const std::string& /*hitAnim*/, bool /*additive*/) const {
    // The empty name makes CheckHitReaction() return before it touches the animator or the state.
    return {};
}

void MonsterLobber::UpdateAnimator() {
    if ((modelRenderer && !modelRenderer->IsEnabled()) || !GetObject().IsActive()) return;
    if (animator && animator->GetObject().IsActive()) animator->SetBool(AnimParam::InCover, inCover);
}

void MonsterLobber::OnStream(NetStream& stream) {
    if (stream.IsWriting()) {
        stream.Write(inCover);
        // Cleared while writing, so a client that stops being the owner waits for fresh data
        // before OnLateFrame() drives its animator.
        receivedData = false;
        return;
    }
    inCover = stream.Read<bool>();
    receivedData = true;
}

void MonsterLobber::OnLateFrame() {
    if (CurrentStateId() != State::Dying && !IsMine() && receivedData) UpdateAnimator();
}

void MonsterLobber::TransitionToNextState() {
    // Idle is not left by the ordinary transition; it takes a direct SetState(), such as the throw
    // in CheckCover().
    if (CurrentStateId() != State::Idle) MonsterBase::TransitionToNextState();
}

void MonsterLobber::OnPreAttack() {
    if (!IsMine() || !projectilePrefab) return;
    // One bottle for the throw, the owner's; the others learn its view and put their copy in the hand.
    const Ref<Object> bottle =
        Network::Instantiate(std::string(GameManager::WeaponPrefabPath) + projectilePrefab->Name(), kZero, kIdentity);
    const Ref<NetView> view = bottle ? bottle->GetComponent<NetView>() : nullptr;
    // With no other client to tell, or no view to name the bottle by, it goes straight into the
    // hand. HoldBottle() ignores a null.
    if (RunsLocally() || !view) {
        HoldBottle(bottle ? bottle->GetComponent<Throwable>() : nullptr);
        return;
    }
    netView->Call(&MonsterLobber::OnSpawnThrowable, To::AllViaServer, view->ViewId());
}

void MonsterLobber::OnSpawnThrowable(int bottleViewId) {
    const Ref<NetView> view = NetView::Find(bottleViewId);
    HoldBottle(view ? view->GetComponent<Throwable>() : nullptr);
}

void MonsterLobber::HoldBottle(Ref<Throwable> bottle) {
    if (!bottle) return;
    throwableProjectile = bottle;
    throwableProjectile->AttachTo(nullptr, attachPoint);
}

void MonsterLobber::OnAttack() {
    if (!IsMine()) return;
    if (RunsLocally()) {
        OnLaunchProjectile();
        return;
    }
    // Takes the same route as OnSpawnThrowable(), which has to run first: a launch with an empty
    // hand does nothing.
    netView->Call(&MonsterLobber::OnLaunchProjectile, To::AllViaServer);
}

void MonsterLobber::OnLaunchProjectile() {
    if (!throwableProjectile) return;
    if (!target) {
        // The bottle is the owner's, and so is its flight: a copy that knows no target of its own lets go of it, to
        // follow the owner's, and does not leave it in the hand.
        if (!throwableProjectile->IsMine()) std::exchange(throwableProjectile, nullptr)->DetachFrom(attachPoint);
        return;
    }
    const Vec3 toTarget = GameUtils::DirectionTo2D(Position(), TargetPosition());
    // Pulls the aim back along the flat direction: from the origin, a target at (10, 0, 0) is
    // aimed at as (9.5, 0, 0). The height stays the target's.
    const Vec3 aim = TargetPosition() - 0.5f * toTarget;
    throwableProjectile->Launch(attachPoint, throwingFiringAngle, throwingGravity, aim, enablePhysicsAfterThrow);
    // Once in flight the bottle is no longer the lobber's, so a later death or reset must not
    // detach or destroy it.
    throwableProjectile = nullptr;
}

}  // namespace qh
