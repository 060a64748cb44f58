/*
 * Runs the entombment: the authority raises the casket that guards the chosen player's spawn point
 * and starts the timers, and leech orbs then carry health from that player to the boss. Decisions
 * go out through SendToAll, and the net_ methods apply them on each copy. m_TombRotPlayer ties the
 * steps together: without it no casket is found, no orb is drawn and no impact heals. m_LeechOrbs
 * lists the tracked orbs, which cleanup takes out before the pool gets them back.
 */
#include <algorithm>

#include "engine/base/enum.h"
#include "engine/base/math/random.h"
#include "engine/base/text/log.h"
#include "engine/physics/collider.h"
#include "engine/scene/time.h"
#include "game/avatar/avatar_base.h"
#include "game/bosses/boss.h"
#include "game/bosses/skeleton/skeleton_boss_behavior.h"
#include "game/bosses/skeleton/skeleton_boss_casket.h"
#include "game/core/game_utils.h"
#include "game/core/pools/scene_pool.h"
#include "game/match/modes/horde_survival_base.h"
#include "game/match/spawning/spawn_point.h"
#include "game/weapons/bullets/damageable_projectile.h"
#include "game/weapons/props/destructible_cover.h"

namespace qh {

namespace {

// Null outside a horde mode, so callers must check; otherwise the mode's own pool is preferred to
// the shared one.
Ref<ScenePool> HordePool() {
    const Ref<HordeSurvivalBase> mode = HordeSurvivalBase::GetHordeMode();
    if (!mode) return nullptr;
    return mode->scenePool ? mode->scenePool : ScenePool::Instance();
}

}  // namespace

// The casket.

const SkeletonBossBehavior::Casket* SkeletonBossBehavior::FindCasketFor(Ref<AvatarBase> player) const {
    if (!player) return nullptr;
    // A copy of another client's avatar may not know its spawn point, but the point knows who stands on it.
    const Ref<SpawnPoint> own = player->GetSpawnPoint();
    const auto holds = [&](const Ref<SpawnPoint>& spawn) { return spawn && (spawn == own || spawn->avatar == player); };
    for (const Casket& casket : m_Caskets) {
        // The result points into m_Caskets, so it holds only until that vector changes.
        if (casket.cover && std::ranges::any_of(casket.cover->protectedSpawnPoints, holds)) return &casket;
    }
    return nullptr;
}

void SkeletonBossBehavior::SpawnCasket() {
    if (!GameUtils::IsNetAuthoritative() || !m_TombRotPlayer) return;
    const Casket* casket = FindCasketFor(m_TombRotPlayer);
    if (!casket) {
        Log::Warning("[SkeletonBossBehavior] No casket guards the spawn point of '{}'.", m_TombRotPlayer->Name());
        return;
    }
    m_CurrentCasket = casket->cover;
    SendToAll(&SkeletonBossBehavior::net_EnableCasket, true);
    const SAttackRandomization* timing = PhaseTiming();
    if (!timing) {
        Log::Error("[SkeletonBossBehavior] No attack timings for phase {}; the entombment is not timed.",
                   EnumName(m_Phase));
        return;
    }
    // With a duration of 10 and a timeout of 20, a casket raised at 100 seconds holds until 110,
    // and the next entombment may come from 130.
    m_TombRotPlayerTimeout = Time::Now() + timing->TombRotDuration;
    m_TombRotAttackTimeout = Time::Now() + timing->TombRotDuration + timing->TombRotTimeout;
    ResetAttackTimeout(false);
    m_State = EState::TombRotLoop;
}

void SkeletonBossBehavior::net_EnableCasket(bool enable) {
    if (enable) {
        // The message carries only the flag, so each copy looks the casket up itself and must
        // already know m_TombRotPlayer.
        const Casket* casket = FindCasketFor(m_TombRotPlayer);
        m_CurrentCasket = casket ? casket->cover : nullptr;
        if (casket && casket->cover) {
            // Every copy holds the casket alike, however many share the fight.
            DestructibleCover& cover = *casket->cover;
            // Scaled from the recorded base, not from the current default, so that repeated
            // entombments do not compound. A base of 500 with three players gives 1500 health and
            // 150 regenerated per second; the minimum of 1 keeps a count of zero from giving no
            // health.
            cover.SetDefaultHealth(casket->baseHealth * float(std::max(1, GetNumPlayers())), true);
            cover.healthRegenPerSecond = cover.defaultHealth * 0.1f;
        }
        EnableCasket(m_CurrentCasket, true);
        return;
    }
    EnableCasket(m_CurrentCasket, false);
    m_CurrentCasket = nullptr;
}

void SkeletonBossBehavior::EnableCasket(Ref<DestructibleCover> cover, bool enable) {
    if (!cover) {
        Log::Error("EnableCasket: Casket not found");
        return;
    }
    const Ref<SkeletonBossCasket> casket = cover->GetComponent<SkeletonBossCasket>();
    if (!casket) return;
    if (enable) {
        casket->Exhume();
    } else {
        casket->Burrow();
    }
}

// The leech orbs.

void SkeletonBossBehavior::SpawnLeechOrb() {
    if (!LeechOrbPrefab || !m_TombRotPlayer) return;
    // The random values are rolled once here and sent, so that every copy launches the same orb.
    const float scale = Random::Range(0.5f, 1.0f);
    const Ref<Object> aim = m_TombRotPlayer->GetAimingTransform();
    const Vec3 from = aim ? aim->Position() : m_TombRotPlayer->Position();
    const float x = Random::Range(-0.2f, 0.2f);
    const float y = Random::Range(-0.2f, -0.1f);
    const float z = Random::Range(-0.2f, 0.2f);
    const float flightTime = Random::Range(0.5f, 1.5f);
    SendToAll(&SkeletonBossBehavior::net_SpawnLeechOrb, scale, from + Vec3(x, y, z), flightTime);
}

void SkeletonBossBehavior::net_SpawnLeechOrb(float scale, Vec3 position, float flightTime) {
    // The negated ranges also reject NaN, for which each comparison is false. The values from
    // SpawnLeechOrb, a scale of 0.5 to 1 and a flight time of 0.5 to 1.5, lie well inside.
    if (!(scale > 0.0f && scale <= 10.0f) || !IsFinite(position) || !(flightTime > 0.0f && flightTime <= 10.0f)) {
        Log::Warning("[SkeletonBossBehavior] Dropped a leech orb out of bounds.");
        return;
    }
    const Ref<ScenePool> pool = HordePool();
    if (!pool || !LeechOrbPrefab) return;
    const Ref<Object> made = pool->InstantiateFromPool(LeechOrbPrefab, kZero, kIdentity);
    const Ref<DamageableProjectile> orb = made ? made->GetComponent<DamageableProjectile>() : nullptr;
    if (!orb) {
        if (made) pool->Release(made);
        Log::Error("[SkeletonBossBehavior] The leech orb has no shootable projectile; none is sent.");
        return;
    }
    orb->evt_OnDamaged.Subscribe(this, &SkeletonBossBehavior::OnLeechOrbDamaged);
    // A pooled orb may still carry its last size and place, so both are set before it is
    // activated.
    made->SetLocalScale(Vec3(scale));
    made->SetPosition(position);
    made->SetActive(true);
    m_LeechOrbs.push_back(made);
    orb->evt_OnImpact.Subscribe(this, &SkeletonBossBehavior::OnLeechOrbImpact);
    orb->evt_OnDestroy.Subscribe(this, &SkeletonBossBehavior::OnLeechOrbDestroyed);
    if (m_TombRotPlayer) orb->IgnoreCollisionsWith(m_TombRotPlayer->GetObject());
    const Ref<Object> target = m_Owner->GetAimingTransform();
    const Vec3 destination = target ? target->Position() : m_Owner->Position();
    orb->LaunchBallistic(destination, 0.0f, 0.0f, orb->DefaultTime * flightTime);
}

void SkeletonBossBehavior::OnLeechOrbDamaged(DamageableProjectile& orb, DamageParams& dmg) {
    if (m_TombRotPlayer && dmg.cause == Ref<Damageable>(m_TombRotPlayer)) {
        orb.Health = 0.0f;
        orb.OnDead(true);
        return;
    }
    // Only the one it is drawn from can shoot it down.
    dmg.damage = 0.0f;
    // dmg is the caller's own object, so whoever handles the hit next finds neither damage nor a
    // source in it.
    dmg.cause = nullptr;
    dmg.hitCollider = nullptr;
}

void SkeletonBossBehavior::OnLeechOrbImpact(Projectile& orb) {
    const Ref<Collider> hit = orb.Damage.hitCollider;
    if (!hit || !hit->GetObject().IsWithin(m_Owner->GetObject())) return;
    const bool tracked = std::ranges::find(m_LeechOrbs, Ref<Object>(&orb.GetObject())) != m_LeechOrbs.end();
    // An orb already taken out of m_LeechOrbs no longer heals, nor does one whose player has been
    // released.
    if (GameUtils::IsNetAuthoritative() && m_TombRotPlayer && tracked) {
        // With a maximum health of 1000, the default shares give back 70 for a player's orb and 20
        // for a bot's.
        const float share = m_TombRotPlayer->IsBot() ? LeechAmountForBots : LeechAmountForPlayers;
        // Every copy heals alike, so that none reaches zero before the others.
        SendToAll(&SkeletonBossBehavior::net_LeechHeal, m_Owner->defaultHealth * share);
        // net_LeechHeal clamps to defaultHealth, so full health divides to exactly 1 and the
        // equality test can match.
        if (m_Owner->defaultHealth > 0.0f && m_Owner->health / m_Owner->defaultHealth == 1.0f) OnTombRotSuccess();
        return;
    }
    UpdateHealthBar();
}

void SkeletonBossBehavior::net_LeechHeal(float amount) {
    if (!(amount >= 0.0f && amount <= m_Owner->defaultHealth)) {
        Log::Warning("[SkeletonBossBehavior] Dropped a heal of {}.", amount);
        return;
    }
    // An orb that lands late must not give health to a dead boss.
    if (!m_Owner->IsDead()) m_Owner->health = std::min(m_Owner->health + amount, m_Owner->defaultHealth);
    UpdateHealthBar();
}

void SkeletonBossBehavior::OnTombRotSuccess() {
    // Held locally, so that the last line still has the player if the kill clears m_TombRotPlayer.
    const Ref<AvatarBase> victim = m_TombRotPlayer;
    if (!victim) return;
    victim->KillOffPlayer(m_Owner && m_Owner->GetView() ? m_Owner->GetView()->ViewId() : 0);  // names the Skeleton
    m_TombRotPlayerTimeout = 0.0f;
    victim->SetCanBeTargeted(true);
}

void SkeletonBossBehavior::OnLeechOrbDestroyed(Projectile& orb) {
    // The handlers come off before the pool takes the object back; otherwise a reused orb would
    // still call this boss.
    CleanupLeechOrb(orb);
    if (const Ref<ScenePool> pool = HordePool()) {
        pool->Release(&orb.GetObject());
    } else {
        orb.GetObject().SetActive(false);
    }
}

void SkeletonBossBehavior::CleanupLeechOrb(Projectile& orb) {
    const auto found = std::ranges::find(m_LeechOrbs, Ref<Object>(&orb.GetObject()));
    if (found == m_LeechOrbs.end()) return;
    orb.StopLoopingSound();
    if (const Ref<DamageableProjectile> shootable = Ref<Projectile>(&orb).As<DamageableProjectile>()) {
        shootable->evt_OnDamaged.Unsubscribe(this);
    }
    orb.evt_OnImpact.Unsubscribe(this);
    orb.evt_OnDestroy.Unsubscribe(this);
    m_LeechOrbs.erase(found);
}

void SkeletonBossBehavior::RemoveAllLeechOrbs() {
    // Each pass takes out the front entry, here or through CleanupLeechOrb, so the loop ends. No
    // iterator is held, because that call erases from the list.
    while (!m_LeechOrbs.empty()) {
        const Ref<Object> first = m_LeechOrbs.front();
        const Ref<Projectile> orb = first ? first->GetComponent<Projectile>() : nullptr;
        if (!orb) {
            Log::Error("Failed to cleanup leech orb projectile.");
            m_LeechOrbs.erase(m_LeechOrbs.begin());
            continue;
        }
        OnLeechOrbDestroyed(*orb);
    }
}

}  // namespace qh
