/*
 * Runs the wave mode on one offline client, through waves, bosses, respawns and the record a late
 * joiner gets. The fixture builds a small yard, activates the mode and makes two players without
 * bodies ready; a test then starts the round with SetServerState or calls StartWave itself. Tests
 * edit the mode's wave entries in place, so an entry has to be set up before the step that reads
 * it. Waves start after a delay and bosses arrive by message, so many checks follow a step or a
 * timed wait. Monster and wave state is read through static members as well as through the mode.
 */
#include "game/match/modes/horde.h"

#include "engine/net/network.h"
#include "engine/render/assets/material.h"
#include "engine/render/components/skinned_mesh_renderer.h"
#include "engine/scene/loading/scenes.h"
#include "engine/scene/loading/templates.h"
#include "game/ai/monsters/combat_manager.h"
#include "game/ai/monsters/monster_rig.h"
#include "game/ai/monsters/monster_spawn.h"
#include "game/avatar/avatar_base.h"
#include "game/bosses/boss.h"
#include "game/bosses/boss_rig.h"
#include "game/core/entity_manager.h"
#include "game/core/pools/scene_pool.h"
#include "support/stage.h"

namespace qh {
namespace {

using State = GameMode::ServerState;

/// A player who stands at a spawn point, alive or dead, without a body.
struct Bystander : AvatarBase {
    // Must be called before the player is made ready, so that the mode finds it standing at a
    // point.
    void StandAt(Ref<SpawnPoint> point) { spawnPoint = point; }
};

/// Horde with its insides in view.
struct OpenHorde : Horde {
    using HordeSurvivalBase::bossInstance;
    using HordeSurvivalBase::GameModeData;
    using HordeSurvivalBase::HData;
    using HordeSurvivalBase::respawnMode;
    // The end is noted before Horde's own handling, so the list stays in order even if that
    // handling leads on to another wave.
    void OnWaveEnd(int waveIndex, bool finalWaveSuccessful) override {
        ended.push_back({waveIndex, finalWaveSuccessful});
        Horde::OnWaveEnd(waveIndex, finalWaveSuccessful);
    }
    // Wave index and whether the final wave was won. A full round gives {0, false} and then {1,
    // true}.
    std::vector<std::pair<int, bool>> ended;
};

/// A yard with two player points and three monster places; the first wave has two sets of ten, the second one set
/// at the far place, which a test may switch off. Its pool keeps bosses, as a level's does.
constexpr std::string_view kYard = R"({"name": "Yard", "NavSurface": {"size": [30, 4, 30]}, "children": [
    {"name": "Ground", "position": [0, -0.5, 0], "layer": "Ground", "BoxCollider": {"size": [28, 1, 28]}},
    {"name": "West", "position": [-5, 0, 0], "SpawnPoint": {}},
    {"name": "East", "position": [5, 0, 0], "SpawnPoint": {}},
    {"name": "Near", "position": [0, 0, 4], "MonsterSpawn": {}},
    {"name": "Side", "position": [4, 0, 5], "MonsterSpawn": {}},
    {"name": "Far", "position": [0, 0, 9], "MonsterSpawn": {}},
    {"name": "Spawns", "NetView": {}, "SpawnManager": {}},
    {"name": "Pool", "ScenePool": {"objectCaches": [{"template": "@Brute", "cacheSize": 2}]}},
    {"name": "Director", "NetView": {}, "CombatManager": {"MinSpawnRadius": 0, "MaxSpawnRadius": 0,
        "attackPositions": [[1, 0, 0], [-1, 0, 0], [0, 0, 1], [0, 0, -1], [1, 0, 1], [-1, 0, 1]]},
     "OpenHorde": {"delayBeforeStartSecs": 1, "waveStartDelaySecs": 1, "scenePool": "../Pool", "waves": [
        {"name": "Two sets", "maxWaveTime": 0, "monsterSetup": [
            {"maxMonstersPerWave": 10, "maxActiveMonsters": 20, "delayBetweenSpawnsSecs": [0, 0],
             "monsterPrefabs": ["@Zombie"], "spawnPoints": ["../Near", "../Side"]},
            {"maxMonstersPerWave": 10, "maxActiveMonsters": 20, "delayBetweenSpawnsSecs": [5, 5],
             "monsterPrefabs": ["@Zombie"], "spawnPoints": ["../Far"]}]},
        {"name": "Far only", "description": "far", "maxWaveTime": 30, "monsterSetup": [
            {"maxMonstersPerWave": 2, "maxActiveMonsters": 2, "delayBetweenSpawnsSecs": [0, 0],
             "monsterPrefabs": ["@Zombie"], "spawnPoints": ["../Far"]}]}],
      "waveModifiers": [{"startWave": 2, "monsterModifier": {"healthModifier": 2},
                         "additiveWaveStride": 1, "additiveMonsterModifier": {"healthModifier": 0.5}}]}}]})";

/// One client offline with the wave mode on the director, and two players ready on their points.
class AHorde : public testing::Test {
protected:
    // The yard names the types and the templates "@Zombie" and "@Brute", so these are registered
    // before it is added. The room is joined before that too, so the yard's network views come up
    // inside a room.
    AHorde() {
        Types::Register<OpenHorde, Bystander>();
        RegisterBossRig();
        NetworkTypes::RegisterNetworkType<HordeSurvivalBase::GameModeData>(66, "HordeSurvivalBase.GameModeData");
        stage.DefineTemplate("Zombie", MonsterJson());
        stage.DefineTemplate("Brute", BruteJson("", R"("Warden": {},)"));
        Network::Client().SetOffline(true);
        Network::Client().JoinOrCreateRoom("yard", {});
        EXPECT_TRUE(stage.RunUntil(Network::InRoom));
        // Modifiers count waves from 1 and the mode's index counts from 0, so "startWave": 2 is
        // index 1. There the health modifier is 2 with no stride of 0.5 added yet.
        stage.Add(kYard);
        stage.Step(2);
        mode = Scenes::FindObject("Yard/Director")->GetComponent<OpenHorde>();
        mode->ActivateGameMode();
        stage.Run(0.6f);
        for (const std::string_view at : {"West", "East"}) Player(at);
    }
    void Player(std::string_view at) {
        Object& object = Object::Create(std::string(at) + "Player");
        const Ref<SpawnPoint> point = Scenes::FindObject("Yard/" + std::string(at))->GetComponent<SpawnPoint>();
        object.SetPosition(point->Position());
        Bystander& player = object.AddComponent<Bystander>();
        player.StandAt(point);
        mode->AddReadyPlayer(&player);
        // Raised after the player is on the ready list, so that listeners who look at the list
        // find it there.
        GameMode::OnReadyPlayersChanged.Raise(mode);
    }
    /// Every live monster goes back to the pool, as a kill would send it.
    void ClearMonsters() {
        // A copy, because releasing a monster takes it out of ActiveMonsters while the loop is
        // still running.
        const FastList<Ref<MonsterBase>> live = MonsterBase::ActiveMonsters;
        for (const Ref<MonsterBase>& monster : live) mode->ReleaseScenePoolInstance(&monster->GetObject());
    }
    // How many monsters the given set of the first wave has spawned so far. The count can still be
    // read after the next wave has begun.
    int Spawned(int set) { return mode->waves[0].sets[size_t(set)]->waveMonsterCount; }

    Stage stage;
    Ref<OpenHorde> mode;
};

TEST_F(AHorde, SpawnsUpToTheWaveTotalAcrossItsSetsThenEndsOnceClearAndStartsTheNext) {
    mode->SetServerState(State::RoundStarted);
    stage.Step();
    EXPECT_EQ(HordeSurvivalBase::WaveIndex(), 0) << "the first wave starts with the round";
    EXPECT_EQ(HordeSurvivalBase::WaveID(), 1);
    // The start delay is 1 s, so half a second falls inside it.
    stage.Run(0.5f);
    EXPECT_EQ(MonsterBase::ActiveMonsters.Count(), 0) << "nothing before the start time";

    // The yard is cleared as it fills; the second set waits 5 s between its monsters, so the first spawns most.
    for (int round = 0; round < 40 && mode->ended.empty(); ++round) {
        // At most 40 rounds of 0.3 s, or 12 s. With 5 s between its monsters the far set can bring
        // only a few in that time, and the near set has to make up the rest of the 20.
        stage.Run(0.3f);
        ClearMonsters();
    }
    EXPECT_EQ(Spawned(0) + Spawned(1), 20) << "the wave's total stops it";
    EXPECT_GT(Spawned(0), 10) << "not a set's own share";
    EXPECT_GE(Spawned(1), 1);
    ASSERT_EQ(mode->ended.size(), 1u);
    EXPECT_EQ(mode->ended[0], std::make_pair(0, false));
    EXPECT_EQ(HordeSurvivalBase::WaveIndex(), 1) << "Horde goes straight on";
    EXPECT_EQ(mode->HData().currentWaveModifier->monsterModifier.healthModifier, 2.0f);

    // Long enough for the second wave's own 1 s start delay to pass and its first monster to
    // appear.
    stage.Run(3.0f);
    ASSERT_GE(MonsterBase::ActiveMonsters.Count(), 1);
    EXPECT_FLOAT_EQ(MonsterBase::ActiveMonsters[0]->Modifiers().healthModifier, 2.0f)
        << "wave 2 is the modifier's first, so no stride has passed";
    // The second wave has two monsters in all, so a few clearings finish it. The limit of 20
    // rounds, 6 s, only keeps a failure from hanging.
    for (int round = 0; round < 20 && mode->ended.size() < 2; ++round) {
        ClearMonsters();
        stage.Run(0.3f);
    }
    ASSERT_EQ(mode->ended.size(), 2u);
    EXPECT_EQ(mode->ended[1], std::make_pair(1, true)) << "the last wave ends with the round running";
    EXPECT_TRUE(GameMode::RoundOver()) << "no wave is left";
    EXPECT_TRUE(HordeSurvivalBase::FinalWaveComplete());
}

TEST_F(AHorde, AWaveWithNowhereToSpawnIsSkippedOrEndsUnannounced) {
    // The second wave's one spawn place is switched off, while the first wave keeps both of its
    // own for now.
    Scenes::FindObject("Yard/Far")->SetActive(false);
    int announced = 0;
    HordeSurvivalBase::evt_OnWaveStarted.Subscribe(&stage, [&announced](int) { ++announced; });
    mode->SetServerState(State::RoundStarted);
    stage.Run(2.5f);
    EXPECT_EQ(announced, 1) << HordeSurvivalBase::WaveIndex();
    // With the first wave's places gone as well, neither wave can spawn. The call to StartNextWave
    // below depends on this, since it looks from index -1 and would otherwise find the first wave.
    mode->waves[0].sets[0]->spawnPoints.clear();
    mode->waves[0].sets[1]->spawnPoints.clear();

    EXPECT_FALSE(mode->StartWave(0)) << "the current wave";
    EXPECT_TRUE(mode->StartWaveByDescription("far")) << "found, though its only place is off";
    EXPECT_EQ(HordeSurvivalBase::WaveIndex(), 1) << "it stays current with nothing to spawn";
    // Monsters of the first wave are still out and keep the new wave open, although it has nothing
    // of its own to spawn.
    ClearMonsters();
    stage.Step(2);
    EXPECT_EQ(HordeSurvivalBase::WaveIndex(), -1) << "and ends once the yard is clear";
    EXPECT_EQ(announced, 1) << "without an announcement";
    EXPECT_FALSE(mode->StartWaveByDescription("none"));

    mode->StartNextWave(-1);
    EXPECT_TRUE(GameMode::RoundOver()) << "no wave after the current can start";
    // The event is static and the callback refers to a local count, so it has to be removed before
    // the test returns.
    HordeSurvivalBase::evt_OnWaveStarted.Unsubscribe(&stage);
}

/// The far wave brings a boss: in its intro nobody may shoot and its leaving ends nothing; in a fighting phase the wave
/// lasts as long as the boss, and its death ends the wave and takes the monsters with it.
TEST_F(AHorde, HoldsFireForABossIntroAndEndsAFightingWaveWithItsBoss) {
    mode->SetServerState(State::RoundStarted);
    stage.Step();
    EXPECT_TRUE(mode->OnEnableShooting(true, nullptr)) << "no boss: the base's rule";
    mode->bossPrefab = Templates::Find("Brute");
    mode->bossIntroSpawnPoint = mode->bossPhase1SpawnPoint = Scenes::FindObject("Yard/Far");
    // A reference into the mode's own list: the changes below reach the wave itself, and it stays
    // valid as long as the list is not resized.
    HordeSurvivalBase::Wave& far = mode->waves[1];

    far.bossMetaState = EBossMetaState::Intro;
    ASSERT_TRUE(mode->StartWave(1));
    // StartWave returns before the boss exists, so the test has to wait for it.
    ASSERT_TRUE(stage.RunUntil([&] { return mode->bossInstance != nullptr; }, 2.0f)) << "the boss message spawns it";
    stage.Run(0.5f);
    EXPECT_FALSE(mode->OnEnableShooting(true, nullptr)) << "the intro holds fire";
    mode->bossInstance->Suicide();
    ASSERT_TRUE(stage.RunUntil([&] { return mode->bossInstance == nullptr; }, 3.0f));
    EXPECT_EQ(HordeSurvivalBase::WaveIndex(), 1) << "an intro boss that goes ends nothing";
    EXPECT_TRUE(mode->OnEnableShooting(true, nullptr));

    HordeSurvivalBase::Wave& first = mode->waves[0];
    first.bossMetaState = EBossMetaState::Phase1;
    // The start delay and this limit come to 2 s, so the 6 s run below goes well past the wave's
    // time.
    first.maxWaveTime = 1.0f;
    ASSERT_TRUE(mode->StartWave(0));
    ASSERT_TRUE(stage.RunUntil([&] { return mode->bossInstance != nullptr; }, 2.0f));
    stage.Run(6.0f);
    EXPECT_EQ(HordeSurvivalBase::WaveIndex(), 0) << "past its time, but the boss lives";
    EXPECT_TRUE(mode->OnEnableShooting(true, nullptr)) << "the fight is on";
    // A copy of the monsters out during the fight. The next wave follows at once and brings its
    // own, so the live list could not show whether these have left.
    const FastList<Ref<MonsterBase>> live = MonsterBase::ActiveMonsters;
    ASSERT_GE(live.Count(), 1);
    // Ends recorded before the fight are dropped, so that the wait below can only be met by the
    // boss's death.
    mode->ended.clear();
    mode->bossInstance->Suicide();
    ASSERT_TRUE(stage.RunUntil([&] { return !mode->ended.empty(); }, 3.0f)) << "the boss's death ends the wave";
    EXPECT_EQ(mode->ended.front().first, 0);
    // A monster counts as gone when its reference is empty, when it is dead or when its object is
    // inactive. The last case is needed because pooled objects are switched off and kept.
    const auto allGone = [&live] {
        for (const Ref<MonsterBase>& monster : live) {
            if (monster && !monster->IsDead() && monster->GetObject().IsActive()) return false;
        }
        return true;
    };
    EXPECT_TRUE(stage.RunUntil(allGone, 2.0f)) << "its monsters go too";

    // A phase without a place for the boss brings none, rather than one at the world's origin.
    ASSERT_TRUE(stage.RunUntil([&] { return HordeSurvivalBase::WaveIndex() == 1 && mode->bossInstance; }, 2.0f))
        << "the next wave, with its intro boss";
    mode->bossInstance->Suicide();
    // The intro boss must be out of the way first, or the count of 0 at the end would say nothing
    // about the phase without a place.
    ASSERT_TRUE(stage.RunUntil([&] { return EntityManager<Boss>::GetCount() == 0; }, 3.0f));
    first.bossMetaState = EBossMetaState::Phase2;
    mode->bossPhase2SpawnPoint = nullptr;
    ASSERT_TRUE(mode->StartWave(0));
    stage.Run(1.0f);
    EXPECT_FALSE(mode->bossInstance) << "a boss came without a place";
    EXPECT_EQ(EntityManager<Boss>::GetCount(), 0);
    // The message counts waves from 1, so the wave at index 0 is called wave 1.
    EXPECT_TRUE(stage.log.Contains("[HordeSurvivalBase] No spawn point for the boss of wave 1"));
}

/// A wave that brings its boss while the last one is still out replaces that boss; the old one's going ends nothing.
TEST_F(AHorde, ReplacesABossStillOutWithOneOfTheNewWavesPhase) {
    mode->SetServerState(State::RoundStarted);
    stage.Step();
    mode->bossPrefab = Templates::Find("Brute");
    // Both phases used here need a place, as a phase without one brings no boss.
    mode->bossIntroSpawnPoint = mode->bossPhase2SpawnPoint = Scenes::FindObject("Yard/Far");
    mode->waves[1].bossMetaState = EBossMetaState::Intro;
    mode->waves[0].bossMetaState = EBossMetaState::Phase2;
    ASSERT_TRUE(mode->StartWave(1));
    ASSERT_TRUE(stage.RunUntil([&] { return mode->bossInstance != nullptr; }, 2.0f));
    // Read while the intro boss is still there, as the base to compare its successor's health
    // with.
    const float introHealth = mode->bossInstance->health;
    // Starting the second wave cut the first one short, so anything noted for that is cleared
    // before the replacement.
    mode->ended.clear();

    ASSERT_TRUE(mode->StartWave(0));
    // The log line is the sign that the second boss message has been handled. A non-null
    // bossInstance would not do, since the old boss already makes it so.
    ASSERT_TRUE(stage.RunUntil([&] { return stage.log.Contains("Boss instance already exists"); }, 2.0f));
    // One more step gives the old boss's leaving a chance to reach the mode, which is when a wrong
    // wave end would show.
    stage.Step();
    EXPECT_TRUE(mode->ended.empty()) << "the replaced boss ended the wave " << mode->ended.front().first;
    EXPECT_EQ(HordeSurvivalBase::WaveIndex(), 0);
    ASSERT_TRUE(mode->bossInstance);
    EXPECT_EQ(EntityManager<Boss>::GetCount(), 1);
    EXPECT_FLOAT_EQ(mode->bossInstance->health,
                    introHealth * mode->bossInstance->GetCurrentBehavior()->maxHealthPhase2Scalar)
        << "the new boss has the second phase";
}

TEST_F(AHorde, DissolvesAMonsterInAsItSpawns) {
    std::string fading = MonsterJson();
    // Puts text straight after the first place where the marker is found. The marker must be in
    // the JSON: a failed find plus its length would wrap round to a position near the start.
    const auto insert = [&fading](std::string_view after, std::string_view what) {
        fading.insert(fading.find(after) + after.size(), what);
    };
    // Both inserts end in a comma because other members follow them in the JSON.
    insert(R"("MonsterBase": {)", R"("defaultShader": "Standard", "dissolveShader": "Dissolve", )");
    insert(R"({"name": "Model", "children": [)",
           R"({"name": "Skin", "SkinnedMeshRenderer": {"mesh": {"box": [0.5, 1.8, 0.3]}}},)");
    stage.DefineTemplate("Fading", fading);
    const Ref<MonsterBase> monster = mode->SpawnMonster(Templates::Find("Fading"), mode->waves[0].sets[0],
                                                        Scenes::FindObject("Yard/Near")->GetComponent<MonsterSpawn>());
    ASSERT_TRUE(monster);
    const Ref<SkinnedMeshRenderer> skin = monster->GetComponentInChildren<SkinnedMeshRenderer>();
    ASSERT_TRUE(skin && skin->SharedMaterial());
    // Checked with no step after the spawn, so the dissolve shader has to be on already when the
    // monster first appears.
    EXPECT_EQ(skin->SharedMaterial()->GetShader(), Shader::Find("Dissolve")) << "it appeared at once, undissolved";
    EXPECT_TRUE(skin->IsEnabled());
}

TEST_F(AHorde, SharesItsLivesAndNeverRespawnsBots) {
    mode->SetServerState(State::RoundStarted);
    EXPECT_EQ(HordeSurvivalBase::SharedLives(), 3);
    EXPECT_FALSE(mode->AllowRespawn(true));
    // Three lives allow three respawns, leaving 2, 1 and 0. The bot's refusal above must not have
    // cost a life, or the first pass would find 1.
    for (int life = 2; life >= 0; --life) {
        EXPECT_TRUE(mode->AllowRespawn(false));
        EXPECT_EQ(HordeSurvivalBase::SharedLives(), life);
    }
    EXPECT_FALSE(mode->AllowRespawn(false)) << "no lives left";
    EXPECT_EQ(HordeSurvivalBase::SharedLives(), 0);
}

/// The record that a late joiner gets: wave, lives and the final flag, after the base's.
TEST_F(AHorde, SendsWaveAndLivesInItsRecordAndRefusesOutOfRangeValues) {
    mode->SetServerState(State::RoundStarted);
    // Two differs from the three that a round starts with, so a field that was never written would
    // be noticed.
    mode->HData().sharedLives = 2;
    mode->HData().bFinalWaveSuccessful = true;
    HordeSurvivalBase::GameModeData& sent = mode->HData();
    NetworkWriter out;
    sent.NetworkSerialize(out);
    // The size announced has to match the bytes written exactly.
    EXPECT_EQ(int(out.bytes.size()), sent.GetNetworkBytes());

    struct Case {
        // Counted from the end because the base's fields come first, so the offsets don't depend
        // on how long those are.
        int offset;  // from the end: waveIdx at 14, lives at 4
        int32_t value;
        bool accepted;
    };
    // Index -1 stands for no wave and is valid, so the refused index is -2. Lives may run down to
    // 0, so -1 is refused.
    for (const Case& c : {Case{14, 1, true}, Case{14, -2, false}, Case{4, -1, false}, Case{4, 7, true}}) {
        Bytes bytes = out.bytes;
        const size_t at = bytes.size() - size_t(c.offset);
        // Overwrites four bytes with the highest first: 7 becomes 0, 0, 0, 7 and -2 becomes 255,
        // 255, 255, 254.
        for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(uint32_t(c.value) >> (24 - 8 * i));
        NetworkReader in{bytes};
        HordeSurvivalBase::GameModeData got;
        got.NetworkDeserialize(in);
        // A refused value shows only in the reader, which then reports that it is past its end.
        EXPECT_EQ(!in.IsPastEnd(), c.accepted) << c.offset << " " << c.value;
        if (!c.accepted) continue;
        EXPECT_TRUE(got.bFinalWaveSuccessful);
        EXPECT_EQ(c.offset == 14 ? got.waveIdx : got.sharedLives, c.value);
    }
}

}  // namespace
}  // namespace qh
