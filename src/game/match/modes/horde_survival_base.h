#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/event.h"
#include "game/ai/monsters/monster_modifiers.h"
#include "game/core/lists/fast_list.h"
#include "game/match/game_mode.h"
#include "game/presentation/audio/music_manager.h"

namespace qh {

enum class EBossMetaState { None = -1, Intro, Phase1, Phase2, Phase3 };

class Boss;
class MonsterBase;
class MonsterSpawn;
class CombatManager;
class ScenePool;

/// The co-operative wave modes: the master runs waves of monsters (and now and then a boss) against the players, who
/// share a pool of lives; every client follows the waves through the mode's messages.
class HordeSurvivalBase : public GameMode {
public:
    /// The wave codes on the mode's message channel; the values travel.
    enum class HordeSurvivalBaseModeMsg { BossMessage = 700, WaveStart = 701, WaveEnd = 702, SharedLives = 703 };

    /// One group of a wave's monsters, shared by the mode, the director and each monster of the group.
    struct MonsterSet {
        static void Describe(Type<MonsterSet>& type);

        MonsterSet() = default;
        MonsterSet(int maxMonsters, int maxActive, Vec2 delay, std::vector<Ref<Object>> prefabs,
                   std::vector<Ref<MonsterSpawn>> spawns)
            : maxMonstersPerWave(maxMonsters),
              maxActiveMonsters(maxActive),
              delayBetweenSpawnsSecs(delay),
              monsterPrefabs(std::move(prefabs)),
              spawnPoints(std::move(spawns)) {}

        void Reset() {
            nextSpawnTime = 0.0f;
            waveMonsterCount = 0;
            lastSpawnIdx = -1;
        }

        int maxMonstersPerWave = 10;
        int maxActiveMonsters = 6;
        Vec2 delayBetweenSpawnsSecs{0.5f, 1.0f};  ///< drawn in [x, y] after each attempt
        std::vector<Ref<Object>> monsterPrefabs;  ///< drawn when the spawn point names none
        std::vector<Ref<MonsterSpawn>> spawnPoints;
        float nextSpawnTime = 0.0f;  ///< local seconds
        int waveMonsterCount = 0;
        int lastSpawnIdx = -1;
    };

    /// For each set of a wave, its usable places; the director takes it as it is.
    using SpawnLists = std::vector<std::pair<std::shared_ptr<MonsterSet>, FastList<Ref<MonsterSpawn>>>>;

    struct Wave {
        static void Describe(Type<Wave>& type);

        /// The sets' counters back to the start of a wave.
        void Reset();

        std::string name;
        std::string description;    ///< what a level asks for it by
        float maxWaveTime = 60.0f;  ///< seconds of spawning from the start time; 0 or less: no limit
        float delayBeforeStartSecs = 0.0f;
        float delayAfterStartSecs = 0.0f;
        MusicLayer musicLayer = MusicLayer::BaseLayer;
        std::vector<MonsterSet> monsterSetup;  ///< as authored; `sets` holds the copies that run
        EBossMetaState bossMetaState = EBossMetaState::None;

        /// One shared copy of each authored set, made when the mode is created; the director and the monsters hold
        /// on to these.
        std::vector<std::shared_ptr<MonsterSet>> sets;
    };

    /// The difficulty of a range of waves.
    struct WaveModifier {
        static void Describe(Type<WaveModifier>& type);

        int startWave = 1;  ///< wave numbers count from 1
        int endWave = 0;    ///< below 1: no end
        MonsterModifiers monsterModifier;
        int additiveWaveStride = 5;
        MonsterModifiers additiveMonsterModifier;  ///< added once per completed stride
    };

    /// The mode's record: the base's, then the wave, the wave's start time and the lives.
    struct GameModeData : GameMode::GameModeData {
        void Reset() override;
        int16_t GetNetworkBytes() override;
        void NetworkSerialize(NetworkWriter& out) override;
        void NetworkDeserialize(NetworkReader& in) override;

        int waveIdx = -1;            ///< -1 between waves
        float waveStartTime = 0.0f;  ///< local seconds from which the wave may spawn
        bool bFinalWaveSuccessful = false;
        int sharedLives = 3;
        /// Not sent.
        std::shared_ptr<WaveModifier> currentWaveModifier;
        /// Not sent: the usable places of each set of the current wave.
        std::shared_ptr<SpawnLists> activeSpawnPoints;
    };

    static void Describe(Type<HordeSurvivalBase>& type);

    /// The active mode when it is a wave mode.
    static Ref<HordeSurvivalBase> GetHordeMode() { return GameMode::Get<HordeSurvivalBase>(); }

    /// The current wave's index, -1 between waves and without a wave mode.
    static int WaveIndex();
    /// The wave's index plus 1; 0 without a wave mode.
    static int WaveID();
    static int NumWaves();
    static bool FinalWaveComplete();
    /// The lives that the team has left; 0 without a wave mode.
    static int SharedLives();
    /// A copy from the active mode's pool or, online, a networked object; none without a wave mode.
    template <class T>
    static Ref<T> CreateScenePoolInstance(Ref<Object> prefab, Vec3 position, Quat rotation) {
        const Ref<HordeSurvivalBase> mode = GetHordeMode();
        return mode ? mode->Spawn<T>(prefab, position, rotation) : nullptr;
    }

    static inline Event<int> evt_OnWaveStarted;

    /// On the master: starts the wave of that description, and tells whether one was started.
    bool StartWaveByDescription(const std::string& description);
    /// On the master: the first wave after that index (after the current with -1) that starts; past the last the
    /// round ends.
    void StartNextWave(int waveIdx);
    /// On the master: flags the running wave to stop.
    void StopCurrentWave();
    /// Takes a copy that the mode gave out back, as `Despawn` does.
    void ReleaseScenePoolInstance(Ref<Object> instance) { Despawn(instance); }

    /// None between waves.
    Wave* CurrentWave();
    /// The current wave's boss phase; `None` without a wave.
    EBossMetaState BossMetaState();

    /// On the master; false when the wave is already current or has nowhere to spawn.
    bool StartWave(int waveIdx);
    Ref<MonsterBase> SpawnMonster(Ref<Object> prefab, const std::shared_ptr<MonsterSet>& set,
                                  Ref<MonsterSpawn> spawnPoint);
    template <class T>
    Ref<T> Spawn(Ref<Object> prefab, Vec3 position, Quat rotation, const Value::List& data = {}) {
        const Ref<Object> made = SpawnObject(prefab, position, rotation, data);
        return made ? made->GetComponent<T>() : nullptr;
    }
    void Despawn(Ref<Object> object);
    /// The boss calls it as it is enabled.
    void OnBossSpawned(Ref<Boss> boss);
    int GetWaveMonsterCount();
    int GetMaxActiveMonstersForWave();

    void ResetGameMode() override;
    void DeactivateGameMode() override;
    std::shared_ptr<GameMode::GameModeData> AllocateGameModeData() override;
    void EndTheRound() override;
    bool AllowRespawn(bool isBot) override;
    bool OnEnableShooting(bool enable, Ref<AvatarBase> shooter) override;
    bool OnGameModeMessage(int msg, int parm0, int parm1, int parm2) override;
    void ValidateTeams() override;
    void CheckTeamBalance() override {}
    void OnRoundStart() override;
    void OnRoundOver() override;
    void OnGameModeData(std::shared_ptr<GameMode::GameModeData> serverData) override;
    bool BotsRespawnCrouched() override;
    void OnRegisterKill(Ref<Damageable> killer, Ref<Damageable> target, WeaponType killWeapon,
                        float scoreMultiplier) override;

    virtual void OnWaveEnd(int waveIndex, bool finalWaveSuccessful);
    virtual bool IsFinalWave() { return WaveIndex() >= NumWaves() - 1; }
    virtual int GetMaxMonstersForWave();

    Ref<ScenePool> scenePool;  ///< none: the scene's
    Ref<ActionFlow> waveStartActions;
    Ref<ActionFlow> waveEndActions;
    float waveStartDelaySecs = 4.0f;
    Ref<CombatManager> combatManager;  ///< none: the one beside the mode
    std::vector<Wave> waves = std::vector<Wave>(1);
    std::vector<WaveModifier> waveModifiers = std::vector<WaveModifier>(1);
    Ref<Object> bossPrefab;
    Ref<Object> bossIntroSpawnPoint;
    Ref<Object> bossPhase1SpawnPoint;
    Ref<Object> bossPhase2SpawnPoint;
    Ref<Object> bossPhase3SpawnPoint;

protected:
    void OnCreate() override;
    void OnFrame() override;

    /// The record as it stands; it is replaced whole when the master's arrives.
    GameModeData& HData() { return *GetGameModeData<GameModeData>(); }
    void EndWave();

    Ref<Boss> bossInstance;
    bool bStopCurrentWave = false;
    int lastPrefabIdx = -1;
    bool bWaitingOnStartActions = false;
    bool bWaitingOnEndActions = false;
    bool bEndingWave = true;  ///< until the first reset

private:
    /// Makes the shared copies of the authored sets of any wave that lacks them.
    void PrepareSets();
    Ref<Object> SpawnObject(Ref<Object> prefab, Vec3 position, Quat rotation, const Value::List& data);
    Ref<ScenePool> Pool() const;
    bool CacheActiveSpawnPoints(int waveIdx);
    void CacheWaveStartTime();
    void CacheWaveModifier();
    void AnnounceWave();
    void OnWaveStart(int waveIdx);
    bool IsWaveComplete();
    bool IsStageClear();
    void ProcessWave();
    Ref<Object> NextPrefab(MonsterSet& set);
    void OnBossMessage(int state, int waveIdx);
    void SpawnBoss(Ref<Object> point);
    void OnBossDespawned(Ref<Boss> boss);
    void DespawnBoss();
    /// Whether the message that is running came from the owner of the mode's view, as the server saw it.
    bool SentByViewOwner(std::string_view what) const;
};

}  // namespace qh
