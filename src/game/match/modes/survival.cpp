/*
 * Runs a wave mode whose currency is souls: kills drop them, the avatars' sinks hold them and soul
 * locks cost them. Gifts of souls scale with the number of ready players, and each change of that
 * list reprices the locks nobody has paid into. The record writes gates, souls, lock costs and
 * rally switches in a fixed order. A receiver parses them into temporary lists and touches the
 * scene only when the record is applied. Souls are then matched by avatar view, locks and rally
 * points by their index in the entity lists.
 */
#include "game/match/modes/survival.h"

#include <cmath>

#include "engine/base/math/random.h"
#include "engine/base/text/log.h"
#include "engine/net/network.h"
#include "engine/scene/loading/templates.h"
#include "game/ai/director/monster_soul.h"
#include "game/ai/director/monster_soul_lock.h"
#include "game/ai/monsters/monster_sniper.h"
#include "game/ai/monsters/monster_soul_sink.h"
#include "game/avatar/avatar_player.h"
#include "game/core/entity_manager.h"
#include "game/core/game_utils.h"
#include "game/match/modes/survival_rally_point.h"

namespace qh {
namespace {

/// Above this a count on the wire is no count of locks or rally points of ours.
constexpr int kMostEntries = 1024;

// Null when either the avatar or its sink is absent, so callers need a single test.
Ref<MonsterSoulSink> SinkOf(const Ref<AvatarBase>& avatar) {
    return avatar ? avatar->GetComponent<MonsterSoulSink>() : nullptr;
}

}  // namespace

// The record.

void Survival::GameModeData::Reset() {
    NumGatesOpened = 0;
    HordeSurvivalBase::GameModeData::Reset();
}

int16_t Survival::GameModeData::GetNetworkBytes() {
    const int base = HordeSurvivalBase::GameModeData::GetNetworkBytes();  // drops the gone ready players first
    const int locks = EntityManager<MonsterSoulLock>::GetCount();
    const int rallies = EntityManager<SurvivalRallyPoint>::GetCount();
    // The 6 bytes are the gate count, the lock count and the rally count; each ready player, lock
    // and rally point adds 2. With 2 players, 3 locks and 1 rally point that is 6 + 12 = 18 bytes
    // on top of the base record. This sum must change together with NetworkSerialize.
    return int16_t(base + 6 + 2 * (readyPlayers.Count() + locks + rallies));
}

void Survival::GameModeData::NetworkSerialize(NetworkWriter& out) {
    HordeSurvivalBase::GameModeData::NetworkSerialize(out);
    out.Write(NumGatesOpened);
    // No count goes ahead of the souls: the receiver takes it from the ready list of the base
    // record. An avatar without a sink therefore still writes a 0, or all later values would
    // shift.
    for (const Ref<AvatarBase>& avatar : readyPlayers) {
        const Ref<MonsterSoulSink> sink = SinkOf(avatar);
        out.Write(int16_t(sink ? sink->GetNumSouls() : 0));
    }
    const auto& locks = EntityManager<MonsterSoulLock>::GetEntries();
    out.Write(int16_t(locks.Count()));
    // A missing lock still fills its slot, which keeps the indexes of the following ones aligned.
    for (const Ref<MonsterSoulLock>& lock : locks) out.Write(int16_t(lock ? lock->RemainingSouls : 0));
    const auto& rallies = EntityManager<SurvivalRallyPoint>::GetEntries();
    out.Write(int16_t(rallies.Count()));
    for (const Ref<SurvivalRallyPoint>& point : rallies) out.Write(int16_t(point && point->IsSwitchedOn() ? 1 : 0));
}

void Survival::GameModeData::NetworkDeserialize(NetworkReader& in) {
    HordeSurvivalBase::GameModeData::NetworkDeserialize(in);
    // The base read comes first because it supplies the ready list that sizes the soul list below;
    // if it ran out of data, nothing more is read.
    if (in.IsPastEnd()) return;
    // Moving the offset beyond the end leaves the reader in an overrun state, which marks the
    // record as unusable.
    const auto refuse = [&in] { in.offset = in.bytes.size() + 1; };
    // Gives -1 for a negative count, one above the limit, or one whose 2-byte entries do not fit
    // in what is left: a count of 5 needs 10 bytes and is refused when 8 remain. The min keeps the
    // unsigned subtraction from wrapping when the offset is already past the end.
    const auto readCount = [&in]() -> int {
        const int count = in.Read<int16_t>();
        const size_t left = in.bytes.size() - std::min(in.offset, in.bytes.size());
        return count < 0 || count > kMostEntries || size_t(count) * 2 > left ? -1 : count;
    };
    const int gates = in.Read<int16_t>();
    if (gates < 0) return refuse();
    NumGatesOpened = int16_t(gates);
    // One soul count for each entry of the sender's ready list, in its order.
    receivedSouls.clear();
    for (size_t i = 0; i < receivedReady.size(); ++i) receivedSouls.push_back(std::max(0, int(in.Read<int16_t>())));
    const int locks = readCount();
    if (locks < 0) return refuse();
    receivedLockCosts.clear();
    // Costs are stored as received, even below 1, since anything under 1 means an open lock once
    // applied.
    for (int i = 0; i < locks; ++i) receivedLockCosts.push_back(in.Read<int16_t>());
    const int rallies = readCount();
    if (rallies < 0) return refuse();
    receivedRallyPoints.clear();
    for (int i = 0; i < rallies; ++i) receivedRallyPoints.push_back(in.Read<int16_t>() == 1);
}

void Survival::GameModeData::ApplyReceived(GameMode& mode) {
    // The souls follow the sender's list, which holds avatars that this client may not have: match them by view.
    const std::vector<ReadyEntry> sent = receivedReady;
    // The ready list was copied before this call, so the souls can still be matched by position
    // whatever the base class does with it.
    HordeSurvivalBase::GameModeData::ApplyReceived(mode);
    for (size_t i = 0; i < sent.size() && i < receivedSouls.size(); ++i) {
        const Ref<AvatarBase> avatar = AvatarBase::FindAvatar(sent[i].viewID);
        if (!avatar) continue;
        // The sink is added when missing, so that souls arriving ahead of the local setup are not
        // lost.
        GameUtils::AddMissingComponent<MonsterSoulSink>(avatar->GetObject()).SetNumSouls(receivedSouls[i]);
    }
    for (size_t i = 0; i < receivedLockCosts.size(); ++i) {
        // Matching by index works only while both sides hold their locks in the same order; the
        // rally points below rely on the same.
        const Ref<MonsterSoulLock> lock = EntityManager<MonsterSoulLock>::GetAt(int(i));
        if (!lock) continue;
        lock->RemainingSouls = receivedLockCosts[i];
        if (lock->RemainingSouls < 1) lock->DoLocalUnlock();
    }
    for (size_t i = 0; i < receivedRallyPoints.size(); ++i) {
        const Ref<SurvivalRallyPoint> point = EntityManager<SurvivalRallyPoint>::GetAt(int(i));
        // Goes through the component's enabled state, so that the point's own switching shows or
        // hides its spawn points.
        if (point) point->SetEnabled(receivedRallyPoints[i]);
    }
    // Emptied after use, so applying again without a new read changes no souls, locks or rally
    // points.
    receivedSouls.clear();
    receivedLockCosts.clear();
    receivedRallyPoints.clear();
}

// The mode.

void Survival::Describe(Type<Survival>& type) {
    QH_FIELDS(type.Base<HordeSurvivalBase>(), SoulsOnRoundBegin, MonsterSoulPrefab, PlayerLockCostScale,
              FinalWaveIndex);
}

void Survival::OnCreate() {
    currentType = GameModeType::Survival;
    HordeSurvivalBase::OnCreate();
    if (!MonsterSoulPrefab) MonsterSoulPrefab = Templates::Find(MonsterSoulPrefabPath);
    // Resolved after the base class has been created: with 10 waves, -1 becomes 9. With no waves
    // it stays -1.
    if (FinalWaveIndex == -1) FinalWaveIndex = int(waves.size()) - 1;
}

std::shared_ptr<GameMode::GameModeData> Survival::AllocateGameModeData() {
    // SData asks for this very type, so the record allocated here must be the Survival one.
    return std::make_shared<Survival::GameModeData>();
}

int Survival::NumGatesOpened() {
    const Ref<Survival> mode = GameMode::Get<Survival>();
    return mode ? mode->SData().NumGatesOpened : 0;
}

void Survival::AddGateOpened() {
    if (const Ref<Survival> mode = GameMode::Get<Survival>()) mode->SData().NumGatesOpened += 1;
}

int Survival::CalculateScaledSouls(int souls) {
    const Ref<Survival> mode = GameMode::Get<Survival>();
    if (!mode) return souls;
    const int players = mode->ReadyPlayers().Count();
    if (players < 2) return souls;
    // Each ready player beyond the first adds the scaled amount, and the sum of these additions is
    // rounded up. With a scale of 0.5, 25 souls and 4 players give 25 + ceil(37.5) = 63. Zero or
    // one player leaves the amount unchanged.
    return souls + int(std::ceil(mode->PlayerLockCostScale * float(souls) * float(players - 1)));
}

void Survival::GiveStartingSouls(Ref<AvatarBase> avatar) {
    // Sets the sink's count instead of adding to it, so a repeated gift does not pile up.
    if (const Ref<MonsterSoulSink> sink = SinkOf(avatar)) sink->SetNumSouls(CalculateScaledSouls(SoulsOnRoundBegin));
}

std::vector<Ref<MonsterSoulLock>> Survival::UntouchedLocks() {
    // Asked before the ready count changes: a lock tells whether it was paid into against the count that priced it.
    std::vector<Ref<MonsterSoulLock>> untouched;
    for (const Ref<MonsterSoulLock>& lock : EntityManager<MonsterSoulLock>::GetEntries()) {
        if (lock && !lock->HasHadSoulsDeposited()) untouched.push_back(lock);
    }
    return untouched;
}

void Survival::RecalculateLockCosts(const std::vector<Ref<MonsterSoulLock>>& untouched) {
    for (const Ref<MonsterSoulLock>& lock : untouched) {
        if (lock) lock->RecalculateCost();
    }
}

void Survival::AddAvatarToGame(Ref<AvatarBase> avatar, bool validate) {
    HordeSurvivalBase::AddAvatarToGame(avatar, validate);
    // Someone joining after the first gate has opened gets no starting souls.
    if (SData().NumGatesOpened == 0) GiveStartingSouls(avatar);
}

void Survival::AddReadyPlayer(Ref<AvatarBase> avatar) {
    const std::vector<Ref<MonsterSoulLock>> untouched = UntouchedLocks();
    HordeSurvivalBase::AddReadyPlayer(avatar);
    if (avatar) GameUtils::AddMissingComponent<MonsterSoulSink>(avatar->GetObject());
    // Repricing has to wait until the base class has changed the ready list, because the price
    // depends on its count.
    RecalculateLockCosts(untouched);
}

void Survival::RemoveReadyPlayer(Ref<AvatarBase> avatar, bool disconnecting) {
    const std::vector<Ref<MonsterSoulLock>> untouched = UntouchedLocks();
    HordeSurvivalBase::RemoveReadyPlayer(avatar, disconnecting);
    RecalculateLockCosts(untouched);
}

void Survival::ResetGameMode() {
    HordeSurvivalBase::ResetGameMode();
    if (const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar()) local->SetScore(0);
    for (const Ref<MonsterSoulLock>& lock : EntityManager<MonsterSoulLock>::GetEntries()) {
        if (lock) lock->Reset();
    }
    // The loop runs over a copy, so it stays valid even if switching a point off changes the
    // registered list.
    const auto points = EntityManager<SurvivalRallyPoint>::GetEntries();
    for (const Ref<SurvivalRallyPoint>& point : points) {
        if (point) point->SetEnabled(false);
    }
}

void Survival::OnRoundStart() {
    HordeSurvivalBase::OnRoundStart();
    const FastList<Ref<AvatarBase>> ready = ReadyPlayers();
    for (const Ref<AvatarBase>& avatar : ready) GiveStartingSouls(avatar);
    MusicManager::PlayLayer(MusicLayer::BaseLayer);
}

// Handles two separate cases: a monster killed by an avatar drops new souls, and an avatar killed
// by anything loses the ones it held.
void Survival::OnRegisterKill(Ref<Damageable> killer, Ref<Damageable> target, WeaponType killWeapon,
                              float scoreMultiplier) {
    HordeSurvivalBase::OnRegisterKill(killer, target, killWeapon, scoreMultiplier);
    const Ref<AvatarBase> killerAvatar = killer.As<AvatarBase>();
    if (const Ref<MonsterBase> monster = target.As<MonsterBase>(); monster && killerAvatar) {
        const Ref<Object> at = monster->GetAimingTransform();
        const Ref<MonsterSoulSink> sink = monster.As<MonsterSniper>() ? SinkOf(killerAvatar) : nullptr;
        // The multiplier is cut to a whole number of souls: 2.9 drops 2, and anything below 1
        // drops none. Souls of a MonsterSniper travel straight to the killer's sink, others get no
        // target. The final 0 leaves each soul its own value.
        DropSouls(int(scoreMultiplier), at ? at->Position() : monster->Position(), sink, 0);
    }
    if (const Ref<AvatarBase> victim = target.As<AvatarBase>()) {
        if (const Ref<MonsterSoulSink> sink = SinkOf(victim)) {
            const int held = sink->GetNumSouls();
            if (held > 0) {
                const Ref<Object> at = victim->GetAimingTransform();
                // One soul carries the whole amount: a victim holding 40 leaves a single soul
                // worth 40.
                DropSouls(1, at ? at->Position() : victim->Position(), nullptr, held);
            }
            // Emptied after the drop has read the amount; the other way round, the souls would
            // vanish.
            sink->SetNumSouls(0);
        }
    }
}

void Survival::DropSouls(int count, Vec3 position, Ref<MonsterSoulSink> targetSink, int valueOverride) {
    if (!Network::IsMasterClient() || !MonsterSoulPrefab) return;
    for (int i = 0; i < count; ++i) {
        const float a = Random::Range(0.0f, 1.0f);
        const float b = Random::Range(0.0f, 1.0f);
        const Vec3 offset = Vec3(std::cos(a), 0.0f, std::sin(b)) * Random::Range(0.1f, 0.5f);
        const float height = Random::Range(-0.2f, 0.2f);
        const Ref<MonsterSoul> soul =
            Spawn<MonsterSoul>(MonsterSoulPrefab, position + Vec3(offset.x, height, offset.z), kIdentity);
        if (!soul) continue;
        // Only a positive value is sent, so 0 means that the soul keeps its own.
        if (valueOverride > 0) soul->rpc_SetValueOverride(valueOverride);
        soul->rpc_TravelToSink(targetSink);
    }
}

void Survival::OnWaveEnd(int waveIndex, bool finalWaveSuccessful) {
    if (Network::IsMasterClient()) {
        const auto& souls = EntityManager<MonsterSoul>::GetEntries();
        // Runs backwards because a despawn can shrink the list being walked. The bounds test
        // covers a despawn that removes more than one entry.
        for (int i = souls.Count() - 1; i >= 0; --i) {
            if (i < souls.Count() && souls[i]) Despawn(&souls[i]->GetObject());
        }
    }
    HordeSurvivalBase::OnWaveEnd(waveIndex, finalWaveSuccessful);
}

}  // namespace qh
