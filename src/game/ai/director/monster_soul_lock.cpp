/*
 * Runs a lock that players pay open with souls, one payer at a time. When a collider of the local
 * avatar enters, its soul sink is picked up and hand tracking starts; each frame a hand near the
 * trigger asks the master for access. Once the grant comes back, the paying client drains its own
 * sink in timed steps and tells the others the new cost and sink count. The last step sends an
 * unlock, and the gate opens on each client when that message arrives. m_UsingPlayerViewID is
 * every client's record of who holds the lock, with -1 for nobody.
 */
#include "game/ai/director/monster_soul_lock.h"

#include <algorithm>

#include "engine/net/network.h"
#include "engine/physics/collider.h"
#include "engine/render/text/text_mesh.h"
#include "game/ai/monsters/monster_base.h"
#include "game/ai/monsters/monster_soul_sink.h"
#include "game/app/localization.h"
#include "game/avatar/avatar_player.h"
#include "game/core/entity_manager.h"
#include "game/flow/action_flow.h"
#include "game/hands/hand.h"
#include "game/hands/hand_controller.h"
#include "game/hands/haptics_manager.h"
#include "game/match/modes/survival.h"
#include "game/presentation/effects/fx_manager.h"

namespace qh {

void MonsterSoulLock::Describe(Type<MonsterSoulLock>& type) {
    QH_FIELDS(type.Base<BaseNetworkObject>(), SoulsRequired, SoulsConsumedPerCycle, SoulConsumptionPerSecond,
              HandRadius, UnlockAction, AbsorbParticlePrefab, UnlockParticlePrefab, HandParticlePrefab,
              SoulAbsorbLoopSound, SoulAbsorbTickSound);
    type
        // Each receiver checks the sender against the player the message names, or the one paying.
        .Remote("rpc_RequestLockAccess", &MonsterSoulLock::rpc_RequestLockAccess, Sender::Anyone)
        .Remote("rpc_LockAccessGranted", &MonsterSoulLock::rpc_LockAccessGranted, Sender::Master)
        .Remote("rpc_ReleaseLockAccess", &MonsterSoulLock::rpc_ReleaseLockAccess, Sender::Anyone)
        .Remote("rpc_SoulsAbsorbed", &MonsterSoulLock::rpc_SoulsAbsorbed, Sender::Anyone)
        .Remote("rpc_OnUnlocked", &MonsterSoulLock::rpc_OnUnlocked, Sender::Anyone);
}

// Life.

void MonsterSoulLock::OnCreate() {
    // Objects are looked up by name and any of them may be missing, so later code tests each
    // reference before using it.
    BaseNetworkObject::OnCreate();
    if (const Ref<Object> trigger = GetObject().Find("HandTrigger")) {
        m_HandTriggerCollider = trigger->GetComponent<SphereCollider>();
    }
    TextParentTransform = GetObject().Find("Points");
    if (TextParentTransform) {
        if (const Ref<Object> text = TextParentTransform->Find("ui_points/text_points")) {
            SoulsAvailableText = text->GetComponent<TextMesh>();
        }
        if (const Ref<Object> text = TextParentTransform->Find("ui_cost/text_points")) {
            SoulsRemainingText = text->GetComponent<TextMesh>();
        }
        TextParentTransform->SetActive(false);
    }
    // Squared once here, so that UpdateHand can compare squared distances without a root; a
    // HandRadius changed later has no effect until this runs again. With 0.1 the limit is 0.01,
    // and a hand 0.08 from the bounds, 0.0064 squared, counts as inside.
    m_HandRadiusSquared = HandRadius * HandRadius;
    // The side goes out with the access request and is compared again when the grant returns, so
    // it must be set before any hand is tracked.
    m_RightHand.m_bIsRight = true;
    Reset();
    EntityManager<MonsterSoulLock>::Add(*this);
}

void MonsterSoulLock::OnEnable() {
    BaseNetworkObjectWithRoomCallbacks::OnEnable();
    RecalculateCost();
}

void MonsterSoulLock::OnDestroy() {
    StopEffects();
    EntityManager<MonsterSoulLock>::Remove(*this);
}

// Returns the lock to its unpaid, unheld state without telling other clients. The cost it sets is
// the unscaled one; RecalculateCost, which OnEnable calls, replaces it with the scaled cost.
void MonsterSoulLock::Reset() {
    m_LeftHand.m_bIsInTrigger = m_RightHand.m_bIsInTrigger = false;
    m_TrackedHand = nullptr;
    m_bHandTriggerEnabled = false;
    m_TargetSoulSink = nullptr;
    m_SoulConsumptionTimer = 0.0f;
    m_bShowLockUI = false;
    m_bLocalPlayerHasAccess = false;
    m_bIsLocked = true;
    m_UsingPlayerViewID = m_LastPayerViewID = -1;
    RemainingSouls = SoulsRequired;
    ShowPanel(false);
    GetObject().SetActive(true);
}

// Overwrites the remaining cost with the full scaled one, so whatever was already paid is
// forgotten. Call it only when payment should start afresh.
void MonsterSoulLock::RecalculateCost() {
    RemainingSouls = Survival::CalculateScaledSouls(SoulsRequired);
}

// Compares with the scaled cost worked out now, not with the one in force when payment began. With
// a scaled cost of 30, a remainder of 29 gives true and 30 gives false.
bool MonsterSoulLock::HasHadSoulsDeposited() const {
    return RemainingSouls < Survival::CalculateScaledSouls(SoulsRequired);
}

// Opens the lock on this client only and sends nothing; rpc_OnUnlocked is what brings every client
// here.
void MonsterSoulLock::DoLocalUnlock() {
    m_bIsLocked = false;
    if (UnlockAction) UnlockAction->StartActions();
    // The pose is read before the object is switched off, and the effect is started without the
    // lock's object, which is inactive by then.
    const Vec3 position = Position();
    const Quat rotation = Rotation();
    GetObject().SetActive(false);
    if (UnlockParticlePrefab) FXManager::StartFX(UnlockParticlePrefab, position, rotation, nullptr, 2.0f);
}

void MonsterSoulLock::ShowPanel(bool show) {
    if (TextParentTransform) TextParentTransform->SetActive(show);
}

// The approach.

bool MonsterSoulLock::IsLocalAvatarCollider(const Collider& other) const {
    const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
    return local && other.GetObject().IsWithin(local->GetObject());
}

// Reacts only to the local player's own avatar, so each client tracks its own hands and no one
// else's. The panel appears even when the avatar has no soul sink, but hand tracking stays off
// then and nothing can be paid.
void MonsterSoulLock::OnTriggerEnter(Collider& other) {
    if (!m_bIsLocked || !IsLocalAvatarCollider(other)) return;
    m_TargetSoulSink = other.GetComponentInParent<MonsterSoulSink>();
    m_bHandTriggerEnabled = m_TargetSoulSink != nullptr;
    m_bShowLockUI = true;
    ShowPanel(true);
}

void MonsterSoulLock::OnTriggerExit(Collider& other) {
    if (!IsLocalAvatarCollider(other)) return;
    // Must come before the sink is cleared and tracking is switched off, as it gives back any
    // access still held and lets other players pay.
    OnHandTriggerExit();
    m_TargetSoulSink = nullptr;
    m_bHandTriggerEnabled = false;
    m_bShowLockUI = false;
    ShowPanel(false);
}

// The first hand to arrive keeps the lock's attention; a second one is ignored until the first is
// let go.
void MonsterSoulLock::OnHandTriggerEnter(TrackedHand& hand) {
    if (!m_TrackedHand) m_TrackedHand = &hand;
}

// Forgets the hand and gives back access if this client has it. UpdateHand calls it on every frame
// without a valid hand, so it has to do nothing when none is tracked.
void MonsterSoulLock::OnHandTriggerExit() {
    if (!m_TrackedHand) return;
    m_TrackedHand = nullptr;
    ReleaseLockAccess();
}

// Every frame.

void MonsterSoulLock::OnFrame() {
    if (!m_bIsLocked) return;
    UpdateHand();
    if (m_bShowLockUI) UpdatePanel();
}

// Finds which hand is at the trigger and pays while the tracked one stays there. Reaching the end
// means that tracking is off or the tracked hand has left, and both end the payment.
void MonsterSoulLock::UpdateHand() {
    if (!m_HandTriggerCollider) return;
    // The hands may not exist yet when the lock is created, so they are fetched again each frame
    // until both transforms are there.
    if (!m_LeftHand.m_Transform || !m_RightHand.m_Transform) {
        const BothHands<Ref<Object>> transforms = HandController::GetHandTransforms();
        const BothHands<Ref<Hand>> hands = HandController::GetHands();
        m_LeftHand.m_Transform = transforms.left;
        m_LeftHand.m_Hand = hands.left;
        m_RightHand.m_Transform = transforms.right;
        m_RightHand.m_Hand = hands.right;
    }
    if (m_bHandTriggerEnabled) {
        const Bounds bounds = m_HandTriggerCollider->GetBounds();
        for (TrackedHand* hand : {&m_LeftHand, &m_RightHand}) {
            hand->m_bIsInTrigger =
                hand->m_Transform && bounds.SqrDistance(hand->m_Transform->Position()) < m_HandRadiusSquared;
        }
        if (!m_TrackedHand) {
            // The left hand wins if both arrive in the same frame. The return below means that
            // payment starts on the next frame at the earliest.
            if (m_LeftHand.m_bIsInTrigger) {
                OnHandTriggerEnter(m_LeftHand);
            } else if (m_RightHand.m_bIsInTrigger) {
                OnHandTriggerEnter(m_RightHand);
            }
            return;
        }
        if (m_TrackedHand->m_bIsInTrigger) return ConsumeSouls();
    }
    OnHandTriggerExit();
}

void MonsterSoulLock::UpdatePanel() {
    if (SoulsRemainingText) SoulsRemainingText->SetText(std::to_string(RemainingSouls));
    if (!SoulsAvailableText) return;
    // The player sees their own soul count while the lock is free or theirs, and a notice while
    // somebody else holds it.
    if (m_UsingPlayerViewID == -1 || m_bLocalPlayerHasAccess) {
        SoulsAvailableText->SetText(m_TargetSoulSink ? std::to_string(m_TargetSoulSink->GetNumSouls()) : "0");
    } else {
        SoulsAvailableText->SetText(Localization::GetLocalizedText("ui/lock/in_use"));
    }
}

// Paying.

void MonsterSoulLock::ConsumeSouls() {
    if (!m_TargetSoulSink) return;
    if (!m_bLocalPlayerHasAccess) {
        if (m_UsingPlayerViewID == -1) RequestLockAccess();
        return;
    }
    // An empty store or a settled cost ends the turn. After the last payment this gives access
    // back on the next frame, possibly before the unlock has come round.
    if (m_TargetSoulSink->GetNumSouls() < 1 || RemainingSouls < 1) return ReleaseLockAccess();
    if (Time::Now() < m_SoulConsumptionTimer) return;
    // Never asks for more than is owed: with 3 remaining and 5 a cycle it asks for 3. The cost
    // then falls by what DrainSouls returns, not by what was asked.
    const int wanted = std::min(RemainingSouls, SoulsConsumedPerCycle);
    RemainingSouls -= m_TargetSoulSink->DrainSouls(wanted);
    const Ref<AvatarBase> payer = m_TargetSoulSink->Owner();
    if (netView) {
        // Sent after the drain, so it carries the new cost and the sink's new count. This client
        // has already changed both, hence only the others need it.
        netView->Call(&MonsterSoulLock::rpc_SoulsAbsorbed, To::Others, RemainingSouls, payer ? payer->ViewID() : 0,
                      m_TargetSoulSink->GetNumSouls());
    }
    if (RemainingSouls < 1) return OnUnlocked();
    SoulAbsorbTickSound.PlayAt(Position());
    if (m_TrackedHand && m_TrackedHand->m_Hand) {
        HapticsManager::PlayHaptics(m_DefaultHapticsBump, m_TrackedHand->m_Hand->controller);
    }
    // At 20 steps a second the next payment is due 0.05 seconds from now.
    m_SoulConsumptionTimer = Time::Now() + 1.0f / SoulConsumptionPerSecond;
}

void MonsterSoulLock::RequestLockAccess() {
    if (!m_bIsLocked || m_UsingPlayerViewID != -1 || !m_TrackedHand || !m_TargetSoulSink) return;
    if (m_TargetSoulSink->GetNumSouls() <= 0) return;
    const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
    if (!local || !netView) return;
    netView->Call(&MonsterSoulLock::rpc_RequestLockAccess, To::Master, local->ViewID(), m_TrackedHand->m_bIsRight);
}

// The local record is cleared at once, before the message goes round, so ConsumeSouls stops paying
// immediately. Does nothing on a client without access.
void MonsterSoulLock::ReleaseLockAccess() {
    if (!m_bLocalPlayerHasAccess) return;
    StopEffects();
    m_bLocalPlayerHasAccess = false;
    m_UsingPlayerViewID = -1;
    const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
    if (netView) netView->Call(&MonsterSoulLock::rpc_ReleaseLockAccess, To::AllViaServer, local ? local->ViewID() : -1);
}

// Only announces that the cost is met. The lock stays locked here until the message returns and
// rpc_OnUnlocked runs, as on every other client.
void MonsterSoulLock::OnUnlocked() {
    if (m_TrackedHand && m_TrackedHand->m_Hand) {
        HapticsManager::PlayHaptics(m_DefaultHapticsBump, m_TrackedHand->m_Hand->controller);
    }
    if (netView) netView->Call(&MonsterSoulLock::rpc_OnUnlocked, To::AllViaServer);
}

// Who may send what.

bool MonsterSoulLock::SenderPlays(int viewID) {
    const Ref<AvatarBase> avatar = AvatarBase::FindAvatar(viewID);
    return avatar && avatar->netView && avatar->netView->IsControlledBy(Network::CurrentCall());
}

bool MonsterSoulLock::SentByPayer() const {
    if (m_UsingPlayerViewID != -1 && SenderPlays(m_UsingPlayerViewID)) return true;
    // The payer gives its access back before its unlock comes round, so the last grant still counts.
    if (m_LastPayerViewID != -1) return SenderPlays(m_LastPayerViewID);
    // A client that joined after the grant never saw it: any player with an avatar may be the payer. The master made
    // every grant, so it never needs to take a payer on trust.
    // Nor does the payer itself, which saw its own grant.
    if (Network::IsMasterClient()) return false;
    const CallInfo call = Network::CurrentCall();
    return call.sender && call.sender != &Network::LocalPlayer() && AvatarBase::FindAvatar(call.sender) != nullptr;
}

// Receiving.

void MonsterSoulLock::rpc_RequestLockAccess(int PlayerViewID, bool bRightHand) {
    if (!Network::IsMasterClient()) return;
    if (!SenderPlays(PlayerViewID)) {
        return Log::Warning("[MonsterSoulLock] Dropped a request for view {} from a client who does not play it",
                            PlayerViewID);
    }
    if (!m_bIsLocked || m_UsingPlayerViewID != -1) return;
    // The master's own record stands before its grant goes out, so a second request meanwhile is dropped.
    m_UsingPlayerViewID = PlayerViewID;
    if (netView) netView->Call(&MonsterSoulLock::rpc_LockAccessGranted, To::AllViaServer, PlayerViewID, bRightHand);
}

void MonsterSoulLock::rpc_LockAccessGranted(int PlayerViewID, bool bRightHand) {
    // A grant can arrive after the lock has opened; it is dropped, and the record is cleared so
    // that nobody seems to hold it.
    if (!m_bIsLocked) {
        m_UsingPlayerViewID = -1;
        return;
    }
    m_UsingPlayerViewID = m_LastPayerViewID = PlayerViewID;
    const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
    if (local && local->ViewID() == PlayerViewID) {
        m_SoulConsumptionTimer = Time::Now() + 1.0f / SoulConsumptionPerSecond;
        // The hand may have left or changed while the request was under way. The other clients
        // have recorded this player by then, so the refusal must go to all of them as a release.
        const bool canPay =
            m_TrackedHand && m_TrackedHand->m_bIsRight == bRightHand && m_bHandTriggerEnabled && m_TargetSoulSink;
        if (!canPay) {
            if (netView) netView->Call(&MonsterSoulLock::rpc_ReleaseLockAccess, To::AllViaServer, PlayerViewID);
            return;
        }
        // Set before StartEffects, which uses it to choose the tracked hand over the avatar's
        // anchor.
        m_bLocalPlayerHasAccess = true;
    }
    StartEffects(bRightHand);
}

void MonsterSoulLock::rpc_ReleaseLockAccess(int PlayerViewID) {
    if (!SenderPlays(PlayerViewID) && !Network::CurrentCall().wasMaster) {
        return Log::Warning("[MonsterSoulLock] Dropped a release for view {} from a client who does not play it",
                            PlayerViewID);
    }
    // A release from one who no longer holds the lock must not free it from the one who does.
    if (m_UsingPlayerViewID != -1 && m_UsingPlayerViewID != PlayerViewID) return;
    m_UsingPlayerViewID = -1;
    StopEffects();
}

// The sender must be both the payer and the player of the named sink, so nobody can set another's
// count. With 12 remaining, a reported 9 is taken, 15 leaves 12, and -2 becomes 0.
void MonsterSoulLock::rpc_SoulsAbsorbed(int NewRemainingSouls, int sinkViewID, int sinkSoulCount) {
    if (!SentByPayer() || !SenderPlays(sinkViewID)) {
        return Log::Warning("[MonsterSoulLock] Dropped a payment from a client who does not pay this lock");
    }
    // Paying only ever lowers the cost.
    RemainingSouls = std::clamp(NewRemainingSouls, 0, std::max(RemainingSouls, 0));
    if (RemainingSouls > 0) SoulAbsorbTickSound.PlayAt(Position());
    if (const Ref<NetView> view = NetView::Find(sinkViewID)) {
        if (const Ref<MonsterSoulSink> sink = view->GetComponent<MonsterSoulSink>()) sink->SetNumSouls(sinkSoulCount);
    }
}

void MonsterSoulLock::rpc_OnUnlocked() {
    if (!SentByPayer() && !Network::CurrentCall().wasMaster) {
        return Log::Warning("[MonsterSoulLock] Dropped an unlock from a client who does not pay this lock");
    }
    // A repeated unlock skips the rewards and the opening but still clears the hand and the
    // effects.
    if (m_bIsLocked) {
        if (GameMode::Get<Survival>()) {
            Survival::AddGateOpened();
            // Each client counts the gate, but stopping the wave and killing the monsters is done
            // once, by the master.
            if (Network::IsMasterClient()) {
                if (const Ref<HordeSurvivalBase> mode = HordeSurvivalBase::GetHordeMode()) mode->StopCurrentWave();
                MonsterBase::KillAllMonsters(true, false);
            }
        }
        // Opening empties every sink, not just the payer's, so unspent souls do not carry over.
        for (const Ref<MonsterSoulSink>& sink : EntityManager<MonsterSoulSink>::GetEntries()) {
            if (sink) sink->SetNumSouls(0);
        }
        DoLocalUnlock();
    }
    OnHandTriggerExit();
    StopEffects();
}

void MonsterSoulLock::OnPlayerLeftRoom(NetPlayer& otherPlayer) {
    if (m_UsingPlayerViewID == -1) return;
    // Its avatar may already be gone; either way, a payer who left holds the lock no longer.
    const Ref<AvatarBase> payer = AvatarBase::FindAvatar(m_UsingPlayerViewID);
    if (payer && payer->OwnerPlayer() != &otherPlayer) return;
    m_UsingPlayerViewID = -1;
    StopEffects();
}

// Effects.

void MonsterSoulLock::StartEffects(bool bRightHand) {
    if (!m_bIsLocked || m_UsingPlayerViewID == -1) return;
    if (AbsorbParticlePrefab) {
        m_AbsorbVFXInstance = FXManager::StartFX(AbsorbParticlePrefab, Position(), Rotation(), &GetObject(), 0.0f);
    }
    if (loopEmitter < 0) loopEmitter = SoulAbsorbLoopSound.PlayAt(Position());
    if (!HandParticlePrefab) return;
    Ref<Object> hand;
    if (m_bLocalPlayerHasAccess && m_TrackedHand && m_TrackedHand->m_Hand) {
        hand = &m_TrackedHand->m_Hand->GetObject();
    } else if (const Ref<AvatarPlayer> payer = AvatarPlayer::Find(m_UsingPlayerViewID)) {
        hand = bRightHand ? payer->RightHandAnchor() : payer->LeftHandAnchor();
    }
    if (hand)
        m_HandVFXInstance = FXManager::StartFX(HandParticlePrefab, hand->Position(), hand->Rotation(), hand, 0.0f);
}

// Each handle is cleared as it is handed over, so this may be called repeatedly, as the release,
// unlock and leave paths do.
void MonsterSoulLock::StopEffects() {
    if (m_HandVFXInstance) FXManager::EndFX(std::exchange(m_HandVFXInstance, nullptr));
    if (m_AbsorbVFXInstance) FXManager::EndFX(std::exchange(m_AbsorbVFXInstance, nullptr));
    Sounds::Stop(std::exchange(loopEmitter, -1));
}

}  // namespace qh
