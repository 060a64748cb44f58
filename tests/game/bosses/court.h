#pragma once

#include "engine/net/network.h"
#include "engine/physics/collider.h"
#include "engine/scene/loading/scenes.h"
#include "engine/scene/loading/templates.h"
#include "game/ai/monsters/monster_spawn.h"
#include "game/avatar/avatar_base.h"
#include "game/bosses/judge/judge_boss_behavior.h"
#include "game/flow/action_flow.h"
#include "game/match/modes/horde.h"
#include "support/room.h"

namespace qh {

/// The Horde with its record and the end of its waves in view.
struct Court : Horde {
    using HordeSurvivalBase::HData;
    void OnWaveEnd(int waveIndex, bool finalWaveSuccessful) override {
        ++wavesEnded;
        Horde::OnWaveEnd(waveIndex, finalWaveSuccessful);
    }
    int wavesEnded = 0;
};

inline Ref<Court> CourtMode() {
    return GameMode::Get<Court>();
}

/// The Judge that is out, on this client.
inline Ref<JudgeBossBehavior> Judge() {
    for (const Ref<JudgeBossBehavior>& judge : Scenes::FindAll<JudgeBossBehavior>()) {
        if (const Ref<Boss> boss = judge->GetComponent<Boss>(); boss && boss->IsActive()) return judge;
    }
    return nullptr;
}

inline Ref<Boss> JudgeBoss() {
    const Ref<JudgeBossBehavior> judge = Judge();
    return judge ? judge->GetComponent<Boss>() : nullptr;
}

inline float JudgeHealth() {
    const Ref<Boss> boss = JudgeBoss();
    return boss ? boss->health : -1.0f;
}

inline Ref<AvatarBase> PlayerOf(int client) {
    return AvatarBase::FindAvatar(Network::Client().FindPlayer(client + 1));
}

inline Vec3 DockPosition() {
    return Scenes::FindObject("Judge/Stage/Dock")->Position();
}

/// A shot from no player, on every client as a bullet would land: the master counts it.
inline void Shoot(float damage, Ref<Collider> collider = nullptr) {
    const Ref<Boss> boss = JudgeBoss();
    if (!boss) return;
    DamageParams dmg(nullptr, WeaponType::Punisher, damage, kZero, boss->Position());
    dmg.hitCollider = collider;
    boss->OnDamaged(dmg);
}

/// Two players (or as many as the room holds) on the courthouse square, where the level's own Horde gives way to one
/// whose waves are the Judge's phases alone, with no other dead.
class TheCourt : public testing::Test {
protected:
    explicit TheCourt(int clients = 2) : room(clients), clients(clients) {}

    /// Waves of the phases given, each of which lasts until its Judge has gone, or for `secs` when that is above 0.
    void Open(std::vector<EBossMetaState> phases, float secs = 0.0f) {
        Types::Register<Court>();
        for (int client = 0; client < clients; ++client) {
            room.On(client, [](Stage& stage) { stage.Load("Courthouse_Horde"); });
            room.Join(client);
        }
        ASSERT_TRUE(room.Until([this] { return AvatarBase::allAvatars.Count() == clients; }, 15.0f));
        room.Run(1.0f);
        room.Each([phases, secs] {
            Object& director = *Scenes::FindObject("Director");
            const Ref<Horde> level = director.GetComponent<Horde>();
            const Ref<Object> prefab = level->bossPrefab;
            const Ref<Object> bench = level->bossPhase1SpawnPoint;
            director.SetActive(false);
            for (const Ref<ActionFlow>& flow : director.GetComponents<ActionFlow>()) flow->StopActions();
            DestroyImmediate(level);
            Court& mode = director.AddComponent<Court>();
            mode.bossPrefab = prefab;
            mode.bossIntroSpawnPoint = mode.bossPhase1SpawnPoint = mode.bossPhase2SpawnPoint =
                mode.bossPhase3SpawnPoint = bench;
            const Ref<MonsterSpawn> terrace =
                Scenes::FindObject("MonsterSpawns/TerraceWest")->GetComponent<MonsterSpawn>();
            const HordeSurvivalBase::MonsterSet none(0, 0, Vec2(5.0f), {Templates::Find("Monsters/Ghoul")}, {terrace});
            mode.waves.assign(phases.size(), {});
            for (size_t i = 0; i < phases.size(); ++i) {
                mode.waves[i].maxWaveTime = secs;
                mode.waves[i].monsterSetup = {none};
                mode.waves[i].bossMetaState = phases[i];
            }
            mode.waveStartDelaySecs = 1.0f;
            director.SetActive(true);
            mode.ActivateGameMode();
            for (const Ref<AvatarBase>& avatar : AvatarBase::allAvatars) {
                mode.SetAvatarReady(avatar->ViewID(), true, Team::Undefined, true);
            }
        });
        room.Run(1.0f);
        room.On(0, [] { CourtMode()->SetServerState(GameMode::ServerState::RoundStarted); });
        ASSERT_TRUE(room.Until([] { return Judge() != nullptr; }, 10.0f)) << "the Judge came out on both clients";
        ASSERT_TRUE(room.Until([this] {
            for (int client = 0; client < clients; ++client) {
                if (!PlayerOf(client) || !PlayerOf(client)->IsAlive()) return false;
            }
            return true;
        }));
    }

    /// Players that no firing squad can finish, so that every judgment runs its full time.
    void Harden() {
        room.Each([] {
            for (const Ref<AvatarBase>& avatar : AvatarBase::allAvatars) avatar->defaultHealth = avatar->health = 1e6f;
        });
    }

    /// Steps until the master's Judge is in that state of his own.
    bool UntilState(JudgeBossBehavior::EState state, float limitSecs) {
        return room.Until(0, [&] { return Judge() && Judge()->State() == state; }, limitSecs);
    }

    /// Steps through judgments until the player of that client stands judged on the stage; false if he never does.
    bool UntilJudgedOnStage(int client) {
        const int judged = room.On(client, [client] { return PlayerOf(client)->ViewID(); });
        for (int i = 0; i < 10; ++i) {
            if (!UntilState(JudgeBossBehavior::EState::JudgmentLoop, 60.0f)) return false;
            if (room.On(0, [&] { return Judge()->JudgedPlayer()->ViewID() == judged; })) {
                return room.Until(client,
                                  [client] { return Distance(PlayerOf(client)->Position(), DockPosition()) < 0.5f; });
            }
            if (!room.Until(0, [] { return Judge()->JudgedPlayer() == nullptr; }, 25.0f)) return false;
        }
        return false;
    }

    /// Steps until the Judge can be hurt, on every client.
    bool UntilOpen(float limitSecs) {
        return room.Until([] { return Judge() && !Judge()->Invulnerable() && Judge()->IsVisible(); }, limitSecs);
    }

    Room room;
    int clients;
};

}  // namespace qh
