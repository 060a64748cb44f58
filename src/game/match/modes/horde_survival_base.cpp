/*
 * Runs a round as a series of waves that the master client drives and the other clients follow
 * through messages. StartWave sets the index and the timing, and AnnounceWave sends WaveStart;
 * OnFrame then spawns through ProcessWave until the wave is complete, waits for the stage to clear
 * and calls EndWave, which sends WaveEnd. OnWaveEnd puts the index back to -1, and nothing spawns
 * until another wave is started. The index, start time, final flag and lives travel in the record
 * behind HData, while the counters and timers of the monster sets stay local.
 */
#include "game/match/modes/horde_survival_base.h"

#include "engine/base/math/random.h"
#include "engine/base/text/log.h"
#include "engine/net/net_view.h"
#include "engine/net/network.h"
#include "engine/scene/time.h"
#include "game/ai/bots/avatar_bot.h"
#include "game/ai/monsters/combat_manager.h"
#include "game/ai/monsters/monster_base.h"
#include "game/ai/monsters/monster_spawn.h"
#include "game/app/game_manager.h"
#include "game/app/game_metrics.h"
#include "game/app/profile/player_profile.h"
#include "game/avatar/avatar_player.h"
#include "game/bosses/boss.h"
#include "game/core/game_utils.h"
#include "game/core/pools/scene_pool.h"
#include "game/flow/action_flow.h"
#include "game/match/game_mode_stats.h"
#include "game/match/game_variables_manager.h"

namespace qh {
namespace {

using Msg = HordeSurvivalBase::HordeSurvivalBaseModeMsg;

/// What the wave modes add to the base's record, in bytes.
constexpr int kWaveBytes = 14;

bool IsOwnedHere(const Ref<AvatarBase>& avatar) {
    return avatar && avatar->netView && avatar->netView->IsMine();
}

}  // namespace

// Describing.

void HordeSurvivalBase::MonsterSet::Describe(Type<MonsterSet>& type) {
    QH_FIELDS(type, maxMonstersPerWave, maxActiveMonsters, delayBetweenSpawnsSecs, monsterPrefabs, spawnPoints);
}

void HordeSurvivalBase::Wave::Describe(Type<Wave>& type) {
    QH_FIELDS(type, name, description, maxWaveTime, delayBeforeStartSecs, delayAfterStartSecs, musicLayer, monsterSetup,
              bossMetaState);
}

void HordeSurvivalBase::WaveModifier::Describe(Type<WaveModifier>& type) {
    QH_FIELDS(type, startWave, endWave, monsterModifier, additiveWaveStride, additiveMonsterModifier);
}

void HordeSurvivalBase::Describe(Type<HordeSurvivalBase>& type) {
    QH_FIELDS(type.Base<GameMode>(), scenePool, waveStartActions, waveEndActions, waveStartDelaySecs, combatManager,
              waves, waveModifiers, bossPrefab, bossIntroSpawnPoint, bossPhase1SpawnPoint, bossPhase2SpawnPoint,
              bossPhase3SpawnPoint);
}

void HordeSurvivalBase::Wave::Reset() {
    for (const std::shared_ptr<MonsterSet>& set : sets) set->Reset();
}

// The record.

void HordeSurvivalBase::GameModeData::Reset() {
    // An index of -1 means that no wave is current, which is also the state between two waves.
    waveIdx = -1;
    waveStartTime = 0.0f;
    currentWaveModifier = nullptr;
    bFinalWaveSuccessful = false;
    activeSpawnPoints = nullptr;
    sharedLives = 3;
    GameMode::GameModeData::Reset();
}

// The added bytes are 4 for the index, 4 for the start time, 2 for the flag and 4 for the lives,
// 14 together. A field added to NetworkSerialize must be added to kWaveBytes as well.
int16_t HordeSurvivalBase::GameModeData::GetNetworkBytes() {
    return int16_t(GameMode::GameModeData::GetNetworkBytes() + kWaveBytes);
}

// The order and widths here must match NetworkDeserialize, with the base's part first.
void HordeSurvivalBase::GameModeData::NetworkSerialize(NetworkWriter& out) {
    GameMode::GameModeData::NetworkSerialize(out);
    out.Write(int32_t(waveIdx));
    out.Write(waveStartTime);
    out.Write(int16_t(bFinalWaveSuccessful ? 1 : 0));
    out.Write(int32_t(sharedLives));
}

void HordeSurvivalBase::GameModeData::NetworkDeserialize(NetworkReader& in) {
    GameMode::GameModeData::NetworkDeserialize(in);
    if (in.IsPastEnd()) return;
    // Moving the offset beyond the last byte makes a record with bad values look like one that was
    // cut short, so both fail in the same way.
    const auto refuse = [&in] { in.offset = in.bytes.size() + 1; };
    const int wave = in.Read<int32_t>();
    const float startTime = in.Read<float>();
    const int finalFlag = in.Read<int16_t>();
    const int lives = in.Read<int32_t>();
    // The index is checked against the receiver's waves when it is applied.
    if (in.IsPastEnd() || wave < -1 || lives < 0 || !IsFinite(startTime)) return refuse();
    // The fields are assigned only after all four values have passed, so a refused record leaves
    // the wave fields as they were.
    waveIdx = wave;
    waveStartTime = startTime;
    bFinalWaveSuccessful = finalFlag == 1;
    sharedLives = lives;
}

// Static questions.

int HordeSurvivalBase::WaveIndex() {
    // These static questions refer to the active wave mode and fall back to -1, 0 or false when
    // there is none, so callers need no check of their own.
    const Ref<HordeSurvivalBase> mode = GetHordeMode();
    return mode ? mode->HData().waveIdx : -1;
}

int HordeSurvivalBase::WaveID() {
    // Waves are numbered from 1 here: index 0 is wave 1, and no current wave gives 0.
    return GetHordeMode() ? WaveIndex() + 1 : 0;
}

int HordeSurvivalBase::NumWaves() {
    const Ref<HordeSurvivalBase> mode = GetHordeMode();
    return mode ? int(mode->waves.size()) : 0;
}

bool HordeSurvivalBase::FinalWaveComplete() {
    const Ref<HordeSurvivalBase> mode = GetHordeMode();
    return mode && mode->HData().bFinalWaveSuccessful;
}

int HordeSurvivalBase::SharedLives() {
    const Ref<HordeSurvivalBase> mode = GetHordeMode();
    return mode ? mode->HData().sharedLives : 0;
}

// Null means either that no wave is current or that the index lies outside this client's list, so
// callers have to test the result.
HordeSurvivalBase::Wave* HordeSurvivalBase::CurrentWave() {
    const int index = HData().waveIdx;
    return index >= 0 && index < int(waves.size()) ? &waves[size_t(index)] : nullptr;
}

EBossMetaState HordeSurvivalBase::BossMetaState() {
    const Wave* wave = CurrentWave();
    return wave ? wave->bossMetaState : EBossMetaState::None;
}

int HordeSurvivalBase::GetWaveMonsterCount() {
    int count = 0;
    if (const Wave* wave = CurrentWave()) {
        for (const std::shared_ptr<MonsterSet>& set : wave->sets) count += set->waveMonsterCount;
    }
    return count;
}

int HordeSurvivalBase::GetMaxActiveMonstersForWave() {
    int count = 0;
    if (const Wave* wave = CurrentWave()) {
        for (const std::shared_ptr<MonsterSet>& set : wave->sets) count += set->maxActiveMonsters;
    }
    return count;
}

int HordeSurvivalBase::GetMaxMonstersForWave() {
    int count = 0;
    if (const Wave* wave = CurrentWave()) {
        for (const std::shared_ptr<MonsterSet>& set : wave->sets) count += set->maxMonstersPerWave;
    }
    return count;
}

// Life of the mode.

void HordeSurvivalBase::PrepareSets() {
    // monsterSetup keeps the configured values, while sets holds shared copies that carry the
    // counters and timers of a running wave. A wave that already has its copies keeps them, so the
    // pointers given to the combat manager and to monsters go on naming the same sets.
    for (Wave& wave : waves) {
        if (wave.sets.size() == wave.monsterSetup.size()) continue;
        wave.sets.clear();
        for (const MonsterSet& set : wave.monsterSetup) wave.sets.push_back(std::make_shared<MonsterSet>(set));
    }
}

void HordeSurvivalBase::OnCreate() {
    PrepareSets();
    GameMode::OnCreate();
    if (!combatManager) combatManager = GetComponent<CombatManager>();
    if (!combatManager) Log::Error("[HordeSurvivalBase] CombatManager not found!  No monsters will spawn.");
    allowFriendlyFire = false;
    // 28800 seconds are 8 hours, so in practice the waves or the lives end the round long before
    // the timeout.
    defaultRoundTimeoutSecs = 28800.0f;
}

// Supplies the record type that has the wave fields; OnGameModeData accepts no other.
std::shared_ptr<GameMode::GameModeData> HordeSurvivalBase::AllocateGameModeData() {
    return std::make_shared<GameModeData>();
}

void HordeSurvivalBase::ResetGameMode() {
    GameMode::ResetGameMode();
    bEndingWave = false;
    bStopCurrentWave = false;
    bWaitingOnStartActions = false;
    bWaitingOnEndActions = false;
    // No index equals -1, so the first draw in NextPrefab is unrestricted.
    lastPrefabIdx = -1;
    PrepareSets();
    for (Wave& wave : waves) wave.Reset();
    if (const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar()) local->SetScore(0);
}

void HordeSurvivalBase::DeactivateGameMode() {
    MonsterBase::KillAllMonsters(false, false);
    GameMode::DeactivateGameMode();
}

// No wave starts here. The derived mode chooses when to call StartWave, as Horde does right after
// this.
void HordeSurvivalBase::OnRoundStart() {
    GameMode::OnRoundStart();
    const Ref<PlayerProfile> profile = GameManager::UserProfile();
    GameMetrics::HordeMatchStarted(profile && profile->enableCasualMode);
    if (const Ref<GameManager> game = GameManager::Instance()) {
        game->EnableWeapons = true;
        game->EnableWeaponPowerup(false, false, 1.0f);
    }
}

void HordeSurvivalBase::OnRoundOver() {
    MonsterBase::KillAllMonsters(true, true);
    DespawnBoss();
    GameMode::OnRoundOver();
}

void HordeSurvivalBase::EndTheRound() {
    // Respawns are put on hold before the state changes, so nothing that reacts to the change
    // still finds the normal respawn mode.
    respawnMode = RespawnMode::Hold;
    SetServerState(ServerState::RoundOver);
}

bool HordeSurvivalBase::BotsRespawnCrouched() {
    return Random::Range(0.0f, 1.0f) < 0.5f;
}

// Waves.

bool HordeSurvivalBase::StartWave(int waveIdx) {
    // The wave that is already current is refused, so it can start again only after OnWaveEnd has
    // reset the index. A false result can also mean that the wave became current but has no usable
    // spawn point.
    if (!Network::IsMasterClient() || waveIdx == HData().waveIdx) return false;
    if (waveIdx < 0 || waveIdx >= int(waves.size())) return false;
    bStopCurrentWave = false;
    bWaitingOnStartActions = false;
    bWaitingOnEndActions = false;
    // The index has to be set before the Cache calls below, which read it from the record to find
    // the wave.
    HData().waveIdx = waveIdx;
    Wave& wave = waves[size_t(waveIdx)];
    wave.Reset();
    lastPrefabIdx = -1;

    if (!CacheActiveSpawnPoints(waveIdx)) {
        // It stays current with nothing to spawn, and ends once no monster is left.
        bStopCurrentWave = true;
        return false;
    }
    CacheWaveStartTime();
    CacheWaveModifier();
    if (wave.bossMetaState != EBossMetaState::None) {
        SendMessage(To::AllViaServer, int(Msg::BossMessage), int(wave.bossMetaState), waveIdx);
    }
    if (wave.delayBeforeStartSecs > 0.0f) {
        // The announcement goes out 0.2 seconds before the delay is over: a delay of 3 seconds
        // sends it after 2.8. A delay below 0.2 is clamped to zero instead of going negative.
        CallAfter(std::max(0.0f, wave.delayBeforeStartSecs - 0.2f), &HordeSurvivalBase::AnnounceWave);
    } else {
        AnnounceWave();
    }
    return true;
}

// The index is read when the call fires, not when it was scheduled. Only the view's owner sends,
// because receivers drop a WaveStart from anyone else.
void HordeSurvivalBase::AnnounceWave() {
    if (netView && netView->IsMine()) SendMessage(To::AllViaServer, int(Msg::WaveStart), HData().waveIdx);
}

bool HordeSurvivalBase::CacheActiveSpawnPoints(int waveIdx) {
    GameModeData& record = HData();
    if (record.waveIdx < 0 || waveIdx < 0 || waveIdx >= int(waves.size())) return false;
    auto lists = std::make_shared<SpawnLists>();
    // A set with no active spawn point is left out of the lists. A point counts as active at the
    // moment of this call, so one that is switched on later is not picked up for this wave.
    for (const std::shared_ptr<MonsterSet>& set : waves[size_t(waveIdx)].sets) {
        FastList<Ref<MonsterSpawn>> usable;
        for (const Ref<MonsterSpawn>& point : set->spawnPoints) {
            if (point && point->GetObject().IsActive()) usable.Add(point);
        }
        if (usable.Count() > 0) lists->emplace_back(set, std::move(usable));
    }
    // The list is stored even when it is empty, so that the points of the previous wave do not
    // linger in the record.
    record.activeSpawnPoints = lists;
    if (lists->empty()) {
        Log::Error("[HordeSurvivalBase] ERROR - No active spawn points! ({})", GetObject().Name());
        return false;
    }
    if (combatManager) combatManager->StartWave(waveIdx, lists);
    return true;
}

// Adds up the delays that are above zero: at time 100, with 3 seconds before the start, 2 for the
// mode and 1 after the start, spawning opens at 106. Every set gets that same time as its first
// spawn time.
void HordeSurvivalBase::CacheWaveStartTime() {
    Wave* wave = CurrentWave();
    if (!wave) return;
    float start = Time::Now();
    if (wave->delayBeforeStartSecs > 0.0f) start += wave->delayBeforeStartSecs;
    if (waveStartDelaySecs > 0.0f) start += waveStartDelaySecs;
    if (wave->delayAfterStartSecs > 0.0f) start += wave->delayAfterStartSecs;
    HData().waveStartTime = start;
    for (const std::shared_ptr<MonsterSet>& set : wave->sets) set->nextSpawnTime = start;
}

void HordeSurvivalBase::CacheWaveModifier() {
    const int number = HData().waveIdx + 1;
    for (const WaveModifier& modifier : waveModifiers) {
        // Modifiers count waves from 1, and an endWave below 1 leaves the range open. With
        // startWave 3 and endWave 0, a modifier applies from index 2 onward. The first match wins,
        // so the order of the list matters where ranges overlap.
        if (modifier.startWave <= number && (modifier.endWave >= number || modifier.endWave < 1)) {
            HData().currentWaveModifier = std::make_shared<WaveModifier>(modifier);
            return;
        }
    }
    // Without a match a default modifier is stored, which also replaces the one from the previous
    // wave.
    HData().currentWaveModifier = std::make_shared<WaveModifier>();
}

void HordeSurvivalBase::OnWaveStart(int waveIdx) {
    // The master did this work in StartWave before sending the message. Repeating it there would
    // push the start time back and start the wave in the combat manager twice.
    if (!Network::IsMasterClient()) {
        if (waveIdx < 0 || waveIdx >= int(waves.size())) {
            Log::Warning("[HordeSurvivalBase] ignoring the start of unknown wave {}", waveIdx);
            return;
        }
        HData().waveIdx = waveIdx;
        // As the master's start of a wave clears it: the end of this wave runs the end actions again.
        bWaitingOnEndActions = false;
        CacheWaveStartTime();
        CacheWaveModifier();
        CacheActiveSpawnPoints(waveIdx);
    }
    Log::Info("[HordeSurvivalBase] Wave {} of {} begins", WaveID(), NumWaves());
    if (const Wave* wave = CurrentWave()) MusicManager::PlayLayer(wave->musicLayer);
    // While this is set, ProcessWave spawns nothing until the start actions have finished running.
    bWaitingOnStartActions = waveStartActions != nullptr;
    if (waveStartActions) waveStartActions->RestartActions();
    evt_OnWaveStarted.Raise(WaveIndex());
}

// Ends the spawning, not the wave itself: OnFrame still waits for the remaining monsters before it
// calls EndWave.
void HordeSurvivalBase::StopCurrentWave() {
    if (Network::IsMasterClient()) bStopCurrentWave = true;
}

void HordeSurvivalBase::StartNextWave(int waveIdx) {
    if (!Network::IsMasterClient()) return;
    // With no current wave the index stays -1, and the loop's first step makes it 0, the first
    // wave.
    if (waveIdx == -1) waveIdx = HData().waveIdx;
    while (GetHordeMode() == this) {
        ++waveIdx;
        if (waveIdx >= int(waves.size())) {
            EndTheRound();
            return;
        }
        // A wave that cannot start is passed over. After index 2 of 5 waves, the loop tries 3,
        // then 4, and at 5 ends the round; since the index rises on every pass, the loop must
        // finish.
        if (StartWave(waveIdx)) return;
    }
}

// True means that a wave with this description was found; the result of StartWave is not passed
// on. If several waves share a description, the first is taken.
bool HordeSurvivalBase::StartWaveByDescription(const std::string& description) {
    if (!Network::IsMasterClient()) return false;
    for (size_t i = 0; i < waves.size(); ++i) {
        if (waves[i].description == description) {
            StartWave(int(i));
            return true;
        }
    }
    Log::Error("[HordeSurvivalBase] Unable to start wave with description '{}'", description);
    return false;
}

void HordeSurvivalBase::OnFrame() {
    GameMode::OnFrame();
    // bEndingWave covers the time between sending WaveEnd and handling it, when the index still
    // names the wave that is ending.
    if (!Network::IsMasterClient() || bEndingWave || !CurrentWave()) return;
    if (!IsWaveComplete()) {
        ProcessWave();
        // The wave can become complete through the spawns just made. Setting the stop flag makes
        // that final, so it no longer depends on the counts or the clock.
        if (IsWaveComplete()) StopCurrentWave();
    }
    if (IsWaveComplete() && IsStageClear()) EndWave();
}

bool HordeSurvivalBase::IsWaveComplete() {
    const Wave* wave = CurrentWave();
    // A stop request and the end of the round come before the boss check, so they complete the
    // wave even while a boss is present. Otherwise a boss keeps the wave open past its time limit
    // and its monster count.
    if (!wave || bStopCurrentWave || RoundOver()) return true;
    if (bossInstance) return false;
    if (wave->maxWaveTime > 0.0f && Time::Now() - HData().waveStartTime > wave->maxWaveTime) return true;
    const int most = GetMaxMonstersForWave();
    // This counts monsters spawned, not killed: sets of 10 and 5 complete the wave at the 15th
    // spawn. A total of zero means that the count never completes the wave, just as a maxWaveTime
    // of zero sets no time limit.
    return most > 0 && GetWaveMonsterCount() >= most;
}

bool HordeSurvivalBase::IsStageClear() {
    if (bWaitingOnEndActions && waveEndActions && waveEndActions->IsRunning()) return false;
    // The list belongs to MonsterBase and not to this wave, so a monster in it holds up the end
    // whichever set it came from.
    return MonsterBase::ActiveMonsters.Count() == 0;
}

void HordeSurvivalBase::ProcessWave() {
    if (!combatManager || Time::Now() < HData().waveStartTime) return;
    if (bWaitingOnStartActions) {
        if (waveStartActions && waveStartActions->IsRunning()) return;
        bWaitingOnStartActions = false;
    }
    Wave* wave = CurrentWave();
    if (!wave) return;
    for (const std::shared_ptr<MonsterSet>& set : wave->sets) {
        const float now = Time::Now();
        // Each set has its own timer and spawns at most one monster per frame.
        if (now <= set->nextSpawnTime || !combatManager->CheckSpawnMonster(set)) continue;
        const Ref<MonsterSpawn> point = combatManager->GetNextSpawnPoint(set);
        // This leaves the whole pass, so the sets after this one wait too. The timer has not
        // moved, and the set tries again on the next frame.
        if (!point) return;
        // A prefab named by the spawn point takes precedence over the set's own list.
        Ref<Object> prefab = point->GetMonsterPrefab();
        if (!prefab) prefab = NextPrefab(*set);
        if (prefab && SpawnMonster(prefab, set, point)) set->waveMonsterCount += 1;
        // The timer moves on even when the spawn failed, so a failure is retried after the usual
        // delay and not every frame. Only a success raises the count.
        set->nextSpawnTime = now + Random::Range(set->delayBetweenSpawnsSecs.x, set->delayBetweenSpawnsSecs.y);
    }
}

Ref<Object> HordeSurvivalBase::NextPrefab(MonsterSet& set) {
    const int count = int(set.monsterPrefabs.size());
    if (count == 0) return nullptr;
    if (count == 1) return set.monsterPrefabs.front();
    // Drawing again until the index differs avoids the same index twice in a row, and it can
    // finish because there are at least two to choose from. lastPrefabIdx is shared by all sets,
    // so a draw for one set also bars that index for the next.
    int index = Random::Range(0, count);
    while (index == lastPrefabIdx) index = Random::Range(0, count);
    lastPrefabIdx = index;
    return set.monsterPrefabs[size_t(index)];
}

Ref<MonsterBase> HordeSurvivalBase::SpawnMonster(Ref<Object> prefab, const std::shared_ptr<MonsterSet>& set,
                                                 Ref<MonsterSpawn> spawnPoint) {
    // A null result tells ProcessWave not to count this monster towards the wave's total.
    if (!spawnPoint) return nullptr;
    const Ref<MonsterBase> monster = Spawn<MonsterBase>(prefab, spawnPoint->Position(), spawnPoint->Rotation());
    if (!monster) return nullptr;
    monster->GetObject().SetActive(true);
    monster->OnDissolve(false);
    monster->SetCombatManager(combatManager, Pool(), set);
    spawnPoint->SpawnHere(monster, Network::IsOffline() ? MonsterBase::SpawnedFrom::ScenePoolInstance
                                                        : MonsterBase::SpawnedFrom::Network);

    const std::shared_ptr<WaveModifier> current =
        HData().currentWaveModifier ? HData().currentWaveModifier : std::make_shared<WaveModifier>();
    // This is a copy, since scaling the shared modifier would add the bonus again with each
    // monster.
    MonsterModifiers modifiers = current->monsterModifier;
    // The integer division raises the bonus in steps: with startWave 3 and a stride of 2, wave 4
    // gives 1 / 2 = 0, wave 5 gives 1 and wave 7 gives 2. A stride of zero turns the bonus off and
    // avoids dividing by zero.
    const int scale =
        current->additiveWaveStride != 0 ? (WaveID() - current->startWave) / current->additiveWaveStride : 0;
    if (scale > 0) modifiers.AddModifiers(current->additiveMonsterModifier, float(scale));
    monster->SetModifiers(modifiers);
    return monster;
}

Ref<ScenePool> HordeSurvivalBase::Pool() const {
    return scenePool ? scenePool : ScenePool::Instance();
}

Ref<Object> HordeSurvivalBase::SpawnObject(Ref<Object> prefab, Vec3 position, Quat rotation, const Value::List& data) {
    if (!prefab) return nullptr;
    if (Network::IsOffline()) {
        // A pooled copy comes out inactive and without a view id, as the network's creation wants it; here nothing
        // else gives it either, and a view without an id drops the calls that a soul or a boss sends itself.
        const Ref<ScenePool> pool = Pool();
        const Ref<Object> made = pool ? pool->InstantiateFromPool(prefab, position, rotation)
                                      : ScenePool::FallbackInstantiate(Network::NameOf(*prefab), position, rotation);
        if (!made) return nullptr;
        if (const Ref<NetView> view = made->GetComponent<NetView>(); view && view->ViewId() == 0) view->AllocateId();
        made->SetActive(true);
        return made;
    }
    // Only this path passes data on; a copy made offline does not receive it.
    return Network::Instantiate(Network::NameOf(*prefab), position, rotation, data);
}

void HordeSurvivalBase::Despawn(Ref<Object> object) {
    if (!object) return;
    // Mirrors SpawnObject: a networked object is destroyed through the network, and an offline one
    // goes back to the pool or, if there is no pool, is just switched off.
    if (!Network::IsOffline()) {
        Network::Destroy(object);
    } else if (const Ref<ScenePool> pool = Pool()) {
        pool->Release(object);
    } else {
        object->SetActive(false);
    }
}

void HordeSurvivalBase::EndWave() {
    if (bEndingWave) return;
    if (!RoundOver()) {
        // OnRegisterKill may have put respawns on hold when the lives ran out, so the normal mode
        // is restored before the dead avatars are brought back for the next wave.
        respawnMode = RespawnMode::Normal;
        for (const Ref<AvatarBase>& avatar : AvatarBase::allAvatars) {
            if (avatar && !avatar->IsAlive()) avatar->ForceRespawnPlayer(0.25f, false, false, SpawnGroup::Undefined);
        }
    }
    // Set until OnWaveEnd clears it; without it, OnFrame would send another WaveEnd on each frame
    // until the message is handled.
    bEndingWave = true;
    if (netView && netView->IsMine()) {
        // The last value is 1 only when the final wave ends while the round is still on, so a
        // round that was lost during the final wave does not count as a success.
        SendMessage(To::All, int(Msg::WaveEnd), HData().waveIdx, !RoundOver() && IsFinalWave() ? 1 : 0);
    }
}

void HordeSurvivalBase::OnWaveEnd(int /*waveIndex*/, bool finalWaveSuccessful) {
    if (!HData().bFinalWaveSuccessful && finalWaveSuccessful) HData().bFinalWaveSuccessful = true;
    MusicManager::PlayLayer(MusicLayer::BaseLayer);
    // CurrentWave must be asked before the index is reset below. The flag lets the end actions
    // start once per wave; starting the next wave clears it.
    if (CurrentWave() && waveEndActions && !bWaitingOnEndActions) {
        waveEndActions->RestartActions();
        bWaitingOnEndActions = true;
    }
    HData().waveIdx = -1;
    bEndingWave = false;
}

// Bosses.

void HordeSurvivalBase::OnBossMessage(int state, int waveIdx) {
    if (waveIdx < 0 || waveIdx >= int(waves.size())) return;
    // Every client takes over the index here, since the boss message is sent ahead of WaveStart.
    HData().waveIdx = waveIdx;
    if (!Network::IsMasterClient()) return;
    switch (EBossMetaState(state)) {
        case EBossMetaState::Intro: SpawnBoss(bossIntroSpawnPoint); break;
        case EBossMetaState::Phase1: SpawnBoss(bossPhase1SpawnPoint); break;
        case EBossMetaState::Phase2: SpawnBoss(bossPhase2SpawnPoint); break;
        case EBossMetaState::Phase3: SpawnBoss(bossPhase3SpawnPoint); break;
        default: break;
    }
}

void HordeSurvivalBase::SpawnBoss(Ref<Object> point) {
    if (bossInstance) {
        Log::Error(
            "[HordeSurvivalBase] Boss instance already exists while attempting to spawn a new boss; Destroying "
            "existing instance.");
        // Forgotten first: a boss that is replaced, not beaten, must not end the wave that sends for the next one.
        const Ref<Object> replaced = &bossInstance->GetObject();
        bossInstance = nullptr;
        Despawn(replaced);
    }
    if (!bossPrefab) return;
    // Nowhere to stand is no place at the world's origin: the wave goes on without its boss.
    if (!point) return Log::Warning("[HordeSurvivalBase] No spawn point for the boss of wave {}", WaveID());
    // The new boss is not stored here; OnBossSpawned makes it the mode's boss and subscribes to
    // its events.
    Spawn<Boss>(bossPrefab, point->Position(), point->Rotation());
}

void HordeSurvivalBase::OnBossSpawned(Ref<Boss> boss) {
    if (!boss) return;
    bossInstance = boss;
    // Both events lead to the same handler, so the mode lets go of its boss whether it dies or is
    // disabled without dying.
    boss->evt_OnCharacterDisabled.Subscribe(this, &HordeSurvivalBase::OnBossDespawned);
    boss->evt_OnCharacterDead.Subscribe(this, &HordeSurvivalBase::OnBossDespawned);
}

void HordeSurvivalBase::OnBossDespawned(Ref<Boss> boss) {
    if (boss) {
        boss->evt_OnCharacterDisabled.Unsubscribe(this, &HordeSurvivalBase::OnBossDespawned);
        boss->evt_OnCharacterDead.Unsubscribe(this, &HordeSurvivalBase::OnBossDespawned);
    }
    // A boss that dies and is then put away reports twice; only the boss of the mode ends its wave.
    if (!bossInstance || (boss && boss != bossInstance)) return;
    bossInstance = nullptr;
    const Wave* wave = CurrentWave();
    // The end of an intro boss does not end its wave. On the other clients only the reference is
    // cleared, because ending a wave is up to the master.
    if (!wave || wave->bossMetaState == EBossMetaState::Intro || !Network::IsMasterClient()) return;
    // Called directly, so the end of the wave does not wait for the stage to clear; the monsters
    // still alive are killed right after.
    EndWave();
    MonsterBase::KillAllMonsters(false, false);
}

void HordeSurvivalBase::DespawnBoss() {
    if (Network::IsMasterClient() && bossInstance) Despawn(&bossInstance->GetObject());
}

bool HordeSurvivalBase::OnEnableShooting(bool enable, Ref<AvatarBase> shooter) {
    // A boss that forbids shooting settles the answer for every shooter, and the base is not
    // asked.
    if (bossInstance && !bossInstance->AllowAvatarShooting()) return false;
    return GameMode::OnEnableShooting(enable, shooter);
}

// Lives and kills.

bool HordeSurvivalBase::AllowRespawn(bool isBot) {
    // This is more than a question: each true answer costs one shared life, so it must be called
    // once per respawn. Starting from 3 lives, three calls succeed and the fourth is refused. Bots
    // are always refused here and spend nothing.
    if (!GameMode::AllowRespawn(isBot) || isBot || HData().sharedLives < 1) return false;
    // The count is lowered before the message goes out, so a second request that arrives in the
    // meantime cannot spend the same life.
    HData().sharedLives -= 1;
    SendMessage(To::AllViaServer, int(Msg::SharedLives), HData().sharedLives);
    return true;
}

void HordeSurvivalBase::OnRegisterKill(Ref<Damageable> killer, Ref<Damageable> target, WeaponType killWeapon,
                                       float /*scoreMultiplier*/) {
    if (target.As<MonsterBase>()) {
        // The tally of monsters rises for every kill, even when the killer is not an avatar.
        GameVariablesManager::SetMonstersKilled(GameVariablesManager::MonstersKilled() + 1);
        const Ref<AvatarBase> killerAvatar = killer.As<AvatarBase>();
        if (killerAvatar) {
            if (killerAvatar == AvatarPlayer::GetLocalAvatar()) {
                if (const Ref<PlayerProfile> profile = GameManager::UserProfile()) {
                    profile->AddAchievementCount(Achievement::zqv_monsterhunter, 1);
                }
            }
            // Each client counts into the statistics of the avatars that it owns, which then travel.
            const auto stats = IsOwnedHere(killerAvatar) ? killerAvatar->GetProps<GameModeStats>() : nullptr;
            if (stats) {
                int xp = stats->XPForLevel() + 1;
                int score = stats->Score() + 100;
                // A normal kill gives 1 experience and 100 score; a headshot gives 3 and 200.
                if (killWeapon == WeaponType::MonsterHeadshot || killWeapon == WeaponType::RifleHeadshot) {
                    xp += 2;
                    score += 100;
                }
                stats->SetXPForLevel(xp);
                stats->SetScore(score);
            }
        }
    }
    // Applies once an avatar falls with no lives left: respawns are held, and the round ends if no
    // valid avatar is still alive. If one is, the others stay down until EndWave restores the
    // normal mode.
    if (target.As<AvatarBase>() && !RoundOver() && Network::IsMasterClient() && HData().sharedLives < 1) {
        respawnMode = RespawnMode::Hold;
        if (!AreValidAvatarsAlive()) EndTheRound();
    }
}

// Messages.

bool HordeSurvivalBase::SentByViewOwner(std::string_view what) const {
    const CallInfo call = Network::CurrentCall();
    if (call.wasOwner) return true;
    Log::Warning("[HordeSurvivalBase] {} from {}, who does not run the mode, was dropped", what,
                 call.sender ? call.sender->Nickname() : "nobody");
    return false;
}

bool HordeSurvivalBase::OnGameModeMessage(int msg, int parm0, int parm1, int parm2) {
    if (GameMode::OnGameModeMessage(msg, parm0, parm1, parm2)) return true;
    switch (Msg(msg)) {
        case Msg::BossMessage:
            // A message from the wrong sender is dropped but still returns true, since its number
            // is known and it should not be logged as unhandled.
            if (SentByMaster("BossMessage")) OnBossMessage(parm0, parm1);
            return true;
        case Msg::WaveStart:
            if (SentByViewOwner("WaveStart")) OnWaveStart(parm0);
            return true;
        case Msg::WaveEnd:
            if (SentByViewOwner("WaveEnd")) OnWaveEnd(parm0, parm1 == 1);
            return true;
        case Msg::SharedLives:
            if (SentByMaster("SharedLives") && parm0 >= 0) HData().sharedLives = parm0;
            return true;
        default: Log::Error("[HordeSurvivalBase] ERROR - unhandled game mode message = {}", msg); return false;
    }
}

void HordeSurvivalBase::OnGameModeData(std::shared_ptr<GameMode::GameModeData> serverData) {
    const auto received = std::dynamic_pointer_cast<GameModeData>(serverData);
    if (!received) {
        Log::Warning("[HordeSurvivalBase] ignoring a mode record that is not a wave mode's");
        return;
    }
    // Completes the check that NetworkDeserialize leaves open. It has to come before the base
    // takes the record over, so that an index beyond this client's waves never becomes current.
    if (received->waveIdx >= int(waves.size())) received->waveIdx = -1;
    GameMode::OnGameModeData(serverData);
    if (HData().waveIdx < 0) return;
    // The modifier and the spawn points are not part of the serialized record, so they are worked
    // out again from the index.
    CacheWaveModifier();
    CacheActiveSpawnPoints(HData().waveIdx);
}

// Bots.

void HordeSurvivalBase::ValidateTeams() {
    if (!Network::IsMasterClient() || !Network::InRoom()) return;
    FastList<Ref<AvatarBase>>& ready = Data().readyPlayers;
    ready.RemoveNulls();
    if (!allowBots) return;
    // Above zero, this many bots are spawned; below zero, that many are removed. A cap of 4 with 2
    // ready and 1 pending gives 1, while 3 ready and 2 pending gives -1.
    const int missing = maxTotalAvatars - ready.Count() - PendingBots();
    if (missing >= 1 && !botPrefabs.empty()) {
        int index = Random::Range(0, int(botPrefabs.size()));
        lastUsedBotIdx = index;
        for (int i = 0; i < missing; ++i) {
            index = GameUtils::GetSequentialPrefab(botPrefabs, index);
            const Ref<AvatarBase> bot = SpawnBot(botPrefabs[size_t(index)], Team::Undefined);
            // The cast also covers a failed spawn, which has no bot to set up.
            if (const Ref<AvatarBot> asBot = bot.As<AvatarBot>()) asBot->SetHordeCoopMode();
            lastUsedBotIdx = index;
        }
    } else if (missing < 0) {
        botsToRemove.Clear();
        for (const Ref<AvatarBase>& avatar : ready) {
            if (botsToRemove.Count() >= -missing) break;
            if (avatar && avatar->IsBot()) botsToRemove.Add(avatar);
        }
        // A player who readies while the round's bots are still on their way takes the place of one of those, the
        // newest, or the bots would make the room one too many once they arrive.
        const FastList<Ref<AvatarBase>>& coming = BotsOnTheirWay();
        for (int i = coming.Count() - 1; i >= 0 && botsToRemove.Count() < -missing; --i) {
            // AddUnique keeps a bot that was already collected from the ready list from being
            // counted twice.
            if (coming[i]) botsToRemove.AddUnique(coming[i]);
        }
        // As the removal may change botsToRemove, the loop runs over a copy.
        const FastList<Ref<AvatarBase>> leaving = botsToRemove;
        for (const Ref<AvatarBase>& bot : leaving) DespawnBot(bot);
    }
}

}  // namespace qh
