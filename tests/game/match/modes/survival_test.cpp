/*
 * Tests a horde mode in which players gather souls, pay them into locks and start waves by
 * standing together in a rally point. The fixture loads a whole camp from JSON, activates the mode
 * and keeps hold of both points and both locks. Costs and starting souls grow with the number of
 * ready players, so the order in which a test readies them matters. Later tests follow the souls
 * of a dead player through the pool and back, and send the mode's record through a writer and a
 * reader as a late joiner would get it.
 */
#include "game/match/modes/survival.h"

#include "engine/net/network.h"
#include "engine/scene/loading/scenes.h"
#include "game/ai/director/monster_soul.h"
#include "game/ai/director/monster_soul_lock.h"
#include "game/ai/monsters/monster_soul_sink.h"
#include "game/core/entity_manager.h"
#include "game/match/match_fixture.h"
#include "game/match/modes/survival_rally_point.h"
#include "support/stage.h"

namespace qh {
namespace {

using State = GameMode::ServerState;

// The using-declaration makes HData public. The camp's JSON asks for this type by name, so it has
// to be registered before the camp is added.
struct OpenSurvival : Survival {
    using HordeSurvivalBase::HData;
};

/// Two rally points, each with a monster place of its own and the second with a player point too, two soul locks and a
/// pool of souls, beside a Survival of two waves, one from each point's place.
constexpr std::string_view kCamp = R"({"name": "Camp", "children": [
    {"name": "Ground", "position": [0, -0.5, 0], "layer": "Ground", "BoxCollider": {"size": [40, 1, 40]}},
    {"name": "Start", "position": [0, 0, -4], "SpawnPoint": {}},
    {"name": "Spawns", "NetView": {}, "SpawnManager": {}},
    {"name": "Pools", "ScenePool": {"isNetworkScenePool": false, "objectCaches": [{"template": "@Monsters/MonsterSoul", "cacheSize": 2}]}},
    {"name": "Rally1", "position": [0, 0, 0], "BoxCollider": {"size": [4, 2, 4]}, "SurvivalRallyPoint": {},
     "children": [{"name": "Place", "position": [0, 0, 5], "MonsterSpawn": {}}]},
    {"name": "Rally2", "position": [10, 0, 0], "BoxCollider": {"size": [4, 2, 4]},
     "SurvivalRallyPoint": {"WaveToStart": "second"}, "children": [
       {"name": "Point", "SpawnPoint": {}}, {"name": "Place", "position": [0, 0, 5], "MonsterSpawn": {}}]},
    {"template": "Survival/SoulGate", "name": "Gate1", "position": [-6, 0, 0],
     "overrides": {"Lock": {"MonsterSoulLock": {"SoulsRequired": 10}}}},
    {"template": "Survival/SoulGate", "name": "Gate2", "position": [-12, 0, 0],
     "overrides": {"Lock": {"MonsterSoulLock": {"SoulsRequired": 7}}}},
    {"name": "Mode", "NetView": {}, "OpenSurvival": {"SoulsOnRoundBegin": 5, "PlayerLockCostScale": 0.3,
      "waves": [
        {"name": "First", "maxWaveTime": 5, "monsterSetup": [{"spawnPoints": ["../Rally1/Place"]}]},
        {"name": "Second", "description": "second", "maxWaveTime": 5,
         "monsterSetup": [{"spawnPoints": ["../Rally2/Place"]}]}]}}]})";

/// One client offline with the camp, and players who walk in and out of it.
class ASurvival : public testing::Test {
protected:
    ASurvival() {
        DefineMatch(stage);
        Types::Register<OpenSurvival>();
        NetworkTypes::RegisterNetworkType<HordeSurvivalBase::GameModeData>(66, "HordeSurvivalBase.GameModeData");
        NetworkTypes::RegisterNetworkType<Survival::GameModeData>(67, "Survival.GameModeData");
        Network::Client().SetOffline(true);
        Network::Client().CreateRoom("camp");
        stage.Add(R"({"template": "Game/GameVariables"})");
        stage.Add(kCamp);
        stage.Step(2);
        mode = Scenes::FindObject("Camp/Mode")->GetComponent<OpenSurvival>();
        mode->ActivateGameMode();
        stage.Run(0.6f);
        first = Rally("Rally1");
        second = Rally("Rally2");
        lock1 = Lock("Gate1");
        lock2 = Lock("Gate2");
    }
    static Ref<SurvivalRallyPoint> Rally(std::string_view name) {
        return Scenes::FindObject("Camp/" + std::string(name))->GetComponent<SurvivalRallyPoint>();
    }
    static Ref<MonsterSoulLock> Lock(std::string_view gate) {
        return Scenes::FindObject("Camp/" + std::string(gate) + "/Lock")->GetComponent<MonsterSoulLock>();
    }
    // The default place lies outside both rally points, whose boxes reach 2 m from their centres
    // in x and z, so getting ready does not count as walking in.
    Ref<AvatarBase> Ready(Vec3 at = {0, 0, -10}) {
        const Ref<AvatarBase> avatar = Network::Instantiate("Fighter", at, kIdentity)->GetComponent<AvatarBase>();
        stage.Step();
        mode->SetAvatarReady(avatar->ViewID(), true, Team::Undefined, true);
        return avatar;
    }
    // Moves the avatar in one jump; the steps after it give the points time to notice who has
    // entered or left.
    void Walk(const Ref<AvatarBase>& avatar, Vec3 to) {
        avatar->GetObject().SetPosition(to);
        stage.Step(3);
    }
    // An avatar without a sink gives -1, which keeps it apart from one that holds no souls.
    static int Souls(const Ref<AvatarBase>& avatar) {
        const Ref<MonsterSoulSink> sink = avatar->GetComponent<MonsterSoulSink>();
        return sink ? sink->GetNumSouls() : -1;
    }

    Stage stage;
    Ref<OpenSurvival> mode;
    Ref<SurvivalRallyPoint> first, second;
    Ref<MonsterSoulLock> lock1, lock2;
};

TEST_F(ASurvival, ScalesCostsAndStartingSoulsWithTheReadyPlayersButKeepsAPartlyPaidCost) {
    const Ref<AvatarBase> one = Ready();
    EXPECT_EQ(Survival::CalculateScaledSouls(10), 10) << "one player: unscaled";
    EXPECT_EQ(lock1->RemainingSouls, 10);
    // Below its full cost of 7, so the lock counts as partly paid when the second player gets
    // ready.
    lock2->RemainingSouls = 5;  // souls paid in
    const Ref<AvatarBase> two = Ready();
    EXPECT_EQ(Survival::CalculateScaledSouls(7), 10) << "7 + ceil(0.3 * 7)";
    // The full cost of 10 for two players: 10 + 0.3 * 10 = 13.
    EXPECT_EQ(lock1->RemainingSouls, 13) << "an untouched lock is priced again";
    EXPECT_EQ(lock2->RemainingSouls, 5) << "a lock paid into keeps its cost";
    // A second player adds the scaled share: 10 + 1.0 * 10 = 20 and 10 + 0.5 * 10 = 15. The row
    // for one player has to come last, since it takes back the second player's readiness and no
    // row restores it.
    for (const auto& [scale, players, expected] : {std::tuple{1.0f, 2, 20}, {0.5f, 2, 15}, {1.0f, 1, 10}}) {
        mode->PlayerLockCostScale = scale;
        if (players == 1) mode->SetAvatarReady(two->ViewID(), false, Team::Undefined, true);
        EXPECT_EQ(Survival::CalculateScaledSouls(10), expected) << scale << " " << players;
    }
    mode->PlayerLockCostScale = 0.3f;
    mode->SetAvatarReady(two->ViewID(), true, Team::Undefined, true);

    mode->SetServerState(State::RoundStarted);
    stage.Step();
    // With a scale of 0.3 that is 5 + ceil(1.5) = 7 for each of them.
    EXPECT_EQ(Souls(one), 7) << "5 souls scaled for two";
    EXPECT_EQ(Souls(two), 7);
    EXPECT_EQ(HordeSurvivalBase::WaveIndex(), -1) << "no wave starts by itself";

    Survival::AddGateOpened();
    const Ref<AvatarBase> late = Ready();
    EXPECT_EQ(Souls(late), 0) << "no starting souls once a gate is open";
    EXPECT_EQ(Survival::NumGatesOpened(), 1);
    // Three players are ready by now, so an unscaled 10 shows that the scaling needs the active
    // mode.
    GameMode::Get()->DeactivateGameMode();
    EXPECT_EQ(Survival::CalculateScaledSouls(10), 10) << "without the mode";
}

TEST_F(ASurvival, StartsAWaveWhenEveryReadyPlayerStandsInTheActivePointCountingEachOnce) {
    const Ref<AvatarBase> one = Ready();
    const Ref<AvatarBase> two = Ready();
    mode->SetServerState(State::RoundStarted);
    stage.Step();
    EXPECT_FALSE(first->IsSwitchedOn()) << "switched off at creation and by the reset";
    EXPECT_FALSE(second->GetObject().Find("Point")->IsActiveSelf()) << "its spawn points hide with it";

    first->SetEnabled(true);
    EXPECT_TRUE(first->IsSwitchedOn());
    // The last of these walks ends at z = 0.5, still inside the box, so a point that counted
    // entries would hold 2.
    Walk(one, {0, 0, 0});
    Walk(one, {0, 0, -10});
    Walk(one, {0, 0, 0.5f});
    EXPECT_EQ(first->TrackedCount(), 1) << "in and out and in again: once";
    EXPECT_EQ(HordeSurvivalBase::WaveIndex(), -1);
    // The second of two ready players completes the group: the wave starts and the point forgets
    // whom it tracked.
    Walk(two, {0.5f, 0, 0});
    EXPECT_EQ(HordeSurvivalBase::WaveIndex(), 0) << "all in: the next wave, which is the first";
    EXPECT_EQ(first->TrackedCount(), 0);

    second->SetEnabled(true);
    EXPECT_FALSE(first->IsSwitchedOn()) << "one point on at a time";
    EXPECT_TRUE(second->GetObject().Find("Point")->IsActiveSelf());
    mode->StopCurrentWave();
    stage.Step(3);
    EXPECT_EQ(HordeSurvivalBase::WaveIndex(), -1) << "Survival starts no next wave";
    // This point names its wave in WaveToStart, and that wave is the second in the list, so index
    // 1.
    Walk(one, {10, 0, 0});
    Walk(two, {10.5f, 0, 0});
    EXPECT_EQ(HordeSurvivalBase::WaveIndex(), 1) << "the point's own wave";
}

TEST_F(ASurvival, DropsADeadPlayersSoulsOfflineFromThePoolForAnotherToCollect) {
    const Ref<AvatarBase> one = Ready();
    // Stands 6 m to the side, so that the soul dropped at the first player's place does not reach
    // this one by itself.
    const Ref<AvatarBase> two = Ready({6, 0, -10});
    mode->SetServerState(State::RoundStarted);
    stage.Step();
    // Replaces the starting souls with known amounts, so that the 4 collected later can only be
    // those of the dead player.
    one->GetComponent<MonsterSoulSink>()->SetNumSouls(4);
    two->GetComponent<MonsterSoulSink>()->SetNumSouls(0);

    mode->OnRegisterKill(two, one, WeaponType::Undefined, 1.0f);
    one->GetObject().SetPosition({-10, 0, -10});  // the body is no taker
    EXPECT_EQ(Souls(one), 0) << "the dead drop all they held";
    ASSERT_EQ(EntityManager<MonsterSoul>::GetCount(), 1) << "the soul came out of the pool switched on";
    const Ref<MonsterSoul> soul = EntityManager<MonsterSoul>::GetAt(0);
    EXPECT_TRUE(soul->GetObject().IsActive());
    stage.Step(3);
    EXPECT_EQ(Souls(two), 0) << "nobody has touched it";

    Walk(two, soul->Position());
    ASSERT_TRUE(stage.RunUntil([&] { return Souls(two) == 4; }, 3.0f)) << "one soul worth all four";
    EXPECT_TRUE(stage.RunUntil([] { return EntityManager<MonsterSoul>::GetCount() == 0; }, 3.0f))
        << "a collected soul goes back to the pool";
    EXPECT_EQ(Souls(two), 4) << "collected once";
    // The soul was worth 4 while it lay there. Were that value or its scale kept, the next drop to
    // use this soul would start out wrong.
    EXPECT_EQ(soul->Value, 1) << "back in the pool it is worth what its template says";
    EXPECT_EQ(soul->GetObject().LocalScale(), kOne);
    for (const Ref<Object>& visual : soul->GetObject().Children()) {
        EXPECT_FALSE(visual->IsActiveSelf()) << visual->Name() << " is still shown in the pool";
    }
}

/// What a late joiner reads: souls by the sender's ready list, the locks' costs and the points' switches, kept in
/// line when the reader lacks one of the sender's avatars.
TEST_F(ASurvival, ItsRecordKeepsTheSoulsAlignedWhenTheReaderLacksAnAvatar) {
    const Ref<AvatarBase> one = Ready();
    const Ref<AvatarBase> two = Ready();
    one->GetComponent<MonsterSoulSink>()->SetNumSouls(4);
    two->GetComponent<MonsterSoulSink>()->SetNumSouls(9);
    lock1->RemainingSouls = 3;
    second->SetEnabled(true);
    Survival::AddGateOpened();

    Survival::GameModeData& sent = *mode->GetGameModeData<Survival::GameModeData>();
    NetworkWriter out;
    sent.NetworkSerialize(out);
    // The size the record announces must match what it writes to the byte.
    ASSERT_EQ(int(out.bytes.size()), sent.GetNetworkBytes());

    auto got = std::make_shared<Survival::GameModeData>();
    NetworkReader in{out.bytes};
    got->NetworkDeserialize(in);
    ASSERT_FALSE(in.IsPastEnd());
    // The state is changed after writing, so the checks below can pass only if the record puts the
    // old values back.
    second->SetEnabled(false);
    lock1->RemainingSouls = 13;
    two->GetComponent<MonsterSoulSink>()->SetNumSouls(0);
    // The record lists 4 souls for the first avatar and 9 for the second. With the first gone, its
    // entry must still be used up, or the second avatar would get the 4.
    DestroyImmediate(&one->GetObject());
    got->ApplyReceived(*mode);
    EXPECT_EQ(Souls(two), 9) << "the second entry's souls go to the second avatar";
    EXPECT_EQ(got->NumGatesOpened, 1);
    EXPECT_EQ(lock1->RemainingSouls, 3);
    EXPECT_TRUE(second->IsSwitchedOn());

    Bytes bad = out.bytes;
    // The record ends with a count of two bytes and two points of two bytes each, so the count
    // starts 6 bytes from the end. With 0x7f in its first byte it claims at least 127 points in
    // either byte order, while just 4 bytes follow.
    const size_t rallyCount = bad.size() - 2 * 2 - 2;  // two rally points follow their count
    bad[rallyCount] = 0x7f;
    NetworkReader badIn{bad};
    Survival::GameModeData refused;
    refused.NetworkDeserialize(badIn);
    EXPECT_TRUE(badIn.IsPastEnd()) << "a count beyond the bytes refuses the record";
}

}  // namespace
}  // namespace qh
