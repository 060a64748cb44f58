#pragma once

#include <string>

#include "engine/base/unbuilt.h"
#include "game/match/game_mode.h"

namespace qh {

enum class EBossMetaState { None = -1, Intro, Phase1, Phase2, Phase3 };

class Boss;
class MonsterSpawn;

class HordeSurvivalBase : public GameMode {
public:
    struct GameModeData : GameMode::GameModeData {};

    /// One group of a wave's monsters, shared by the mode, the director and each monster of the group.
    struct MonsterSet {
        MonsterSet() = default;
        MonsterSet(int maxMonsters, int maxActive, Vec2 delay, std::vector<Ref<Object>> prefabs,
                   std::vector<Ref<MonsterSpawn>> spawns)
            : maxMonstersPerWave(maxMonsters),
              maxActiveMonsters(maxActive),
              delayBetweenSpawnsSecs(delay),
              monsterPrefabs(std::move(prefabs)),
              spawnPoints(std::move(spawns)) {}

        int maxMonstersPerWave = 10;
        int maxActiveMonsters = 6;
        Vec2 delayBetweenSpawnsSecs{0.5f, 1.0f};  ///< drawn in [x, y] after each attempt
        std::vector<Ref<Object>> monsterPrefabs;  ///< drawn when the spawn point names none
        std::vector<Ref<MonsterSpawn>> spawnPoints;
        float nextSpawnTime = 0.0f;
        int waveMonsterCount = 0;
        int lastSpawnIdx = -1;
    };

    /// The active mode when it is a wave mode.
    static Ref<HordeSurvivalBase> GetHordeMode() { return GameMode::Get<HordeSurvivalBase>(); }

    /// The wave's index plus 1; 0 without a wave mode.
    static int WaveID() {
        if (GetHordeMode()) Unbuilt();
        return 0;
    }
    static bool FinalWaveComplete() {
        if (GetHordeMode()) Unbuilt();
        return false;
    }
    /// The lives that the team has left; 0 without a wave mode.
    static int SharedLives() {
        if (GetHordeMode()) Unbuilt();
        return 0;
    }

    /// On the master: starts the wave of that description, and tells whether one was started.
    bool StartWaveByDescription(const std::string& /*description*/) {
        Unbuilt();
        return false;
    }
    /// On the master: the wave of that index, or with -1 the one after the current; past the last the round ends.
    void StartNextWave(int /*waveIdx*/) { Unbuilt(); }
    /// On the master: flags the running wave to stop.
    void StopCurrentWave() { Unbuilt(); }
    /// On the master: takes a copy that the mode's scene pool gave out back into it, for every client.
    void ReleaseScenePoolInstance(Ref<Object> /*instance*/) { Unbuilt(); }

    /// Raised with the wave's index when a wave starts.
    static inline Event<int> OnWaveStartedEvent;
    /// A boss that says it is the wave's boss has appeared.
    void OnBossSpawned(Ref<Boss> /*boss*/) { Unbuilt(); }

    /// The current wave's boss phase; `None` without a wave.
    EBossMetaState BossMetaState() const {
        Unbuilt();
        return EBossMetaState::None;
    }
};

}  // namespace qh
