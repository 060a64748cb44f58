#include "game/match/modes/deathmatch.h"

#include "game/match/match_fixture.h"
#include "support/hands.h"
#include "support/room.h"

namespace qh {
namespace {

using State = GameMode::ServerState;

/// Writes down each bot that it is asked for, and makes it unless told to fail.
struct CountedDeathmatch : Deathmatch {
    Ref<AvatarBase> SpawnBot(Ref<Object> botPrefab, Team team) override {
        spawned.push_back({botPrefab->Name(), team});
        return failSpawns ? nullptr : Deathmatch::SpawnBot(botPrefab, team);
    }
    using GameMode::maxTotalAvatars;

    std::vector<std::pair<std::string, Team>> spawned;
    bool failSpawns = false;
};

/// The local player of a client in the room, with the statistics of the mode.
struct FighterPlayer : Fighting<AvatarPlayer> {};

constexpr std::string_view kDeathmatch = R"({"name": "Match", "NetView": {}, "CountedDeathmatch": {
    "numPlayersAndBots": 8, "allowBots": true, "botPrefabs": ["@FighterBot", "@FighterBot2", "@FighterBot3"],
    "defaultRoundTimeoutSecs": 300, "delayBeforeStartSecs": 5}})";

void DefineDeathmatch(Stage& stage) {
    DefineMatch(stage);
    Types::Register<CountedDeathmatch>();
    stage.DefineTemplate("FighterBot2", R"({"NetView": {}, "FighterBot": {}})");
    stage.DefineTemplate("FighterBot3", R"({"NetView": {}, "FighterBot": {}})");
    stage.Add(R"({"template": "Game/GameVariables"})");
    NetworkTypes::RegisterNetworkType<GameMode::GameModeData>(65, "GameMode.GameModeData");
}

/// One client, master of an offline room, with a free-for-all for eight.
class AFreeForAll : public testing::Test {
protected:
    AFreeForAll() {
        DefineDeathmatch(stage);
        Network::Client().SetOffline(true);
        Network::Client().CreateRoom("match");
        mode = &stage.Add<CountedDeathmatch>(kDeathmatch);
        mode->ActivateGameMode();
        stage.Run(0.6f);
    }
    Ref<AvatarBase> Ready(std::string_view kind = "Fighter") {
        const Ref<AvatarBase> avatar = Network::Instantiate(kind, kZero, kIdentity)->GetComponent<AvatarBase>();
        stage.Step();  // a player takes its starting team as it starts
        mode->SetAvatarReady(avatar->ViewID(), true, Team::Undefined, true);
        return avatar;
    }
    int Bots() {
        int bots = 0;
        for (const Ref<AvatarBase>& avatar : mode->ReadyPlayers()) bots += avatar && avatar->IsBot();
        return bots;
    }

    Stage stage;
    Ref<CountedDeathmatch> mode;
};

TEST_F(AFreeForAll, FillsTheRoomWithBlueBotsFromTheTemplatesInTurn) {
    ASSERT_EQ(mode->maxTotalAvatars, 8);
    for (int i = 0; i < 3; ++i) Ready();
    mode->ValidateTeams();
    ASSERT_EQ(mode->spawned.size(), 5u);
    const std::vector<std::string> templates = {"FighterBot", "FighterBot2", "FighterBot3"};
    const auto indexOf = [&](const std::string& name) {
        return int(std::find(templates.begin(), templates.end(), name) - templates.begin());
    };
    for (size_t i = 0; i < mode->spawned.size(); ++i) {
        EXPECT_EQ(mode->spawned[i].second, Team::Blue);
        if (i > 0) EXPECT_EQ(indexOf(mode->spawned[i].first), (indexOf(mode->spawned[i - 1].first) + 1) % 3) << i;
    }

    stage.Run(0.5f);
    EXPECT_EQ(mode->ReadyPlayers().Count(), 8);
    EXPECT_EQ(Bots(), 5);
    mode->ValidateTeams();
    EXPECT_EQ(mode->spawned.size(), 5u) << "at the cap nothing changes";
}

TEST_F(AFreeForAll, OverTheCapTakesAwayTheFirstBotsOnly) {
    mode->maxTotalAvatars = 9;
    const Ref<AvatarBase> first = Ready("FighterBot");
    Ready();
    std::vector<Ref<AvatarBase>> others;
    for (int i = 0; i < 6; ++i) others.push_back(Ready("FighterBot"));
    Ready();
    ASSERT_EQ(mode->ReadyPlayers().Count(), 9);
    mode->maxTotalAvatars = 8;

    mode->CheckTeamBalance();
    EXPECT_EQ(mode->ReadyPlayers().Count(), 8);
    EXPECT_FALSE(mode->IsReady(first));
    for (const Ref<AvatarBase>& bot : others) EXPECT_TRUE(mode->IsReady(bot));
    EXPECT_TRUE(mode->spawned.empty());
}

TEST_F(AFreeForAll, WithoutBotsEveryBotGoesAndHumansNeverDo) {
    for (int i = 0; i < 3; ++i) Ready();
    for (int i = 0; i < 2; ++i) Ready("FighterBot");
    mode->allowBots = false;
    mode->ValidateTeams();
    EXPECT_EQ(Bots(), 0);
    EXPECT_EQ(mode->ReadyPlayers().Count(), 3);

    mode->allowBots = true;
    mode->maxTotalAvatars = 2;
    Ready("FighterBot");
    mode->ValidateTeams();
    EXPECT_EQ(Bots(), 0);
    EXPECT_EQ(mode->ReadyPlayers().Count(), 3);
    EXPECT_TRUE(stage.log.Contains("[Deathmatch] Too many ready players"));
}

TEST_F(AFreeForAll, ABotThatCannotBeMadeIsSkippedAndNoTemplatesMeansNoBots) {
    Ready();
    mode->failSpawns = true;
    mode->ValidateTeams();
    EXPECT_EQ(mode->spawned.size(), 7u) << "each failure is logged, and the filling goes on";
    EXPECT_TRUE(stage.log.Contains("[Deathmatch] Failed to spawn bot"));

    mode->spawned.clear();
    mode->botPrefabs.clear();
    mode->ValidateTeams();
    EXPECT_TRUE(mode->spawned.empty());
}

TEST_F(AFreeForAll, RulesOfTheMode) {
    const Ref<AvatarBase> one = Ready();
    const Ref<AvatarBase> other = Ready();
    one->SetPlayerTeam(Team::Blue);
    other->SetPlayerTeam(Team::Blue);
    EXPECT_TRUE(mode->IsValidKill(one, other)) << "everyone is fair game";
    EXPECT_EQ(mode->GetOutcome(), "Match Over");
    EXPECT_FALSE(mode->BotsRespawnCrouched());
    EXPECT_FALSE(mode->CheckIfBotsRequired());
    EXPECT_EQ(GameMode::CurrentGameType(), GameModeType::Deathmatch);
}

/// Three clients, each with a player in the free-for-all; the race is to three kills.
class ADeathmatchRoom : public testing::Test {
protected:
    void Start(int joined) {
        room.Each([&](Stage& stage) {
            DefineDeathmatch(stage);
            AddHands(stage);
            Types::Register<FighterPlayer>();
            stage.DefineTemplate("Gunfighter", R"({"NetView": {}, "FighterPlayer": {"entType": "Player"}})");
            mode = &stage.Add<CountedDeathmatch>(kDeathmatch);
            mode->allowBots = false;
        });
        for (int client = 0; client < joined; ++client) Join(client);
        room.On(0, [&] { mode->SetServerState(State::RoundStarted); });
        for (int client = 0; client < joined; ++client) {
            EXPECT_TRUE(room.Until(client, [] { return GameMode::RoundStarted(); }));
        }
    }
    void Join(int client) {
        room.Join(client);
        avatars[size_t(client)] = room.On(client, [&] {
            const Ref<Object> avatar = Network::Instantiate("Gunfighter", kZero, kIdentity);
            mode->ActivateGameMode();
            GameVariablesManager::SetKillCount(3);
            return avatar->GetComponent<AvatarBase>()->ViewID();
        });
        room.Run(0.5f);
        room.On(client, [&] { mode->SetPlayerReady(AvatarPlayer::GetLocalAvatar(), Team::Undefined, true); });
        room.Run(0.5f);
    }
    /// What a death does on each client that sees it.
    void Kill(int killer, int target) {
        room.Each([&] {
            mode->RegisterKill(AvatarBase::FindAvatar(avatars[size_t(killer)]),
                               AvatarBase::FindAvatar(avatars[size_t(target)]), WeaponType::Hellfire, 1.0f);
        });
        room.Step();
    }
    bool RoundOn() {
        return room.Each([] { return GameMode::RoundStarted(); }) == std::vector<bool>(3, true);
    }

    Room room{3, {.delayMs = 50}};
    Ref<CountedDeathmatch> mode;
    std::array<int, 3> avatars{};
};

TEST_F(ADeathmatchRoom, EndsAtOnceWhenOneAvatarReachesTheCountNotWhenTheSumDoes) {
    Start(3);
    Kill(1, 0);
    Kill(2, 0);
    Kill(1, 2);
    Kill(2, 1);
    room.Run(0.5f);
    EXPECT_TRUE(RoundOn()) << "four kills in all, but no one has three";
    EXPECT_EQ(room.On(0, [] { return GameMode::TotalKills(); }), 2);

    Kill(1, 2);
    EXPECT_TRUE(room.On(0, [] { return GameMode::RoundOver(); })) << "the master ends it in the frame of the kill";
    EXPECT_TRUE(room.Until([] { return GameMode::RoundOver(); }, 2.0f));
}

TEST_F(ADeathmatchRoom, ALateJoinerWhoBecomesMasterDoesNotEndTheRoundEarly) {
    Start(2);
    Kill(1, 0);
    Kill(1, 0);
    Join(2);
    EXPECT_TRUE(room.Until(2, [] { return GameMode::RoundStarted(); }));
    room.On(0, [&] { Network::Client().SetMasterClient(*Network::Client().Players()[2]); });
    EXPECT_TRUE(room.Until(2, [] { return Network::IsMasterClient(); }));
    room.Run(1.0f);
    EXPECT_TRUE(RoundOn());
    EXPECT_LE(room.On(2, [] { return GameMode::TotalKills(); }), 2);
    EXPECT_EQ(room.On(2, [&] { return mode->ReadyPlayers().Count(); }), 3);
}

}  // namespace
}  // namespace qh
