/*
 * Takes the boss's bottles from the pool into the hand, through the throw to the burst, and back
 * again. SpawnMolotov numbers each bottle and files it and its projectile under that ID;
 * ThrowMolotov launches it disarmed, and UpdateMolotov arms it once a delay has run out. A landing
 * comes back through the projectile's events, a shot through OnBottleDamaged and a message to all
 * clients, and both paths lead to DespawnMolotov. m_MolotovIndex names the latest bottle, the one
 * that the throw, the arming and the bots' targeting work on.
 */
#include "engine/base/math/random.h"
#include "engine/base/text/log.h"
#include "engine/physics/collider.h"
#include "engine/scene/time.h"
#include "game/ai/bots/avatar_bot.h"
#include "game/ai/monsters/monster_base.h"
#include "game/avatar/avatar_player.h"
#include "game/bosses/bartender/bartender_boss_behavior.h"
#include "game/bosses/bartender/bartender_molotov.h"
#include "game/bosses/bartender/bartender_send.h"
#include "game/bosses/bartender/enraged_monster.h"
#include "game/bosses/bartender/molotov_volume_trigger.h"
#include "game/bosses/boss.h"
#include "game/core/game_utils.h"
#include "game/core/pools/scene_pool.h"
#include "game/hands/attach_point.h"
#include "game/match/modes/horde_survival_base.h"
#include "game/weapons/bullets/projectile.h"

namespace qh {

namespace {

/// The bottles come from the wave mode's pool, and without one there are none.
Ref<ScenePool> BottlePool() {
    const Ref<HordeSurvivalBase> mode = HordeSurvivalBase::GetHordeMode();
    if (!mode) return nullptr;
    return mode->scenePool ? mode->scenePool : ScenePool::Instance();
}

}  // namespace

// In hand and thrown.

void BartenderBossBehavior::SpawnMolotov() {
    Ref<Object> prefab;
    switch (m_NextMolotovType) {
        case EDamageType::None: prefab = EmptyBottlePrefab; break;
        case EDamageType::Burning: prefab = FlamingMolotovPrefab; break;
        case EDamageType::Enraging: {
            prefab = EnrageMolotovPrefab;
            const SAttackRandomization* record = PhaseRecord();
            // Counted from now: at time 30 with a timeout of 12 the wait ends at 42, and without a
            // phase record it is over at once.
            m_ThrowEnragedTimeout = Time::Now() + (record ? record->ThrowEnrageBottleTimeout : 0.0f);
            break;
        }
        default: break;
    }
    if (!prefab) return;
    const Ref<ScenePool> pool = BottlePool();
    const Ref<BartenderMolotov> molotov = pool ? pool->Instantiate<BartenderMolotov>(prefab) : nullptr;
    if (!molotov) {
        Log::Error("[BartenderBossBehavior] No bottle '{}' to take in hand", prefab->Name());
        return;
    }
    // Counted only once a bottle is really there. The count is local but net_OnBottleDestroyed
    // looks bottles up by an ID sent from another client, so the counts have to run in step on all
    // of them.
    ++m_MolotovIndex;
    molotov->ID = m_MolotovIndex;
    if (BartenderMolotovAttachPoint) {
        molotov->GetObject().SetParent(&BartenderMolotovAttachPoint->GetObject(), Keep::LocalPose);
        molotov->GetObject().SetLocalPose(kZero, kIdentity);
    } else {
        Log::Error("[BartenderBossBehavior] '{}' has no hand to hold a bottle in", GetObject().Name());
        molotov->GetObject().SetPosition(GetObject().Position());
    }
    molotov->Owner = this;
    // Negative means that no arming is pending; zero would make UpdateMolotov arm the bottle on
    // its next call.
    m_MolotovArmedTimeout = -1.0f;
    molotov->SetVisible(true);
    // Has to follow SetVisible, since activating the bottle runs its OnEnable, which clears this
    // flag.
    molotov->IsShootable = true;
    if (const Ref<Projectile> projectile = molotov->GetProjectile()) {
        // DespawnMolotov takes both subscriptions off again, so a pooled projectile does not carry
        // them into its next use.
        projectile->evt_OnImpact.Subscribe(this, &BartenderBossBehavior::OnProjectileImpact);
        projectile->evt_OnDestroy.Subscribe(this, &BartenderBossBehavior::OnProjectileDestroyed);
        m_ProjectileList[m_MolotovIndex] = projectile;
    }
    m_MolotovList[m_MolotovIndex] = molotov;
    m_Owner->SetCanBeTargeted(true);
}

void BartenderBossBehavior::ThrowMolotov() {
    const auto found = m_MolotovList.find(m_MolotovIndex);
    if (found == m_MolotovList.end() || !found->second || found->second->IsDead()) return;
    const Ref<BartenderMolotov> molotov = found->second;
    const Ref<Projectile> projectile = molotov->GetProjectile();
    if (!projectile) return;
    float time = projectile->DefaultTime;
    float speed = projectile->DefaultSpeed;
    float arcHeight = projectile->DefaultArcHeight;
    Vec3 aim = m_Owner->LastKnownTargetLocation;
    // An enrage bottle flies slower and flatter: a default speed of 12 becomes 9 and an arc of 4
    // becomes 3. The other kinds keep their defaults and aim slightly above the last known target
    // position.
    if (molotov->DamageType() == EDamageType::Enraging) {
        speed *= 0.75f;
        arcHeight *= 0.75f;
    } else {
        aim.y += 0.2f;
    }
    projectile->IgnoreCollisionsWith(m_Owner->GetObject());
    molotov->GetObject().SetParent(nullptr, Keep::WorldPose);
    molotov->SetTumble(true);
    molotov->HasBeenThrown = true;
    // Without impact layers the bottle cannot burst on something right beside the hand;
    // UpdateMolotov gives them back after the delay.
    molotov->DisarmMolotov();
    m_MolotovArmedTimeout = DelaySecBeforeArmingBottle;
    // The list is emptied before the loop, so a SetTarget that leads back into SetOverrideTarget
    // cannot change the vector being walked. These bots held their fire for the throw and now turn
    // to the boss.
    const std::vector<Ref<AvatarBot>> waiting = std::exchange(m_BotWaitingOnMolotov, {});
    for (const Ref<AvatarBot>& bot : waiting) {
        if (bot) bot->Target().SetTarget(m_Owner);
    }
    projectile->LaunchBallistic(aim, speed, arcHeight, time);
}

// Counts the arming delay down and arms the latest bottle once. With a delay of 0.05 and frames of
// 0.02 the rest runs 0.03, 0.01, -0.01, so the third call arms it.
void BartenderBossBehavior::UpdateMolotov() {
    if (m_MolotovArmedTimeout < 0.0f) return;
    m_MolotovArmedTimeout -= Time::Delta();
    if (m_MolotovArmedTimeout > 0.0f) return;
    m_MolotovArmedTimeout = -1.0f;
    const auto found = m_MolotovList.find(m_MolotovIndex);
    if (found != m_MolotovList.end() && found->second) found->second->ArmMolotov();
}

// Takes a bottle out of both lists and hands it back to the pool. The projectile entry decides: a
// second call with the same ID finds none and only runs the last two steps, which clear the
// waiting bots and make the boss untargetable.
void BartenderBossBehavior::DespawnMolotov(int molotovIndex) {
    if (const auto found = m_ProjectileList.find(molotovIndex); found != m_ProjectileList.end()) {
        // Unsubscribing comes before the release, so that nothing the projectile raises on its way
        // out can re-enter this method.
        if (const Ref<Projectile> projectile = found->second) {
            projectile->evt_OnImpact.Unsubscribe(this, &BartenderBossBehavior::OnProjectileImpact);
            projectile->evt_OnDestroy.Unsubscribe(this, &BartenderBossBehavior::OnProjectileDestroyed);
        }
        m_ProjectileList.erase(found);
        const auto bottle = m_MolotovList.find(molotovIndex);
        if (bottle != m_MolotovList.end() && bottle->second) {
            bottle->second->StopAttachedEffects();
            if (const Ref<ScenePool> pool = BottlePool()) {
                pool->Release(&bottle->second->GetObject());
            } else {
                bottle->second->SetVisible(false);
            }
        }
        if (bottle != m_MolotovList.end()) m_MolotovList.erase(bottle);
        m_MolotovArmedTimeout = -1.0f;
    }
    m_BotWaitingOnMolotov.clear();
    if (m_Owner) m_Owner->SetCanBeTargeted(false);
}

Ref<Object> BartenderBossBehavior::GetAlternateTarget() const {
    const auto found = m_MolotovList.find(m_MolotovIndex);
    return found != m_MolotovList.end() && found->second ? Ref<Object>(&found->second->GetObject()) : nullptr;
}

// What becomes of a bottle.

void BartenderBossBehavior::OnProjectileImpact(Projectile& projectile) {
    const Ref<BartenderMolotov> molotov = projectile.GetComponent<BartenderMolotov>();
    if (!molotov) return;
    // Only the empty bottle hurts what it strikes directly, and only on the authority; the other
    // kinds do their harm through the blast and the area.
    if (GameUtils::IsNetAuthoritative() && molotov->DamageType() == EDamageType::None && projectile.Damage.target) {
        projectile.Damage.target->OnDamaged(projectile.Damage);
    }
    molotov->ExplodeDD();
    molotov->ExplodeDOT();
}

void BartenderBossBehavior::OnProjectileDestroyed(Projectile& projectile) {
    const Ref<BartenderMolotov> molotov = projectile.GetComponent<BartenderMolotov>();
    // A disabled bottle has ID -1, which is never a key here, so a repeated event for the same
    // projectile ends in the warning below.
    if (molotov && m_MolotovList.contains(molotov->ID)) {
        DespawnMolotov(molotov->ID);
        return;
    }
    Log::Warning("OnProjectileDestroyed called multiple times from same projectile.  Enabled: {}",
                 projectile.IsEnabled() ? "True" : "False");
}

void BartenderBossBehavior::OnBottleDamaged(Ref<BartenderMolotov> molotov, const DamageParams& /*dmg*/) {
    if (!molotov) return;
    // The position goes along so that each client bursts its own copy where the shooter saw it.
    BartenderSend(*this, &BartenderBossBehavior::net_OnBottleDestroyed, To::All, molotov->ID, molotov->Position());
}

void BartenderBossBehavior::net_OnBottleDestroyed(int ID, Vec3 position) {
    // OnBottleDestroyed writes this position straight to the bottle, so a NaN or infinity from the
    // message must stop here.
    if (!IsFinite(position)) {
        Log::Warning("[BartenderBossBehavior] dropped a bottle's burst at a place that is not finite");
        return;
    }
    const auto found = m_MolotovList.find(ID);
    if (found == m_MolotovList.end() || !found->second) return;
    found->second->OnBottleDestroyed(position);
    // Uses the parameter and not the bottle's own ID, which OnDisable has reset to -1 once the
    // burst hid the bottle.
    DespawnMolotov(ID);
    if (const auto volume = m_VolumeTriggerList.find(ID); volume != m_VolumeTriggerList.end() && volume->second) {
        Destroy(Ref<Object>(&volume->second->GetObject()));
    }
}

void BartenderBossBehavior::OnDamagedByMolotov(DamageParams& dmg) {
    // Burning damage to the boss is a fixed amount, whatever the distance to the blast; other
    // types keep the damage that ExplodeDD worked out.
    if (dmg.type == EDamageType::Burning) {
        dmg.damage = BurningDamagePerPlayer;
        dmg.cause = AvatarPlayer::GetLocalAvatar();
        dmg.target = m_Owner;
        dmg.targetViewId = m_Owner->ViewID();
    }
    if (dmg.target) dmg.target->OnDamaged(dmg);
}

// Areas.

void BartenderBossBehavior::AddVolumeTriggerHandle(int ID, Ref<MolotovVolumeTrigger> volume) {
    // The first area under an ID stays; a second one with the same ID is ignored.
    m_VolumeTriggerList.try_emplace(ID, volume);
}

void BartenderBossBehavior::RemoveVolumeTriggerHandle(int ID) {
    m_VolumeTriggerList.erase(ID);
}

void BartenderBossBehavior::OnVolumeEntered(Ref<Collider> col, EDamageType type) {
    if (type != EDamageType::Enraging || !col) return;
    if (!col->GetComponentInParent<MonsterBase>()) return;
    // Switching the component on is the whole trigger: its OnEnable does the enraging.
    if (const Ref<EnragedMonster> enraged = col->GetComponentInParent<EnragedMonster>()) enraged->SetEnabled(true);
}

// Bots.

bool BartenderBossBehavior::SetOverrideTarget(Ref<AvatarBot> bot) {
    if (!bot) return false;
    // Checked first, so that a waiting bot keeps its decision and does not draw again on each
    // call.
    if (std::ranges::find(m_BotWaitingOnMolotov, bot) != m_BotWaitingOnMolotov.end()) return true;
    const Ref<Object> bottle = GetAlternateTarget();
    if (bot->Target().bossTarget == m_Owner || !bottle) return false;
    bot->Target().ClearTarget();
    bot->unmodifiedTargetOverride = bottle;
    const auto found = m_MolotovList.find(m_MolotovIndex);
    const Ref<BartenderMolotov> molotov = found != m_MolotovList.end() ? found->second : nullptr;
    // Only an enrage bottle still in the hand can make a bot wait, and then only on a random draw;
    // ThrowMolotov ends the wait.
    if (molotov && !molotov->HasBeenThrown && molotov->DamageType() == EDamageType::Enraging &&
        Random::Range(0, 2) == 1) {
        m_BotWaitingOnMolotov.push_back(bot);
        bot->ChangeCoverState(AvatarBot::CoverState::Standing, false);
    } else {
        bot->Target().SetTarget(m_Owner);
    }
    return true;
}

}  // namespace qh
