/*
 * Turns a hit on a monster into lost health, a hit reaction or a death, and takes the body out of
 * the scene. OnDamaged() scales the hit and passes it to the base class, then a killing blow goes
 * through OnDead() to rpc_OnDying(), which repeats the death on the clients and registers the
 * kill. Removal is a separate path: KillMonster() starts a routine that may wait and dissolve,
 * then ReturnToObjectPool() and OnNetworkDestroy() choose how the object leaves. The dissolve
 * swaps the shader on the shared material field, so its fades and delayed finish calls have to
 * cancel one another.
 */
#include <cmath>

#include "engine/animation/animator.h"
#include "engine/base/math/random.h"
#include "engine/navigation/nav_agent.h"
#include "engine/net/network.h"
#include "engine/physics/collider.h"
#include "engine/render/assets/material.h"
#include "engine/render/components/camera.h"
#include "engine/render/components/skinned_mesh_renderer.h"
#include "engine/scene/tween/tween.h"
#include "game/ai/monsters/monster_base.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_player.h"
#include "game/core/name_id.h"
#include "game/core/pools/object_pool.h"
#include "game/core/pools/scene_pool.h"
#include "game/match/game_mode.h"
#include "game/match/score/score_bonus.h"
#include "game/presentation/effects/fx_manager.h"

namespace qh {
namespace {

// Zero stands for "no collider", which CheckDeathAnim() answers with the "Body" row.
int TagHashOf(const Ref<Collider>& collider) {
    return collider ? StringHash(collider->GetObject().Tag()) : 0;
}

}  // namespace

// Returns false when the hit was refused. The damage is scaled inside dmg itself, so the base
// class subtracts the scaled value and the caller sees it too.
bool MonsterBase::OnDamaged(DamageParams& dmg) {
    // A NaN has to stop here, since every ordered comparison with it is false and a health of NaN
    // would never test as zero or less.
    if (!std::isfinite(dmg.damage)) {
        Log::Error("[MonsterBase] OnDamaged() called with invalid DamageParams for {}", Name());
        return false;
    }
    if (cmdInvulnerableMonsters.Get()) return false;
    if (currentState && !currentState->canTakeDamage && !allowLimitedDamage) return false;
    if (currentState) dmg.damage *= currentState->damageMultiplier;
    if (dmg.headShot) {
        // Rounds down after both multipliers: 15 damage with a state multiplier of 0.5 and a head
        // shot multiplier of 2.5 gives 18.75, so 18. Body hits keep their fraction.
        dmg.damage = std::floor(dmg.damage * headShotDamageMultiplier);
        const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
        if (local && dmg.cause && dmg.cause.Get() == static_cast<Damageable*>(local.Get())) local->OnBulletHit();
    }
    if (!Damageable::OnDamaged(dmg)) return false;
    // Must come before IsDead(): a limited-damage monster with 20 health that takes 50 is left at
    // 1 and goes on to the hit reaction.
    if (allowLimitedDamage && health <= 0.0f) health = 1.0f;
    if (IsDead()) {
        OnDead(dmg);
        return true;
    }
    // Limited-damage monsters skip the AllowHitReactions() test, but may then play additive
    // reactions only, which leave their state alone.
    if ((AllowHitReactions() || allowLimitedDamage) && dmg.hitCollider) {
        CheckHitReaction(TagHashOf(dmg.hitCollider), allowLimitedDamage);
    }
    if (Time::Now() > nextPainSoundTime) {
        painSounds.PlayAt(Position() + voSoundOffset, {.delaySecs = 0.1f});
        nextPainSoundTime = Time::Now() + painSoundDelaySecs;
    }
    SyncState();
    return true;
}

// Guards the state change a stumble makes: an attack, an off-mesh link or a traversal animation
// under way would be cut short by it.
bool MonsterBase::AllowHitReactions() const {
    if (!Interruptable() || IsAttacking()) return false;
    if (navAgent && navAgent->IsOnOffMeshLink()) return false;
    return traversalAnim == TraversalAnim::Undefined;
}

// The first row with the tag wins. A stumble needs both allowStumbling and a stumble animation;
// with either missing, the row's hitAnim is used as an additive one. GetHitAnimOverride() has the
// last word and may return an empty name, which means no reaction.
std::string MonsterBase::ResolveHitReactionAnim(int tagId, bool& isAdditive) const {
    for (const HitReaction& reaction : hitReactions) {
        if (reaction.hashCode != tagId) continue;
        isAdditive = !(allowStumbling && !reaction.stumbleAnim.empty());
        return GetHitAnimOverride(isAdditive ? reaction.hitAnim : reaction.stumbleAnim, isAdditive);
    }
    isAdditive = true;
    return {};
}

void MonsterBase::CheckHitReaction(int tagId, bool additiveOnly) {
    bool additive = true;
    const std::string name = ResolveHitReactionAnim(tagId, additive);
    if (name.empty()) return;
    // A stumble is dropped here, not replaced by the row's additive animation.
    if (!additive && additiveOnly) return;
    if (additive) {
        // Additive reactions play on their own layer over whatever the monster is doing, so no
        // state change is needed.
        if (animator) animator->CrossFadeSecs(name, 0.15f, additiveAnimLayer, 0.0f);
        return;
    }
    SetState(State::HitReaction, CurrentStateId(), tagId);
}

// A known tag with no matching row gives an empty name; the "Body" row serves only a tag of 0.
// Overrides may do more than pick a name, as rpc_OnDying() calls this once for a death.
std::string MonsterBase::CheckDeathAnim(int tagId) {
    for (const HitReaction& reaction : hitReactions) {
        if (tagId != 0 ? reaction.hashCode == tagId : reaction.colliderTag == "Body") return reaction.deathAnim;
    }
    return {};
}

void MonsterBase::OnDead(DamageParams& dmg) {
    if (CurrentStateId() == State::Dying) return;
    const int animTagID = TagHashOf(dmg.hitCollider);
    const bool headShot = dmg.headShot && dmg.hitCollider;
    // Sent in the monster's own space, so that each client places the splat on its own copy, which
    // may stand or face differently.
    const Vec3 localHitLoc = headShot ? GetObject().InverseTransformPoint(dmg.hitCollider->Position()) : kZero;
    const Ref<AvatarBase> killer = dmg.cause.As<AvatarBase>();
    const int killerViewID = killer ? killer->ViewID() : 0;
    const int scoreMultiplier = GameManager::GetBonusScoreMultiplier();
    if (RunsLocally()) {
        rpc_OnDying(killerViewID, dmg.weapon, headShot, localHitLoc, animTagID, scoreMultiplier);
    } else {
        netView->Call(&MonsterBase::rpc_OnDying, To::All, killerViewID, dmg.weapon, headShot, localHitLoc, animTagID,
                      scoreMultiplier);
    }
    // The bonus effect stays outside the remote call, so it shows only on the client where
    // OnDead() ran.
    if (headShot) {
        const Ref<Camera> camera = Camera::Main();
        const Quat facing = camera ? LookRotation(-camera->Forward(), kUp) : kIdentity;
        FXManager::StartFX(GameManager::GetBonusScoreFxPrefab(), dmg.hitCollider->Position(), facing, nullptr, 2.0f);
    }
}

void MonsterBase::rpc_OnDying(int killerViewID, WeaponType weaponType, bool bIsHeadShot, Vec3 localHitLoc,
                              int animTagID, int scoreMultiplier) {
    // Whichever client saw its copy die first is believed; every later word of the same death is not.
    if (bIsDying_HACK) return;
    // Arguments may come from another client, so they are brought into range before use: an
    // unknown weapon becomes Undefined, and a head position that is not finite turns the death
    // into an ordinary one.
    if (!IsEnumMember(weaponType)) weaponType = WeaponType::Undefined;
    if (!IsFinite(localHitLoc)) {
        localHitLoc = kZero;
        bIsHeadShot = false;
    }
    scoreMultiplier = std::clamp(scoreMultiplier, int(BonusMultiplier::None), int(BonusMultiplier::x5));
    bIsDying_HACK = true;
    if (MonsterState* dying = HasState(State::Dying) ? FindState(State::Dying) : nullptr) {
        // Set before SetState(), so the Dying state already has its animation name when it is
        // entered.
        dying->overrideAnimName = CheckDeathAnim(animTagID);
    }
    SetState(State::Dying, State::Null, 0);
    // A killer id of 0, or one that finds no avatar, still registers the kill, with a null killer.
    const Ref<AvatarBase> killer = killerViewID != 0 ? AvatarBase::FindAvatar(killerViewID) : nullptr;
    if (const Ref<GameMode> mode = GameMode::Get()) mode->RegisterKill(killer, this, weaponType, scoreMultiplier);
    if (combatManager) combatManager->ClearAttackSlot(this);
    OnDying(bIsHeadShot, localHitLoc);
}

void MonsterBase::OnDying(bool bIsHeadShot, Vec3 localHitLoc) {
    if (bIsHeadShot) {
        FXManager::StartFX(headSplatFX, GetObject().TransformPoint(localHitLoc), kIdentity, nullptr, 2.0f);
        headSplatSounds.PlayAt(Position() + voSoundOffset);
    } else {
        deathSounds.PlayAt(Position() + voSoundOffset);
    }
}

void MonsterBase::KillMonster(bool dissolve, bool randomDelay) {
    // Stopping the running routines first keeps a second call from leaving two despawns waiting on
    // the same monster.
    StopRoutines();
    StartRoutine(OnDespawnMonster(dissolve, randomDelay));
}

// With both options the release comes 1.25 to 2.25 seconds after the start: the random wait, then
// one second for the dissolve.
Routine MonsterBase::OnDespawnMonster(bool dissolve, bool randomDelay) {
    if (randomDelay) co_await Seconds(Random::Range(0.25f, 1.25f));
    if (dissolve) {
        OnDissolve(true);
        co_await Seconds(1.0f);
    }
    ReturnToObjectPool(0.0f);
}

void MonsterBase::KillAllMonsters(bool dissolve, bool randomDelay) {
    // Walks a copy, so that a monster leaving ActiveMonsters during the loop does not disturb the
    // iteration.
    const FastList<Ref<MonsterBase>> monsters = ActiveMonsters;
    for (const Ref<MonsterBase>& monster : monsters) {
        if (monster) monster->KillMonster(dissolve, randomDelay);
    }
}

void MonsterBase::ReturnToObjectPool(float delaySecs) {
    if (!netView) {
        OnPreDestroy();
        ObjectPool::Release(&GetObject(), delaySecs);
        return;
    }
    // Clients that do not own the monster do nothing here; their copy goes when the owner's
    // OnNetworkDestroy() call arrives.
    if (!IsMine()) return;
    if (RunsLocally()) {
        OnNetworkDestroy(delaySecs);
        return;
    }
    netView->Call(&MonsterBase::OnNetworkDestroy, To::All, delaySecs);
}

void MonsterBase::OnNetworkDestroy(float delaySecs) {
    if (!std::isfinite(delaySecs)) delaySecs = 0.0f;
    OnPreDestroy();
    switch (spawnedFrom) {
        case SpawnedFrom::ScenePoolInstance:
            if (const Ref<ScenePool> pool = ScenePool::Instance()) {
                pool->Release(&GetObject(), delaySecs);
            } else {
                ObjectPool::Release(&GetObject(), delaySecs);
            }
            break;
        case SpawnedFrom::ModeScenePool:
            if (!scenePool) {
                Log::Error("[MonsterBase] ERROR - spawnedFrom = ScenePool but no ScenePool defined!");
                return;
            }
            scenePool->Release(&GetObject(), delaySecs);
            break;
        case SpawnedFrom::Network:
            netView->Register();
            // Only the owner may destroy a networked object, so the others just hide the model
            // meanwhile. The delay is not used on this branch.
            if (IsMine()) {
                Network::Destroy(&GetObject());
            } else if (modelRoot) {
                modelRoot->SetActive(false);
            }
            break;
    }
}

// Dissolving.

void MonsterBase::OnSetDissolve(float value) {
    if (material && dissolveId) material->SetFloat(*dissolveId, value);
}

void MonsterBase::OnDissolve(bool dissolve) {
    if (!material || !defaultShader || !dissolveShader) return;
    // Cancels both finish calls, so callers must schedule their own after it. Otherwise a death
    // during the spawn fade would let the older OnUnDissolveFinished() restore the default shader
    // halfway through.
    const auto fade = [this](float from, float to) {
        ShowGlowSurfaces(false);
        material->SetShader(dissolveShader);
        OnSetDissolve(from);
        Tweens::Cancel(&GetObject());
        Tweens::Value(&GetObject(), from, to, dissolveTimeSecs, {this, [this](float value) { OnSetDissolve(value); }});
        CancelCalls(&MonsterBase::OnDissolveFinished);
        CancelCalls(&MonsterBase::OnUnDissolveFinished);
    };
    if (dissolve) {
        // Colliders go at once, so a fading body no longer takes hits or blocks the way.
        EnableColliders(false);
        const Vec3 root = animator ? animator->RootPosition() : Position();
        FXManager::StartFX(deathDissolveFXPrefab, root, kIdentity, nullptr, 2.0f);
        fade(0.0f, 1.0f);
        CallAfter(dissolveTimeSecs, &MonsterBase::OnDissolveFinished);
        dissolveSounds.PlayAt(Position());
        return;
    }
    // Undoes the disabling in OnDissolveFinished(), which a reused monster still carries from its
    // last life.
    if (modelRenderer) modelRenderer->SetEnabled(true);
    if (!shouldDissolveOnSpawn) {
        material->SetShader(defaultShader);
        ShowGlowSurfaces(true);
        return;
    }
    fade(1.0f, 0.0f);
    CallAfter(dissolveTimeSecs, &MonsterBase::OnUnDissolveFinished);
}

// Hides the model before the default shader returns, or the body would reappear whole for a
// moment.
void MonsterBase::OnDissolveFinished() {
    if (modelRoot) modelRoot->SetActive(false);
    if (modelRenderer) modelRenderer->SetEnabled(false);
    if (material && defaultShader) material->SetShader(defaultShader);
    waitForAnimToBeFinished = false;
}

void MonsterBase::OnUnDissolveFinished() {
    if (material && defaultShader) material->SetShader(defaultShader);
    ShowGlowSurfaces(true);
}

}  // namespace qh
