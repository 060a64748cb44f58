#pragma once

#include <string>

#include "engine/audio/sound.h"
#include "game/net/base_network_object.h"

namespace qh {

class ActionFlow;
class Hand;
class MonsterSoulSink;
class SphereCollider;
class TextMesh;

/// A gate lock of the Survival mode that opens once the players have paid it enough souls. A player holds a hand in
/// its hand trigger, and the lock draws souls from that player's store. One player pays at a time: the master grants
/// access to the first who asks while the lock is free; the paying client runs the payment and sends the unlock.
class MonsterSoulLock : public BaseNetworkObjectWithRoomCallbacks {
public:
    /// One of the local player's hands.
    struct TrackedHand {
        bool m_bIsInTrigger = false;
        Ref<Object> m_Transform;
        Ref<Hand> m_Hand;
        bool m_bIsRight = false;
    };

    static void Describe(Type<MonsterSoulLock>& type);

    void Reset();
    void RecalculateCost();
    void DoLocalUnlock();
    bool HasHadSoulsDeposited() const;
    bool AllSoulsDeposited() const { return RemainingSouls < 1; }
    bool IsLocked() const { return m_bIsLocked; }
    bool IsTrackingHand() const { return m_TrackedHand != nullptr; }
    bool LocalPlayerHasAccess() const { return m_bLocalPlayerHasAccess; }
    int UsingPlayerViewID() const { return m_UsingPlayerViewID; }
    void RequestLockAccess();
    void ReleaseLockAccess();

    int SoulsRequired = 0;  ///< before scaling for the players
    int SoulsConsumedPerCycle = 1;
    float SoulConsumptionPerSecond = 20.0f;  ///< payment steps a second
    float HandRadius = 0.1f;                 ///< metres from the hand trigger's bounds
    Ref<ActionFlow> UnlockAction;
    Ref<Object> AbsorbParticlePrefab;
    Ref<Object> UnlockParticlePrefab;
    Ref<Object> HandParticlePrefab;
    SoundRef SoulAbsorbLoopSound;
    SoundRef SoulAbsorbTickSound;
    int RemainingSouls = 0;

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;
    void OnFrame() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void OnPlayerLeftRoom(NetPlayer& otherPlayer) override;

    void rpc_RequestLockAccess(int PlayerViewID, bool bRightHand);
    void rpc_LockAccessGranted(int PlayerViewID, bool bRightHand);
    void rpc_ReleaseLockAccess(int PlayerViewID);
    void rpc_SoulsAbsorbed(int NewRemainingSouls, int sinkViewID, int sinkSoulCount);
    void rpc_OnUnlocked();

    void UpdateHand();
    void UpdatePanel();
    void ConsumeSouls();
    void OnUnlocked();
    void OnHandTriggerEnter(TrackedHand& hand);
    void OnHandTriggerExit();
    void StartEffects(bool bRightHand);
    void StopEffects();
    void ShowPanel(bool show);
    bool IsLocalAvatarCollider(const Collider& other) const;
    /// Whether the sender of the current call plays the avatar of that view.
    static bool SenderPlays(int viewID);
    /// Whether the sender of the current call is the one paying, or the one who paid last.
    bool SentByPayer() const;

    Ref<SphereCollider> m_HandTriggerCollider;
    float m_HandRadiusSquared = 0.01f;
    bool m_bHandTriggerEnabled = false;
    TrackedHand m_LeftHand;
    TrackedHand m_RightHand;
    TrackedHand* m_TrackedHand = nullptr;
    std::string m_DefaultHapticsBump = "hand_trigger";
    Ref<Object> TextParentTransform;
    Ref<TextMesh> SoulsAvailableText;
    Ref<TextMesh> SoulsRemainingText;
    Ref<MonsterSoulSink> m_TargetSoulSink;
    float m_SoulConsumptionTimer = 0.0f;
    bool m_bIsLocked = true;
    bool m_bShowLockUI = false;
    int m_UsingPlayerViewID = -1;
    int m_LastPayerViewID = -1;  ///< the last granted, kept past its release so that its unlock still counts
    bool m_bLocalPlayerHasAccess = false;
    Ref<Object> m_HandVFXInstance;
    Ref<Object> m_AbsorbVFXInstance;
    int loopEmitter = -1;
};

}  // namespace qh
