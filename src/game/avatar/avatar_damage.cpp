/*
 * Turns hits into lost health or death across the clients of a room. OnDamaged judges a hit on the
 * client where it is called, but sends a result only if this client runs the attacking avatar or
 * no avatar attacked: OnDamageDealt goes to the owner while health remains, OnKillPlayer to every
 * client once it is gone. The owner keeps the exact amount in realHealth and derives health from
 * it, so the two have to change together. OnDead then plays out the death on each copy, and the
 * client that runs the victim asks the mode for a respawn.
 */
#include "engine/net/net_view.h"
#include "engine/net/network.h"
#include "game/app/game_manager.h"
#include "game/app/game_metrics.h"
#include "game/app/localization.h"
#include "game/avatar/avatar_base.h"
#include "game/avatar/avatar_player.h"
#include "game/body/avatar_body.h"
#include "game/hands/hand_controller.h"
#include "game/match/game_mode.h"
#include "game/match/game_mode_stats.h"
#include "game/match/spawning/spawn_point.h"
#include "game/weapons/damage/damage_params.h"

namespace qh {

namespace {

constexpr float kVoiceDelaySecs = 0.1f;

/// The networked object that dealt a hit, whatever its kind; 0 for none.
int ViewOfCause(const DamageParams& dmg, const Ref<AvatarBase>& attacker) {
    if (attacker) return attacker->ViewID();
    // A cause that is no avatar still gives its view's id, from which KillerName can name its
    // kind; 0 makes OnDead skip the search for a killer.
    return dmg.cause ? dmg.cause->ViewID() : 0;
}

/// The term under `key`, or nothing when the terms have none.
std::string Term(const std::string& key) {
    bool found = false;
    std::string text = Localization::GetLocalizedText(key, found);
    return found ? text : std::string();
}

/// As the dead player reads it: a player's or a bot's name, the kind of monster or boss, or what else killed: every
/// kind of weapon and death has its term, so no name of the code's shows.
std::string KillerName(const AvatarBase& victim, const Ref<AvatarBase>& killer, int killerViewID,
                       WeaponType weaponType) {
    if (killer == &victim) return Localization::GetLocalizedText("ui/killed_by/yourself");
    if (killer) return killer->PlayerName();
    const Ref<NetView> view = killerViewID != 0 ? NetView::Find(killerViewID) : nullptr;
    if (view && !view->GetObject().MadeFrom().empty()) {
        const std::string& made = view->GetObject().MadeFrom();
        // Keeps what follows the last slash, so "monsters/Spider" gives "Spider". Without a slash,
        // find_last_of returns npos, which wraps to 0 when 1 is added, and the whole name is kept.
        const std::string kind = made.substr(made.find_last_of('/') + 1);
        const std::string term = Term("ui/killed_by/" + kind);
        return term.empty() ? kind : term;
    }
    const std::string term = Term("ui/killed_by/" + EnumName(weaponType));
    return term.empty() ? Localization::GetLocalizedText("ui/killed_by/unknown") : term;
}

}  // namespace

bool AvatarBase::OnDamaged(DamageParams& dmg) {
    // These refusals come before anything is changed, because dmg belongs to the caller and the
    // headshot step below rewrites it.
    if (IsInvulnerable() || isInvulnerable || isDead) return false;
    if (spawnPoint && spawnPoint->pointType == SpawnPoint::SpawnType::Spectator) return false;

    const Ref<AvatarBase> attacker = dmg.cause.As<AvatarBase>();
    if (!GameMode::IsValidDamage(this, attacker)) return false;

    if (dmg.headShot) {
        // The raised amount is written back, so the base class and the owner's call both use it:
        // 25 with a multiplier of 1.5 gives 37.5, floored to 37. The changed weapon type travels
        // with a kill and makes OnDead pick the headshot sound.
        dmg.damage = std::floor(dmg.damage * headShotDamageMultiplier);
        if (dmg.weapon == WeaponType::LongShot || dmg.weapon == WeaponType::TriShot) {
            dmg.weapon = WeaponType::RifleHeadshot;
        }
    }
    if (!Damageable::OnDamaged(dmg)) return false;
    if (attacker) lastHurtBy = attacker->PlayerName();
    if (trackedBody && trackedBody->IsVisible()) trackedBody->Hit(dmg.hitCollider, dmg.bulletVector, dmg.hitPoint);

    const bool decidedHere = !attacker || attacker->IsMine();
    // The attacker's client will send the outcome. The flag stops a later hit decided here, on a
    // copy already at zero, from announcing a second kill.
    if (!decidedHere && health <= 0.0f) deathAnnouncedElsewhere = true;
    if (decidedHere && !isDead && netView) {
        // A copy that another client's hit emptied dies by that client's word; a later hit here only adds damage.
        if (health > 0.0f || deathAnnouncedElsewhere) {
            netView->Call(&AvatarBase::OnDamageDealt, To::Owner, dmg.damage);
        } else {
            if (attacker && attacker->IsLocalPlayer()) OnLocalPlayerGotKill.Raise(attacker, this);
            netView->Call(&AvatarBase::OnKillPlayer, To::All, dmg.bulletVector, ViewOfCause(dmg, attacker), dmg.weapon);
        }
    } else if (!decidedHere && IsLocalPlayer() && dmg.surfType == SurfaceType::AvatarClip) {
        // Feedback at once; the damage itself comes from the attacker's client.
        OnDamageDealt(0.0f);
    }

    if (Time::Now() > nextPainSoundTime && health > 0.0f) {
        painSounds.PlayAt(Position() + voSoundOffset, {.delaySecs = kVoiceDelaySecs});
        nextPainSoundTime = Time::Now() + painSoundDelaySecs;
    }
    return true;
}

// Runs on the owner's copy. An amount of 0 is valid: it costs no health but still restarts the
// regeneration delay and, for the local player, plays the haptics and the damage effect.
void AvatarBase::OnDamageDealt(float damage) {
    // A negative or endless amount would heal or poison the owner's health.
    if (!IsFinite(damage) || damage < 0.0f) {
        return Log::Warning("[AvatarBase] Dropped damage of {} dealt to {}", damage, Name());
    }
    if (isDead) return;
    deathAnnouncedElsewhere = false;
    ApplyDamage(damage);
    realHealth -= damage;
    // Replaces whatever ApplyDamage left in health, so fractions are not lost between hits: 100
    // less 12.5 leaves realHealth at 87.5 and health at 87.
    health = std::floor(realHealth);
    nextRegenTime = Time::Now() + delayBeforeRegenSecs;
    if (IsLocalPlayer()) {
        HandController::ApplyDamageHaptics("taking_damage");
        OnShowDamageFX.Raise(Ref<AvatarBase>(this).As<AvatarPlayer>(), defaultDamage);
    }
}

void AvatarBase::UpdateRegeneration() {
    if (isDead || realHealth >= defaultHealth || Time::Now() <= nextRegenTime) return;
    // The gain has to build up in realHealth, since one frame's share is often below 1. At 10 a
    // second and 0.02 s a frame, 87.5 goes to 87.7, 87.9 and 88.1, and health shows 88 only on the
    // third frame.
    realHealth = Clamp(realHealth + healthRegenPerSecond * Time::Delta(), 0.0f, defaultHealth);
    health = std::floor(realHealth);
}

void AvatarBase::KillOffPlayer(int killerViewID) {
    if (!Network::IsMasterClient() || !netView) return;
    // Goes straight to OnKillPlayer, so the invulnerability, spectator and valid-damage checks in
    // OnDamaged do not apply.
    netView->Call(&AvatarBase::OnKillPlayer, To::All, -Forward(), killerViewID, WeaponType::GenericExplosion);
}

void AvatarBase::OnKillPlayer(Vec3 hitVector, int killerViewID, WeaponType weaponType) {
    // Whoever decided the hit announces the kill; a poisoned direction must not reach the ragdoll.
    OnDead(IsFinite(hitVector) ? hitVector : kZero, killerViewID, weaponType);
}

void AvatarBase::OnDead(Vec3 hitVector, int killerViewID, WeaponType weaponType) {
    // Kill calls for one avatar can come from several clients; the first counts, and the rest must
    // not register another kill or raise the events again.
    if (isDead) return;
    health = 0.0f;
    realHealth = 0.0f;
    // Set before the mode and the listeners are told, so that they find the avatar dead and a
    // nested call returns at once.
    isDead = true;
    lastKilledBy.clear();
    lastKilledByAvatar = nullptr;

    const Ref<AvatarBase> killer = killerViewID != 0 ? FindAvatar(killerViewID) : nullptr;
    if (currentGameMode) {
        currentGameMode->RegisterKill(killer, this, weaponType, GameManager::GetBonusScoreMultiplier());
    }
    OnPlayerDied.Raise(this, hitVector);
    OnKilledOrDied.Raise();
    if (killer && killer != this && GameMode::ValidKill(killer, this)) {
        OnKilledOther.Raise(killer, killer->CurrentTeam());
    }
    (weaponType == WeaponType::RifleHeadshot ? headShotSound : deathSounds)
        .PlayAt(Position() + voSoundOffset, {.delaySecs = kVoiceDelaySecs});

    if (IsLocalPlayer()) {
        if (const Ref<GameManager> manager = GameManager::Instance()) {
            manager->ActivateAudioSnapShot(MixerSnapshotType::Death);
        }
        deathModeSounds.Play();
        HandController::ApplyDamageHaptics("death_damage");
        OnShowDamageFX.Raise(Ref<AvatarBase>(this).As<AvatarPlayer>(), defaultDamage);
        HandController::ChangeHandConfiguration(true, false, false,
                                                HandController::HandConfigurationChange::HolsterAndReload,
                                                HandModelChange::Skeleton, "local player died", false);
        // After a suicide this stays null, while lastKilledBy still gets its text.
        if (killer != this) lastKilledByAvatar = killer;
        lastKilledBy = KillerName(*this, killer, killerViewID, weaponType);
        OnLocalPlayerDied.Raise(this, hitVector);
        GameMetrics::PlayerDied(spawnPoint);
    }
    if (trackedBody) trackedBody->Kill(hitVector);
    if (IsMine()) {
        // Cleared before the request, since clearing it afterwards would undo a respawn that the
        // request had queued.
        respawnQueued = false;
        GameMode::RequestRespawn(this);
    }
}

void AvatarBase::ResetHealth(float modifier) {
    DamageableWithRoomCallbacks::ResetHealth(modifier);
    // Without this copy, the next damage or regeneration step would recompute health from the old
    // realHealth, which is 0 after a death.
    realHealth = health;
    if (IsLocalPlayer()) OnShowDamageFX.Raise(Ref<AvatarBase>(this).As<AvatarPlayer>(), defaultDamage);
}

void AvatarBase::SetInvulnerable(bool invulnerable) {
    if (netView) netView->Call(&AvatarBase::OnSetInvulnerable, To::All, invulnerable);
}

void AvatarBase::OnSetInvulnerable(bool invulnerable) {
    if (!invulnerable) return ResetInvulnerability();
    isInvulnerable = true;
    SetBodyLayer(true);
}

void AvatarBase::ResetInvulnerability() {
    isInvulnerable = false;
    // A remote copy may still hold the 10000 that an invulnerable owner streamed.
    if (health > defaultHealth) ResetHealth(1.0f);
    SetBodyLayer(false);
}

void AvatarBase::CheckResetInvulnerability() {
    if (!isInvulnerable || !spawnPoint || spawnPoint->enableInvulnerability) return;
    // A reset still scheduled could otherwise fire later and cut short a protection granted in the
    // meantime.
    CancelCalls(&AvatarBase::ResetInvulnerability);
    ResetInvulnerability();
}

void AvatarBase::SetBodyLayer(bool invulnerable) {
    if (trackedBody) trackedBody->SetCollisionLayer(int(invulnerable ? SurfaceType::Invulnerable : defaultSurfaceType));
}

void AvatarBase::OnBulletHit() {
    if (!IsMine()) return;
    // Raised before the event, so listeners hear the new streak: a hit after 4 reports 5. Without
    // statistics they hear 0.
    if (stats) stats->SetHitStreak(stats->HitStreak() + 1);
    OnBulletsHit.Raise(this, stats ? stats->HitStreak() : 0);
}

void AvatarBase::OnBulletMissed() {
    if (!IsMine()) return;
    if (stats) stats->SetHitStreak(0);
    OnBulletsMissed.Raise(this, 0);
}

}  // namespace qh
