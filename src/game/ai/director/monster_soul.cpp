/*
 * Runs a pooled soul through its life: it idles through timed visual stages, then either travels
 * to a sink and is collected, or expires and is destroyed. A living avatar's touch sends a request
 * through the server, after which every client moves its own copy. SetState handles what changes
 * between states, SetVisual swaps the stages, and OnFrame drives the timers and the flight. When a
 * final stage runs out, the master client releases the object to the pool, and OnDisable restores
 * it for its next life.
 */
#include "game/ai/director/monster_soul.h"

#include "engine/net/network.h"
#include "engine/physics/collider.h"
#include "game/ai/monsters/monster_soul_sink.h"
#include "game/avatar/avatar_base.h"
#include "game/core/entity_manager.h"
#include "game/core/game_utils.h"
#include "game/match/modes/horde_survival_base.h"
#include "game/motion/bobbing_object.h"

namespace qh {

void MonsterSoul::Stage::Describe(Type<Stage>& type) {
    QH_FIELDS(type, Visual, Lifetime, DisableDelay);
}

void MonsterSoul::Describe(Type<MonsterSoul>& type) {
    QH_FIELDS(type.Base<BaseNetworkObject>(), Stages, CollectStage, DestroyStage, Value, MaxTravelSpeed,
              TravelAcceleration, TravelTurnRate, CollectRange, CollectAllowedDelay, CollectSound);
    type
        // Every client that sees a player touch its copy asks; the server's order decides.
        .Remote("net_TravelToSink", &MonsterSoul::net_TravelToSink, Sender::Anyone)
        .Remote("net_SetValueOverride", &MonsterSoul::net_SetValueOverride, Sender::Master);
}

void MonsterSoul::OnCreate() {
    BaseNetworkObject::OnCreate();
    collider = GetComponent<Collider>();
    bobbing = GetComponent<BobbingObject>();
    // Kept from creation, because net_SetValueOverride writes over Value.
    authoredValue = Value;
}

void MonsterSoul::OnEnable() {
    EntityManager<MonsterSoul>::Add(*this);
    m_State = EState::Idle;
    if (!Stages.empty()) SetVisual(0);
}

void MonsterSoul::OnDisable() {
    EntityManager<MonsterSoul>::Remove(*this);
    // Back in the pool it is the soul its template made, whatever the last life overrode.
    m_State = EState::Idle;
    m_TargetSink = nullptr;
    m_Velocity = kZero;
    m_Lifetime = m_PrevVisualDisableTime = m_CollectAllowedTime = 0.0f;
    // SetVisual ignores the index it already shows, so without this reset a reused soul might not
    // bring up its first stage.
    m_CurrentVisualIdx = m_PrevVisualIdx = VISUAL_INVALID;
    Value = authoredValue;
    // Nor does it show the last look of that life, which nothing else would hide: its next begins with the first.
    for (Stage* stage : {&CollectStage, &DestroyStage}) {
        if (stage->Visual) stage->Visual->SetActive(false);
    }
    for (const Stage& stage : Stages) {
        if (stage.Visual) stage.Visual->SetActive(false);
    }
    GetObject().SetLocalScale(kOne);
    // Travel switches both off, and a collected soul never passes through the Idle branch of
    // SetState that would turn them on again.
    if (collider) collider->SetEnabled(true);
    if (bobbing) bobbing->SetEnabled(true);
}

// Messages.

void MonsterSoul::rpc_TravelToSink(Ref<MonsterSoulSink> sink) {
    if (!sink || m_State != EState::Idle) return;
    const Ref<AvatarBase> owner = sink->Owner();
    if (!owner || !owner->HasView()) return Log::Error("[MonsterSoul] Unable to find view for sink.");
    // What travels is the view ID of the sink's owner; the receiver looks for the sink on that
    // view's object.
    if (netView) netView->Call(&MonsterSoul::net_TravelToSink, To::AllViaServer, owner->ViewID());
}

void MonsterSoul::net_TravelToSink(int sinkViewID) {
    // Checked again on arrival, as several clients may have asked before the first answer came
    // back. The first request through the server starts the travel and later ones find the soul no
    // longer idle.
    if (m_State != EState::Idle) return;
    const Ref<NetView> view = NetView::Find(sinkViewID);
    if (!view) return Log::Error("[MonsterSoul] Unable to find view for sink.");
    TravelToSink(view->GetComponent<MonsterSoulSink>());
}

void MonsterSoul::rpc_SetValueOverride(int valueOverride) {
    if (netView) netView->Call(&MonsterSoul::net_SetValueOverride, To::All, valueOverride);
}

void MonsterSoul::net_SetValueOverride(int valueOverride) {
    Value = valueOverride;
    // Half the value, held between 1 and 5: a value of 1 gives scale 1, 6 gives 3, and 10 or more
    // gives 5.
    GetObject().SetLocalScale(Vec3(Clamp(static_cast<float>(valueOverride) / 10.0f * 5.0f, 1.0f, 5.0f)));
}

void MonsterSoul::TravelToSink(Ref<MonsterSoulSink> sink) {
    if (sink == m_TargetSink) return;
    m_TargetSink = sink;
    if (!sink) return SetState(EState::Idle);
    // Starts straight up with one frame's worth of acceleration, which gives UpdateTravel a
    // direction to normalize.
    m_Velocity = kUp * TravelAcceleration * Time::Delta();
    SetState(EState::Traveling);
}

void MonsterSoul::OnGrounded() {
    SetState(EState::Idle);
}

void MonsterSoul::OnTriggerEnter(Collider& other) {
    if (m_State == EState::Traveling) return;
    const Ref<AvatarBase> avatar = other.GetComponentInParent<AvatarBase>();
    if (!avatar || !avatar->IsAlive()) return;
    if (const Ref<MonsterSoulSink> sink = other.GetComponentInParent<MonsterSoulSink>()) rpc_TravelToSink(sink);
}

// States and stages.

void MonsterSoul::SetState(EState state) {
    if (state == m_State) return;
    switch (state) {
        case EState::Idle:
            if (collider) collider->SetEnabled(true);
            if (bobbing) bobbing->SetEnabled(true);
            break;
        case EState::Traveling:
            // Returns with the state unchanged, which is why TravelToSink stores the sink before
            // it calls SetState.
            if (!m_TargetSink) return Log::Warning("[MonsterSoul] No target set when attempting to travel!");
            if (collider) collider->SetEnabled(false);
            if (bobbing) bobbing->SetEnabled(false);
            m_CollectAllowedTime = Time::Now() + CollectAllowedDelay;
            CollectSound.PlayAt(m_TargetSink->Position());
            break;
        case EState::Collected:
            // Every client reaches this state on its own copy, but only the one that owns the
            // sink's avatar consumes the soul.
            if (m_TargetSink && m_TargetSink->Owner() && m_TargetSink->Owner()->IsMine()) {
                m_TargetSink->ConsumeSoul(*this);
            }
            // Set here because this branch returns before the shared assignment at the end.
            m_State = state;
            return SetVisual(VISUAL_COLLECT);
        case EState::Destroying: m_State = state; return SetVisual(VISUAL_DESTROY);
    }
    m_State = state;
}

MonsterSoul::Stage* MonsterSoul::StageOf(int idx) {
    if (idx == VISUAL_COLLECT) return &CollectStage;
    if (idx == VISUAL_DESTROY) return &DestroyStage;
    return IsLifetimeStage(idx) ? &Stages[static_cast<size_t>(idx)] : nullptr;
}

void MonsterSoul::SetVisual(int idx) {
    if (idx == m_CurrentVisualIdx) return;
    // A timed stage stays visible for its DisableDelay so that it overlaps the next; UpdateTimers
    // hides it later. With a delay of 0.5, a change at time 10 hides it at 10.5. A final stage
    // makes the old one due for hiding at once.
    if (IsLifetimeStage(m_CurrentVisualIdx)) {
        m_PrevVisualIdx = m_CurrentVisualIdx;
        m_PrevVisualDisableTime = IsFinalStage(idx)
                                      ? Time::Now()
                                      : Time::Now() + Stages[static_cast<size_t>(m_CurrentVisualIdx)].DisableDelay;
    }
    m_CurrentVisualIdx = idx;
    Stage* stage = StageOf(idx);
    if (!stage) return;
    if (stage->Visual) stage->Visual->SetActive(true);
    // Despite its name this is the clock time at which the stage ends.
    m_Lifetime = Time::Now() + stage->Lifetime;
}

void MonsterSoul::OnFrame() {
    UpdateTimers();
    if (m_State == EState::Traveling) UpdateTravel();
}

void MonsterSoul::UpdateTimers() {
    const float now = Time::Now();
    // Zero means that no earlier visual is waiting to be hidden.
    if (m_PrevVisualDisableTime > 0.0f && now >= m_PrevVisualDisableTime) {
        if (IsLifetimeStage(m_PrevVisualIdx)) {
            if (const Ref<Object> visual = Stages[static_cast<size_t>(m_PrevVisualIdx)].Visual)
                visual->SetActive(false);
        }
        m_PrevVisualDisableTime = 0.0f;
    }
    // A travelling soul does not age, and a negative lifetime marks one whose final stage has
    // already ended.
    if (m_State == EState::Traveling || m_Lifetime < 0.0f || now < m_Lifetime) return;
    if (IsFinalStage(m_CurrentVisualIdx)) {
        // Keeps the release from being asked for again on later frames.
        m_Lifetime = -1.0f;
        if (!Network::IsMasterClient()) return;
        if (const Ref<HordeSurvivalBase> mode = HordeSurvivalBase::GetHordeMode()) {
            mode->ReleaseScenePoolInstance(&GetObject());
        }
        return;
    }
    // Moves on to the next timed stage; after the last, the soul goes to Destroying.
    if (IsLifetimeStage(m_CurrentVisualIdx + 1)) return SetVisual(m_CurrentVisualIdx + 1);
    SetState(EState::Destroying);
}

void MonsterSoul::UpdateTravel() {
    if (!m_TargetSink) {
        Log::Warning("[MonsterSoul] Target sink was null while traveling; Returning to idle.");
        m_TargetSink = nullptr;
        return SetState(EState::Idle);
    }
    const float dt = Time::Delta();
    const float speed = Length(m_Velocity);
    // m_Velocity is a displacement per frame, as it is added to the position without dt. Either
    // branch caps the step at MaxTravelSpeed * dt: 10 at 0.02 seconds allows 0.2 units.
    const float step =
        speed < MaxTravelSpeed ? std::min(speed + TravelAcceleration * dt, MaxTravelSpeed * dt) : MaxTravelSpeed * dt;
    const Vec3 aim = m_TargetSink->Position() + kUp;
    Vec3 direction = Normalized(m_Velocity);
    // Until the delay has passed the soul keeps its upward course and cannot be collected.
    if (Time::Now() >= m_CollectAllowedTime) {
        // Taking off the coming step collects a soul that would get within range this frame: 0.5
        // away with a step of 0.2 counts as 0.3.
        if (Distance(Position(), aim) - step <= CollectRange) return SetState(EState::Collected);
        const Vec3 toAim = Normalized(aim - Position());
        // Converted to radians, so TravelTurnRate is in radians per second.
        const float angle = Angle(direction, toAim) * (kPi / 180.0f);
        const float turn = TravelTurnRate * dt;
        // Turns by at most this frame's share: an angle of 0.5 with a turn of 0.1 goes a fifth of
        // the way. Small angles snap to the aim, which also avoids dividing by zero.
        direction = angle <= turn || angle <= 0.0f ? toAim : Normalized(SlerpUnclamped(direction, toAim, turn / angle));
    }
    m_Velocity = direction * step;
    GetObject().SetPosition(Position() + m_Velocity);
}

}  // namespace qh
