/*
 * Takes a boss from a hit to its release into the pool. OnDamaged picks reactions, scales the
 * damage and, on the one client that decides the hit, sends it; net_DoDamage then applies it on
 * each client. When health runs out, OnDead enters a death state and starts a dissolve, and
 * UpdateDissolving releases the boss once the fade is complete. m_HasDied makes death happen once
 * per copy, and m_IsActive, cleared by Deactivate, marks a boss whose finished dissolve must end
 * in release. Outside a room the same handlers are called directly.
 */
#include <algorithm>
#include <cmath>

#include "engine/base/text/log.h"
#include "engine/net/net_view.h"
#include "engine/net/network.h"
#include "engine/physics/collider.h"
#include "engine/render/assets/material.h"
#include "engine/render/assets/shader.h"
#include "engine/render/components/renderer.h"
#include "engine/scene/time.h"
#include "game/avatar/avatar_player.h"
#include "game/bosses/boss.h"
#include "game/bosses/boss_aim_poser.h"
#include "game/core/game_utils.h"
#include "game/core/name_id.h"
#include "game/match/game_mode.h"
#include "game/match/modes/horde_survival_base.h"
#include "game/weapons/damage/weapon_phantom.h"

namespace qh {

namespace {

const PropertyId& DissolveProperty() {
    // Built on first use and then shared by all bosses.
    static const PropertyId id("_Dissolve");
    return id;
}

/// A scaled hit stays a number that the wire carries: the largest float times a scalar above 1 would be infinite.
float Scaled(float damage, float scalar) {
    const float scaled = damage * scalar;
    return std::isfinite(scaled) ? scaled : std::numeric_limits<float>::max();
}

/// A record from a peer, or nothing when it is not one that a hit can be.
std::optional<DamageParams> ReadPeerDamage(const Bytes& buffer, const Boss& boss) {
    std::optional<DamageParams> dmg = BinarySerializable::ConstructFromBuffer<DamageParams>(buffer);
    if (!dmg || dmg->damage < 0.0f) {
        Log::Warning("[Character] '{}' dropped a damage record that does not read as a hit.", boss.Name());
        return std::nullopt;
    }
    return dmg;
}

}  // namespace

// Counting a hit.

bool Boss::RunsHitOnThisClient(const DamageParams& dmg) const {
    // A player's hit is decided by the client whose local avatar caused it, and anything else by
    // the authority. Other clients that see the same hit do not send it.
    if (const Ref<AvatarPlayer> player = dmg.cause.As<AvatarPlayer>()) return player == AvatarPlayer::GetLocalAvatar();
    return GameUtils::IsNetAuthoritative();
}

// Returns false even for a hit that counts: no health changes here, only when the record arrives
// in net_DoDamage.
bool Boss::OnDamaged(DamageParams& dmg) {
    if (!m_IsActive || IsDead()) return false;
    const Ref<HitPhantom> phantom = GetHitPhantomFromCollider(dmg.hitCollider);
    std::optional<BossHitReaction> hit;
    // Flinches come before the authority test, so a client that only sees the hit reacts at once
    // too. Resolving also uses up one-shot and cooldown reactions on that client.
    if (ResolveHitReaction(dmg, hit, &BossHitReaction::IsNotDeath)) DoHitFlinches(hit);
    if (!RunsHitOnThisClient(dmg) || !IsAffectedByDamage(dmg)) return false;
    std::optional<BossHitReaction> death;
    // Whether the hit kills is not known yet. The matching death reaction is picked in advance and
    // its ID sent along, to be used only if health runs out.
    ResolveHitReaction(dmg, death, &BossHitReaction::IsDeath);
    if (dmg.damage > 0.0f) {
        // The scalars multiply: 20 damage on a phantom of 2 with a hit reaction of 1.5 and a death
        // reaction of 1 makes 60.
        if (phantom) dmg.damage = Scaled(dmg.damage, phantom->DamageScalar);
        if (hit) dmg.damage = Scaled(dmg.damage, hit->DamageScalar);
        if (death) dmg.damage = Scaled(dmg.damage, death->DamageScalar);
    }
    // Comes after the scaling, so a cap applies to the final figure: the 60 above becomes 40 under
    // a cap of 40.
    if (m_CurrentBehavior) m_CurrentBehavior->OnBeforeDamaged(dmg);
    SendDamage(dmg, hit, death);
    return false;
}

void Boss::Suicide() {
    // Only the authority counts a hit that no player caused. A behaviour may neither refuse nor cap this one, so the
    // kill plane and the removal of clones always work; invulnerability and the round's end still refuse it.
    if (!m_IsActive || IsDead() || !GameUtils::IsNetAuthoritative()) return;
    if (IsInvulnerable() || GameMode::RoundOver()) return;
    DamageParams dmg;
    dmg.cause = this;
    dmg.damage = std::numeric_limits<float>::max();
    dmg.damageUnmodified = dmg.damage;
    // This type lets DoDamage pass over the behaviour's CanApplyDamage when the hit arrives.
    dmg.type = EDamageType::Suicide;
    dmg.hitPoint = Position();
    std::optional<BossHitReaction> hit;
    if (ResolveHitReaction(dmg, hit, &BossHitReaction::IsNotDeath)) DoHitFlinches(hit);
    std::optional<BossHitReaction> death;
    ResolveHitReaction(dmg, death, &BossHitReaction::IsDeath);
    SendDamage(dmg, hit, death);
}

void Boss::SendDamage(DamageParams& dmg, const std::optional<BossHitReaction>& hit,
                      const std::optional<BossHitReaction>& death) {
    // Reactions travel as IDs, and each client looks up its own copy; -1 stands for none.
    const int hitID = hit ? hit->ID : -1;
    const int deathID = death ? death->ID : -1;
    const Bytes bytes = dmg.ToBuffer();
    if (netView && Network::InRoom()) {
        netView->Call(&Boss::net_DoDamage, To::All, bytes, hitID, deathID);
    } else {
        // The offline path takes the same bytes, so it is read and checked just like a message.
        net_DoDamage(bytes, hitID, deathID);
    }
}

bool Boss::IsAffectedByDamage(const DamageParams& dmg) const {
    return Damageable::IsAffectedByDamage(dmg) && (!m_CurrentBehavior || m_CurrentBehavior->CanDamage(dmg));
}

bool Boss::IsInvulnerable() const {
    // 0 is "not invulnerable" even in the first frame, whose game time is exactly 0.
    return m_InvulnerableDuration > 0.0f && m_InvulnerableDuration >= Time::Now();
}

void Boss::SetInvulnerable(float duration) {
    // Despite its name the field holds the moment it ends: 3 s asked for at 10 s stores 13. A
    // later call overwrites it, even with an earlier end. A duration of 0 still protects for the
    // rest of the current frame, because the test includes equality.
    m_InvulnerableDuration = Time::Now() + duration;
}

// Applying a hit.

void Boss::net_DoDamage(const Bytes& buffer, int hitReactionID, int deathReactionID) {
    std::optional<DamageParams> dmg = ReadPeerDamage(buffer, *this);
    if (!dmg) return;
    DoDamage(*dmg, GetHitReaction(hitReactionID), GetHitReaction(deathReactionID));
}

void Boss::DoDamage(DamageParams& dmg, const std::optional<BossHitReaction>& hit,
                    const std::optional<BossHitReaction>& death) {
    // A copy that has died already takes no more: a late hit must not announce a second death.
    if (m_HasDied) return;
    const bool suicide = dmg.type == EDamageType::Suicide;
    // Asked on each receiving client, after the sender has already asked CanDamage.
    if (!suicide && m_CurrentBehavior && !m_CurrentBehavior->CanApplyDamage(dmg)) return;
    // Health changes before the behaviour hears of it, since its OnDamaged reads the remaining
    // health for the bar.
    if (dmg.damage > 0.0f) ApplyDamage(dmg.damage);
    if (m_CurrentBehavior) m_CurrentBehavior->OnDamaged(dmg);
    if (IsDead()) {
        // Any client whose copy reaches zero announces the death, so several announcements can
        // arrive; the m_HasDied test in OnDead lets the first one act.
        rpc_OnDead(dmg, death);
    } else {
        DoHitReaction(hit, false);
    }
}

// Reactions.

std::optional<BossHitReaction> Boss::GetHitReaction(int id) const {
    if (id < 0) return std::nullopt;
    for (const BossHitReaction& reaction : HitReactions) {
        if (reaction.ID == id) return reaction;
    }
    // A reaction resolved on this client moments ago may already be cooling down when its message
    // arrives, so the waiting list is searched as well.
    for (const BossHitReactionCooldown& cooldown : m_HitReactionCooldowns) {
        if (cooldown.HitReaction.ID == id) return cooldown.HitReaction;
    }
    return std::nullopt;
}

bool Boss::ResolveHitReaction(const DamageParams& dmg, std::optional<BossHitReaction>& reaction,
                              bool (*predicate)(const BossHitReaction&)) {
    reaction.reset();
    if (m_CurrentBehavior && !m_CurrentBehavior->AllowHitReactions()) return false;
    // The first match wins, so the order of HitReactions is its priority.
    const auto found = std::ranges::find_if(HitReactions, [&](const BossHitReaction& entry) {
        return predicate(entry) && entry.Enabled && entry.Condition.Test(*this, dmg);
    });
    if (found == HitReactions.end()) return false;
    // Copied before the entry is erased below, which would invalidate it. A one-shot reaction is
    // gone for good, while one with a cooldown is parked until UpdateHitReactionCooldowns puts it
    // back.
    reaction = *found;
    const BossHitReactionAction& action = found->Action;
    if (action.HasCooldown() && !action.OneShot) m_HitReactionCooldowns.emplace_back(*found);
    if (action.HasCooldown() || action.OneShot) HitReactions.erase(found);
    return true;
}

void Boss::UpdateHitReactionCooldowns(float dt) {
    for (size_t i = 0; i < m_HitReactionCooldowns.size();) {
        BossHitReactionCooldown& cooldown = m_HitReactionCooldowns[i];
        cooldown.TimeElapsed += dt;
        if (cooldown.TimeElapsed >= cooldown.Duration()) {
            // The reaction returns at the end of the list, so entries that stayed behind are now
            // tested before it.
            HitReactions.push_back(cooldown.HitReaction);
            // The index stays put because the next entry slides into this place; advancing would
            // skip its update for this frame.
            m_HitReactionCooldowns.erase(m_HitReactionCooldowns.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

void Boss::DoHitFlinches(const std::optional<BossHitReaction>& reaction) {
    if (!reaction) return;
    for (const AnimData& anim : reaction->Action.Animations) PlayAnimation(anim);
}

void Boss::DoHitReaction(const std::optional<BossHitReaction>& reaction, bool isLocal) {
    // A local reaction enters its state on this client alone, as death does on every copy.
    // Otherwise only the authority goes on and enters through Enter.
    if (!reaction || (!isLocal && !GameUtils::IsNetAuthoritative())) return;
    const BossStateRef& state = reaction->Action.ForceState;
    if (!state.IsValid()) return;
    // Aiming stops before the forced state begins, and only when there is a valid state to force.
    OnInterrupted();
    if (isLocal) {
        state.EnterLocal();
    } else {
        state.Enter();
    }
}

void Boss::OnInterrupted() {
    if (AimPoser) AimPoser->Disable();
}

// Death.

void Boss::rpc_OnDead(DamageParams& dmg, const std::optional<BossHitReaction>& reaction) {
    const int reactionID = reaction ? reaction->ID : -1;
    const Bytes bytes = dmg.ToBuffer();
    if (netView && Network::InRoom()) {
        netView->Call(&Boss::net_OnDead, To::All, bytes, reactionID);
    } else {
        net_OnDead(bytes, reactionID);
    }
}

void Boss::net_OnDead(const Bytes& buffer, int reactionID) {
    const std::optional<DamageParams> dmg = ReadPeerDamage(buffer, *this);
    if (!dmg) return;
    OnDead(*dmg, GetHitReaction(reactionID));
}

void Boss::OnDead(const DamageParams& dmg, const std::optional<BossHitReaction>& reaction) {
    // Repeated announcements stop here.
    if (m_HasDied) return;
    evt_OnCharacterDead.Raise(this);
    health = 0.0f;
    m_HasDied = true;
    if (GameUtils::IsNetAuthoritative()) {
        // Only the authority interrupts the running action and state; other copies go straight to
        // the death state.
        InterruptCurrentAction(nullptr);
        if (StateMachine) StateMachine->OnInterrupted();
    }
    m_DesiredVelocity = kZero;
    DesiredSpeed = 0.0f;
    ActualSpeedSmoothed = 0.0f;
    m_Impulse = 0.0f;
    // Remembered so that the end of this method can tell whether death brought in a new state,
    // whose animation the dissolve should then wait for.
    const BossState* before = StateMachine ? StateMachine->GetCurrentState() : nullptr;
    // True from OnOwnerDeath means that the behaviour ends the boss itself, so no death state is
    // entered here.
    if (!m_CurrentBehavior || !m_CurrentBehavior->OnOwnerDeath(dmg)) {
        if (reaction && reaction->Action.ForceState.IsValid()) {
            // Local, because this method already runs on each client that got the announcement.
            DoHitReaction(reaction, true);
        } else {
            DeathState.EnterLocal();
        }
        // The death state's actions may have released the character already.
        if (!GetObject().IsActive()) return;
        // With the behaviour cleared, its AllowDissolve can no longer refuse the final dissolve.
        SetBehavior(Ref<BossBehavior>());
    }
    // A behaviour that is still set has taken over the ending, dissolve included.
    if (m_CurrentBehavior) return;
    const BossState* after = StateMachine ? StateMachine->GetCurrentState() : nullptr;
    // The negative duration selects DissolveDuration. If the state did not change, the fade does
    // not wait for an animation.
    Dissolve(after != before, -1.0f, EDissolveDirection::Out, true);
}

// Dissolving.

bool Boss::AllowDissolve(EDissolveDirection dir) const {
    if (m_CurrentBehavior && !m_CurrentBehavior->AllowDissolve(dir)) return false;
    // A repeat of the present direction is refused, so a second Out does not restart a fade; In is
    // accepted then. While the boss still waits for an animation, the same direction may be asked
    // for again.
    return dir != DissolveDir || m_WaitingForAnimationToFinish;
}

void Boss::rpc_Dissolve(bool waitForAnim, float duration, EDissolveDirection dir, bool destroying) {
    // A refusal here saves the message; each receiver asks again in Dissolve for its own copy.
    if (!AllowDissolve(dir)) return;
    if (netView && Network::InRoom()) {
        netView->Call(&Boss::net_Dissolve, To::All, waitForAnim, duration, static_cast<int>(dir), destroying);
    } else {
        net_Dissolve(waitForAnim, duration, static_cast<int>(dir), destroying);
    }
}

void Boss::net_Dissolve(bool waitForAnim, float duration, int dir, bool destroying) {
    // The direction arrives as a plain int and is checked before the cast, as is the duration,
    // which goes into a division later.
    if (dir != static_cast<int>(EDissolveDirection::In) && dir != static_cast<int>(EDissolveDirection::Out)) return;
    if (!std::isfinite(duration)) return;
    Dissolve(waitForAnim, duration, static_cast<EDissolveDirection>(dir), destroying);
}

void Boss::Dissolve(bool waitForAnim, float duration, EDissolveDirection dir, bool destroying) {
    if (!AllowDissolve(dir)) {
        // A refused fade must not keep the boss from being removed. An inactive boss already has
        // its removal under way, and this test avoids a second one.
        if (destroying && m_IsActive) {
            Deactivate();
            DestroyCharacter(DestroyDelay);
        }
        return;
    }
    // Negative means the boss's own duration. If the result is 0 there is no fade, and only the
    // removal remains.
    if (duration < 0.0f) duration = DissolveDuration;
    if (duration > 0.0f) {
        m_DissolveTime = 0.0f;
        m_DissolveDuration = duration;
        DissolveDir = dir;
        // Besides stopping the boss, this is the mark by which UpdateDissolving knows to destroy
        // it when the fade ends.
        if (destroying) Deactivate();
        SetWaitingForCurrentAnimation(waitForAnim);
    } else if (destroying) {
        DestroyCharacter(DestroyDelay);
    }
}

void Boss::UpdateDissolving(float dt) {
    // A duration of 0 means that no dissolve is running, which also keeps the division below
    // valid.
    if (m_DissolveDuration == 0.0f) return;
    m_DissolveTime += dt;
    const float t = m_DissolveTime / m_DissolveDuration;
    const bool out = DissolveDir == EDissolveDirection::Out;
    // With a duration of 2 s, after 0.5 s t is 0.25: Out writes 0.25 and In writes 0.75.
    const float value = out ? std::min(t, 1.0f) : std::max(1.0f - t, 0.0f);
    for (const std::shared_ptr<Material>& material : m_CachedDissolveMaterialInstances) {
        material->SetFloat(DissolveProperty(), value);
    }
    // The exact comparison works because the clamp above yields precisely 1 or 0 at the end.
    if (value != (out ? 1.0f : 0.0f)) return;
    m_DissolveDuration = 0.0f;
    m_DissolveTime = 0.0f;
    if (!m_IsActive) DestroyCharacter(DestroyDelay);
}

// Jumps to the end value of the direction without a fade and drops a dissolve that is running.
void Boss::ResetDissolve(EDissolveDirection dir) {
    DissolveDir = dir;
    m_DissolveDuration = 0.0f;
    m_DissolveTime = 0.0f;
    const float value = dir == EDissolveDirection::Out ? 1.0f : 0.0f;
    for (const std::shared_ptr<Material>& material : m_CachedDissolveMaterialInstances) {
        material->SetFloat(DissolveProperty(), value);
    }
}

void Boss::CacheDissolveMaterials() {
    m_CachedDissolveMaterialInstances.clear();
    if (DissolveMaterials.empty()) return;
    for (const Ref<Renderer>& renderer : GetComponentsInChildren<Renderer>(Inactive::Include)) {
        for (const std::shared_ptr<Material>& instance : renderer->OwnMaterials()) {
            const bool dissolves = std::ranges::any_of(DissolveMaterials, [&](const std::shared_ptr<Material>& m) {
                // Renderers hold their own instances, not the listed materials, so the match goes
                // by name: "Skin" finds "Skin (Instance)". Renaming an instance would take it out
                // of the dissolve.
                return m && m->name + " (Instance)" == instance->name;
            });
            if (dissolves) m_CachedDissolveMaterialInstances.push_back(instance);
        }
    }
}

void Boss::OnVisualStateChanged(const VisualState& /*state*/) {
    // A new visual state can bring other materials, so the list is gathered again before the
    // present direction's value is written to it.
    CacheDissolveMaterials();
    ResetDissolve(DissolveDir);
}

bool Boss::SetWaitingForCurrentAnimation(bool waiting) {
    BossState* state = StateMachine ? StateMachine->GetCurrentState() : nullptr;
    // Waiting is recorded only while there is something to wait for: a current state whose primary
    // animation still runs.
    m_WaitingForAnimationToFinish = waiting && state && !state->HasPrimaryAnimationFinished();
    return m_WaitingForAnimationToFinish;
}

// Despawn and release.

void Boss::Despawn(float delay) {
    if (!m_IsActive) return;
    if (delay > 0.0f) {
        // Only the due time is noted; the boss remains active until then.
        m_DespawnTimer = Time::Now() + delay;
        return;
    }
    m_DespawnTimer = 0.0f;
    bool wait = false;
    if (DespawnState.IsValid()) {
        // Entered before Deactivate, and the dissolve then waits for this state's animation.
        // Without a despawn state the fade starts at once.
        DespawnState.EnterLocal();
        Deactivate();
        wait = true;
    }
    Dissolve(wait, -1.0f, EDissolveDirection::Out, true);
}

void Boss::rpc_Despawn(float delay) {
    // Replication stops before the call goes out, as each client removes its own copy from here
    // on.
    EnableReplication(false);
    if (netView && Network::InRoom()) {
        netView->Call(&Boss::Despawn, To::All, delay);
    } else {
        Despawn(delay);
    }
}

void Boss::DestroyCharacter(float delay) {
    if (delay > 0.0f) {
        CallAfter(delay, &Boss::OnDestroyCharacter);
    } else {
        OnDestroyCharacter();
    }
}

void Boss::rpc_DestroyCharacter(float delay) {
    EnableReplication(false);
    if (netView && Network::InRoom()) {
        netView->Call(&Boss::DestroyCharacter, To::AllViaServer, delay);
    } else {
        DestroyCharacter(delay);
    }
}

void Boss::OnDestroyCharacter() {
    ReleaseToPool();
}

// The object goes back to the wave mode's scene pool and is not destroyed, so a boss can be used
// again. Without a wave mode nothing is released.
void Boss::ReleaseToPool() {
    if (const Ref<HordeSurvivalBase> waves = HordeSurvivalBase::GetHordeMode()) {
        waves->ReleaseScenePoolInstance(&GetObject());
    }
}

// Phantoms.

void Boss::ActivateHitPhantoms(bool active) {
    for (const Ref<HitPhantom>& phantom : m_HitPhantoms) {
        // This switches the phantom's whole object, whereas EnableHitPhantom goes through the
        // phantom's own EnablePhantom.
        if (phantom) phantom->GetObject().SetActive(active);
    }
}

void Boss::ActivateWeaponPhantoms(bool active) {
    for (const Ref<WeaponPhantom>& phantom : m_WeaponPhantoms) {
        if (phantom) phantom->GetObject().SetActive(active);
    }
}

Ref<HitPhantom> Boss::GetHitPhantomFromCollider(Ref<Collider> collider) const {
    // Without this test a null collider would match an entry whose Phantom is unset.
    if (!collider) return nullptr;
    for (const Ref<HitPhantom>& phantom : m_HitPhantoms) {
        if (phantom && phantom->Phantom == collider) return phantom;
    }
    return nullptr;
}

Ref<HitPhantom> Boss::GetHitPhantom(std::string_view name) const {
    // Names are compared by hash, so a phantom's ID must come from the same StringHash.
    const int id = StringHash(name);
    for (const Ref<HitPhantom>& phantom : m_HitPhantoms) {
        if (phantom && phantom->ID == id) return phantom;
    }
    return nullptr;
}

Ref<HitPhantom> Boss::GetHitPhantom(int index) const {
    // An index outside the list, negative included, gives null.
    return index >= 0 && index < static_cast<int>(m_HitPhantoms.size()) ? m_HitPhantoms[index] : nullptr;
}

void Boss::EnableHitPhantom(std::string_view name, bool enabled) {
    const Ref<HitPhantom> phantom = GetHitPhantom(name);
    if (!phantom) {
        Log::Error("[Character] Unable to find hit phantom '{}!", name);
        return;
    }
    phantom->EnablePhantom(enabled);
}

Ref<WeaponPhantom> Boss::GetWeaponPhantom(std::string_view name) const {
    const int id = StringHash(name);
    for (const Ref<WeaponPhantom>& phantom : m_WeaponPhantoms) {
        if (phantom && phantom->ID() == id) return phantom;
    }
    return nullptr;
}

void Boss::EnableWeaponPhantom(std::string_view name, bool enabled) {
    // Clip events pass names straight in, so an unknown one is logged and otherwise ignored.
    const Ref<WeaponPhantom> phantom = GetWeaponPhantom(name);
    if (!phantom) {
        Log::Error("[Character] Unable to find weapon phantom '{}!", name);
        return;
    }
    phantom->EnablePhantom(enabled);
}

}  // namespace qh
