#pragma once

#include <vector>

#include "engine/audio/sound.h"
#include "game/net/base_network_object.h"

namespace qh {

class BobbingObject;
class Collider;
class MonsterSoulSink;

/// A soul that a slain monster dropped. It bobs where it lies through its waiting stages, flies to the player who
/// touched it, and counts into that player's store when it arrives; untouched, it dissolves after its last stage.
/// The first request to send it that the server relays decides where it goes.
class MonsterSoul : public BaseNetworkObject {
public:
    enum class EState { Idle = 0, Traveling = 1, Collected = 2, Destroying = 3 };

    /// One look of the soul, shown for a while.
    struct Stage {
        static void Describe(Type<Stage>& type);

        Ref<Object> Visual;
        float Lifetime = 5.0f;      ///< seconds the stage lasts
        float DisableDelay = 0.5f;  ///< seconds its object stays after the next stage began
    };

    static constexpr int VISUAL_INVALID = -1;
    static constexpr int VISUAL_COLLECT = 998;
    static constexpr int VISUAL_DESTROY = 999;

    static void Describe(Type<MonsterSoul>& type);

    bool IsFinalStage(int idx) const { return idx == VISUAL_COLLECT || idx == VISUAL_DESTROY; }
    bool IsLifetimeStage(int idx) const { return idx >= 0 && idx < static_cast<int>(Stages.size()); }
    EState GetState() const { return m_State; }
    int CurrentVisual() const { return m_CurrentVisualIdx; }
    Ref<MonsterSoulSink> TargetSink() const { return m_TargetSink; }

    /// Asks every client, through the server, to send the soul to the sink's owner.
    void rpc_TravelToSink(Ref<MonsterSoulSink> sink);
    void rpc_SetValueOverride(int valueOverride);

    std::vector<Stage> Stages;
    Stage CollectStage;
    Stage DestroyStage;
    int Value = 1;                     ///< souls it is worth
    float MaxTravelSpeed = 0.1f;       ///< metres a frame's second may carry it at most
    float TravelAcceleration = 0.01f;  ///< growth of the step, a frame, times the frame time
    float TravelTurnRate = 10.0f;      ///< radians a second
    float CollectRange = 0.2f;         ///< metres from the aim point
    float CollectAllowedDelay = 2.0f;  ///< seconds after take-off before it may turn or be collected
    SoundRef CollectSound;

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;
    void OnTriggerEnter(Collider& other) override;

    void net_TravelToSink(int sinkViewID);
    void net_SetValueOverride(int valueOverride);
    void TravelToSink(Ref<MonsterSoulSink> sink);
    void SetState(EState state);
    void SetVisual(int idx);
    Stage* StageOf(int idx);
    void UpdateTimers();
    void UpdateTravel();
    void OnGrounded();

    EState m_State = EState::Idle;
    Ref<MonsterSoulSink> m_TargetSink;
    Vec3 m_Velocity = kZero;
    float m_Lifetime = 0.0f;  ///< game time at which the stage ends; -1 once the final one has
    float m_PrevVisualDisableTime = 0.0f;
    float m_CollectAllowedTime = 0.0f;
    int m_CurrentVisualIdx = VISUAL_INVALID;
    int m_PrevVisualIdx = VISUAL_INVALID;
    int authoredValue = 1;  ///< what a soul from the pool is worth again
    Ref<Collider> collider;
    Ref<BobbingObject> bobbing;
};

}  // namespace qh
