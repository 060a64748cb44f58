#include "game/flow/action_flow.h"
#include "game/match/triggers/ready_up_trigger.h"
#include "match_fixture.h"
#include "support/room.h"

namespace qh {
namespace {

using State = GameMode::ServerState;

constexpr Vec3 kRedPlace{10.0f, 0.0f, 0.0f};
/// A late joiner hears the time left in whole seconds, rounded up, and a little late: as master it ends the round so
/// much after the one who started it would have.
constexpr float kWholeSecond = 1.25f;
constexpr Vec3 kBluePlace{-10.0f, 0.0f, 0.0f};
/// A place to ready up at, which the match is given once it is there.
constexpr std::string_view kPlace = R"({"active": false, "BoxCollider": {"size": [2, 4, 2], "isTrigger": true},
    "NetView": {}, "ReadyUpTrigger": {}})";

/// A free-for-all of four in a room of three clients, with a red and a blue place to ready up at. Client 2 may come
/// later.
class RoomMatch : public testing::Test {
protected:
    explicit RoomMatch(LinkQuality quality = {.delayMs = 30}) : room(3, quality) {}

    void SetUp() override {
        room.Each([&](Stage& stage) {
            DefineMatch(stage);
            // It hears first of a player who leaves, and drops their avatar from the registries.
            stage.Add(
                R"({"NetManager": {"connectOnStartUp": false, "autoJoinDefaultRoom": false, "autoDropInPlayers": false}})");
            stage.Add(R"({"template": "Game/GameVariables"})");
            stage.DefineTemplate("KillRace", kKillRace);
            mode = &stage.Add<KillRace>(modeJson);
            mode->recordOnly = false;
            red = AddPlace(stage, "RedPlace", Team::Red, kRedPlace);
            blue = AddPlace(stage, "BluePlace", Team::Blue, kBluePlace);
        });
    }
    Ref<ReadyUpTrigger> AddPlace(Stage& stage, std::string_view name, Team team, Vec3 position) {
        Object& object = stage.Add(kPlace);
        object.SetName(std::string(name));
        object.SetPosition(position);
        const Ref<ReadyUpTrigger> place = object.GetComponent<ReadyUpTrigger>();
        place->gameMode = mode;
        place->team = team;
        object.SetActive(true);
        return place;
    }

    /// The client comes into the room with its player and switches the mode on, which asks the master for the match.
    void Arrive(int client) {
        entered[size_t(client)] = true;
        room.Join(client);
        room.On(client, [&](Stage& stage) {
            Network::Instantiate("Fighter", Vec3(float(client), 0.0f, 0.0f), kIdentity);
            stage.Step(2);
            mode->ActivateGameMode();
        });
    }
    /// And has the answer.
    void Enter(int client) {
        Arrive(client);
        ASSERT_TRUE(room.Until(client, [&] { return mode->serverState() != State::Undefined; }));
    }
    /// The client's player walks to a place.
    void MoveTo(int client, Vec3 position) {
        room.On(client, [&] { Mine()->GetObject().SetPosition(position); });
    }
    static Ref<AvatarBase> Mine() { return AvatarPlayer::GetLocalAvatar(); }
    /// The avatar of a client's player, on whichever client asks.
    static Ref<AvatarBase> PlayerOf(int client) {
        const Ref<NetPlayer> player = Network::Client().FindPlayer(client + 1);
        return AvatarBase::FindAvatar(player);
    }
    bool In() const { return entered[size_t(room.Me())]; }
    /// Runs on the clients in the room.
    template <class Work>
    void Entered(Work work) {
        room.Each([&] {
            if (In()) work();
        });
    }
    bool AllEntered(const std::function<bool()>& done, float limitSecs = 10.0f) {
        return room.Until([&] { return !In() || done(); }, limitSecs);
    }

    Room room;
    std::string_view modeJson = R"({"template": "KillRace"})";
    Ref<KillRace> mode;
    Ref<ReadyUpTrigger> red;
    Ref<ReadyUpTrigger> blue;
    std::array<bool, 3> entered{};
};

TEST_F(RoomMatch, PlayersReadyUpAtThePlacesWhichEveryoneSeesTakenUntilTheyLeave) {
    Enter(0);
    Enter(1);
    MoveTo(0, kRedPlace);
    MoveTo(1, kBluePlace);
    ASSERT_TRUE(AllEntered([&] { return mode->ReadyPlayers().Count() == 2 && red->IsTaken() && blue->IsTaken(); }));
    Entered([&] {
        EXPECT_EQ(PlayerOf(0)->CurrentTeam(), Team::Red);
        EXPECT_EQ(PlayerOf(1)->CurrentTeam(), Team::Blue);
        EXPECT_EQ(blue->CachedAvatar(), PlayerOf(1));
    });

    MoveTo(1, kZero);
    EXPECT_TRUE(AllEntered([&] { return mode->ReadyPlayers().Count() == 1 && !blue->IsTaken(); }));
    MoveTo(1, kBluePlace);
    EXPECT_TRUE(AllEntered([&] { return mode->ReadyPlayers().Count() == 2 && blue->IsTaken(); }));

    Enter(2);
    EXPECT_TRUE(room.Until(
        2, [&] { return red->IsTaken() && blue->CachedAvatar() == PlayerOf(1); }, 1.0f))
        << "a late joiner sees who has taken each place";
    room.Kill(1);
    EXPECT_TRUE(room.Until([&] { return !blue->IsTaken() && mode->ReadyPlayers().Count() == 1; }))
        << "the master frees the place of a player who has gone";
    Entered([&] { EXPECT_TRUE(red->IsTaken()); });
}

/// Clients 0 and 1 have readied up on red and blue, and bots will take the other two places.
class MatchInARoom : public RoomMatch {
protected:
    using RoomMatch::RoomMatch;

    void SetUp() override {
        RoomMatch::SetUp();
        Enter(0);
        Enter(1);
        room.Each([&] { GameVariablesManager::SetKillCount(3); });
        room.On(0, [&] { mode->SetPlayerReady(Mine(), Team::Red, true); });
        room.On(1, [&] { mode->SetPlayerReady(Mine(), Team::Blue, true); });
        ASSERT_TRUE(room.Until(1, [&] { return mode->ReadyPlayers().Count() == 2; }));
    }

    bool StartRound() {
        room.On(0, [&] { mode->SetServerState(State::RoundStarted); });
        return AllEntered([&] { return GameMode::RoundStarted() && mode->ReadyPlayers().Count() == 4; }, 2.0f);
    }
    /// The same death, as every client that sees it registers it.
    void Kill(int killer, int target) {
        Entered([&] { mode->RegisterKill(PlayerOf(killer), PlayerOf(target), WeaponType::Hellfire, 1.0f); });
    }
    /// The view id of a bot of the round, the same on every client.
    int ABot() {
        return room.On(0, [&] {
            const Ref<AvatarBase> bot =
                mode->ReadyPlayers().Find([](const Ref<AvatarBase>& avatar) { return avatar && avatar->IsBot(); });
            return bot ? bot->ViewID() : 0;
        });
    }
    void KillBy(int killerViewID, int target) {
        Entered([&] {
            mode->RegisterKill(AvatarBase::FindAvatar(killerViewID), PlayerOf(target), WeaponType::Hellfire, 1.0f);
        });
    }
};

TEST_F(MatchInARoom, BotsFillTheRoundWhichEndsAtTheKillCountAndStartsAgain) {
    ASSERT_TRUE(StartRound());
    Entered([&] {
        EXPECT_EQ(mode->GetPlayers(Team::Red).Count(), 2);
        EXPECT_EQ(mode->GetPlayers(Team::Blue).Count(), 2);
        EXPECT_FALSE(GameMode::IsValidDamage(PlayerOf(0), PlayerOf(1))) << "the start's grace time";
    });
    room.Run(4.0f);
    Entered([&] { EXPECT_TRUE(GameMode::IsValidDamage(PlayerOf(0), PlayerOf(1))); });

    Kill(1, 0);
    Kill(1, 0);
    room.Step(3);
    Entered([&] {
        EXPECT_TRUE(GameMode::RoundStarted());
        EXPECT_EQ(GameMode::BlueTeamKills(), 2);
        EXPECT_EQ(GameMode::TotalKills(), 2) << "every client counts the kill as it registers it";
    });
    Kill(1, 0);
    EXPECT_TRUE(AllEntered([] { return GameMode::RoundOver(); }, 0.5f)) << "a kill by another than the master ends it";
    room.On(1, [&] {
        EXPECT_EQ(Mine()->GetProps<GameModeStats>()->Kills(), 3);
        EXPECT_EQ(Mine()->GetProps<GameModeStats>()->XPForLevel(), 30);
        EXPECT_TRUE(GameVariablesManager::LocalPlayerWon()) << "blue leads";
    });
    room.On(0, [&] {
        EXPECT_EQ(Mine()->GetProps<GameModeStats>()->TimesDied(), 3);
        EXPECT_EQ(GameVariablesManager::LocalPlayerKills(), 0);
        EXPECT_FALSE(GameVariablesManager::LocalPlayerWon());
        mode->SetServerState(State::WaitingForPlayers);
    });
    EXPECT_TRUE(AllEntered([&] { return GameMode::WaitingForPlayers() && mode->ReadyPlayers().Count() == 2; }));
    ASSERT_TRUE(StartRound());
    room.Run(0.5f);
    Entered([&] {
        EXPECT_TRUE(GameMode::RoundStarted()) << "the last round's kills end nothing";
        EXPECT_EQ(GameMode::TotalKills(), 0);
        EXPECT_EQ(GameMode::BlueTeamKills(), 0);
    });
}

TEST_F(MatchInARoom, ALateJoinerHasTeamsScoresAndClockWithinASecond) {
    ASSERT_TRUE(StartRound());
    Kill(0, 1);
    Kill(1, 0);
    room.Run(5.0f);
    Enter(2);
    EXPECT_TRUE(room.Until(2, [&] { return mode->ReadyPlayers().Count() == 4; }, 1.0f));
    const float remaining = room.On(0, [] { return GameMode::RoundTimerRemaining(); });
    room.On(2, [&] {
        EXPECT_TRUE(GameMode::RoundStarted());
        EXPECT_EQ(PlayerOf(0)->CurrentTeam(), Team::Red);
        EXPECT_EQ(PlayerOf(1)->CurrentTeam(), Team::Blue);
        EXPECT_EQ(mode->GetPlayers(Team::Red).Count(), 2);
        EXPECT_EQ(GameMode::RedTeamKills(), 1);
        EXPECT_EQ(GameMode::BlueTeamKills(), 1);
        EXPECT_NEAR(GameMode::RoundTimerRemaining(), remaining, 1.0f);
        EXPECT_LT(GameMode::TotalKills(), 2) << "the sum of the teams is no avatar's count";
    });
}

TEST_F(MatchInARoom, ALateJoinerWhoTakesTheMatchOverEndsNoRoundEarly) {
    room.Each([] { GameVariablesManager::SetKillCount(2); });
    ASSERT_TRUE(StartRound());
    Kill(0, 1);
    Kill(1, 0);
    Enter(2);
    ASSERT_TRUE(room.Until(2, [&] { return mode->ReadyPlayers().Count() == 4; }, 1.0f));
    room.On(0, [] { Network::Client().SetMasterClient(*Network::Client().FindPlayer(3)); });
    ASSERT_TRUE(room.Until(2, [] { return Network::IsMasterClient(); }, 1.0f));
    room.Run(1.0f);
    Entered([&] { EXPECT_TRUE(GameMode::RoundStarted()) << "two kills by two avatars reach no count of 2"; });
}

TEST_F(MatchInARoom, WhenTheMasterGoesTheRoundStillEndsOnTime) {
    Enter(2);
    ASSERT_TRUE(StartRound());
    const float end = room.On(1, [] { return GameMode::SystemTime() + GameMode::RoundTimerRemaining(); });
    room.Run(5.0f);
    Kill(1, 0);
    room.Run(5.0f);
    room.Kill(0);
    room.Run(15.0f);
    Entered([&] { EXPECT_TRUE(GameMode::RoundStarted()); });
    EXPECT_TRUE(room.Until([] { return GameMode::RoundOver(); }, 10.0f));
    Entered([&] {
        EXPECT_NEAR(GameMode::SystemTime(), end, 0.5f);
        EXPECT_EQ(GameMode::NumReadyHumanPlayers(), 1) << "the master's player has left the match";
        EXPECT_EQ(mode->ReadyPlayers().Count(), 4) << "and a bot has taken the place";
        EXPECT_EQ(mode->GetPlayers(Team::Red).Count(), 2);
    });
}

/// Over links that lose a tenth of what they carry, each way.
class ALossyMatchInARoom : public MatchInARoom {
protected:
    ALossyMatchInARoom() : MatchInARoom({.delayMs = 150, .loss = 0.1f}) {}
};

// The kill that ends the round is the last change of a record. Its news goes out after the round's end, and over a
// lossy link it waits for its resends, each later than the last: seconds, but it comes to every client.
TEST_F(ALossyMatchInARoom, EveryClientComesToHaveTheKillThatEndedTheRound) {
    Enter(2);
    ASSERT_TRUE(StartRound());
    room.Run(4.0f);
    const int bot = ABot();
    for (int kill = 0; kill < 3; ++kill) {
        KillBy(bot, 1);
        room.Run(1.0f);
    }
    ASSERT_TRUE(AllEntered([] { return GameMode::RoundOver(); }, 5.0f));
    EXPECT_TRUE(
        AllEntered([&] { return AvatarBase::FindAvatar(bot)->Kills() == 3 && PlayerOf(1)->Deaths() == 3; }, 20.0f));
}

// The master falls silent as a player comes in: the server forwards the newcomer's request for the match to it until it
// takes it for gone, and the next master must be asked again.
TEST_F(MatchInARoom, ALateJoinerWhoseMasterVanishesBeforeAnsweringHasTheMatchFromTheNext) {
    ASSERT_TRUE(StartRound());
    Kill(0, 1);
    room.Kill(0);
    entered[0] = false;
    Arrive(2);
    ASSERT_TRUE(room.Until(1, [] { return Network::IsMasterClient(); }, 10.0f)) << "the server kept the old master";
    EXPECT_TRUE(room.Until(2, [&] { return GameMode::RoundStarted(); }, 3.0f)) << "the newcomer never had the match";
    EXPECT_TRUE(AllEntered([&] { return mode->ReadyPlayers().Count() == 4; }, 5.0f));
    room.On(2, [&] {
        EXPECT_EQ(GameMode::RedTeamKills(), 1);
        EXPECT_EQ(PlayerOf(1)->CurrentTeam(), Team::Blue);
    });
}

/// As a level has it: the lobby's all-ready flow starts the round, once the players and the bots fill every place.
class ALobbyInARoom : public RoomMatch {
protected:
    ALobbyInARoom() {
        modeJson = R"({"template": "KillRace", "KillRace": {"allPlayersReadyActions": "#allReady"},
            "ActionFlow#allReady": {"actionName": "allReady", "nodes": [
                {"AdvanceGameMode": {"gameMode": ".", "state": "RoundStarted"}}]}})";
    }
};

// A late joiner takes the room over from a master who then vanishes, and the places fill again without them.
TEST_F(ALobbyInARoom, WhereALateJoinerTakesTheRoundOverItEndsOnItsOwnTimeAndStartsNoAgain) {
    Enter(0);
    Enter(1);
    room.On(0, [&] { mode->SetPlayerReady(Mine(), Team::Red, true); });
    room.On(1, [&] { mode->SetPlayerReady(Mine(), Team::Blue, true); });
    ASSERT_TRUE(room.Until(0, [&] { return mode->ReadyPlayers().Count() == 2; }));
    room.On(0, [&] { mode->ValidateTeams(); });  // the bots of the free places make all ready
    ASSERT_TRUE(AllEntered([] { return GameMode::RoundStarted(); }, 3.0f)) << "all ready did not start the round";
    const float end = room.On(0, [] { return GameMode::SystemTime() + GameMode::RoundTimerRemaining(); });

    room.Run(4.0f);
    Enter(2);
    ASSERT_TRUE(room.Until(2, [&] { return mode->ReadyPlayers().Count() == 4; }, 1.0f));
    const std::vector<float> ends = room.Each([] { return GameMode::SystemTime() + GameMode::RoundTimerRemaining(); });
    for (const float seen : ends) EXPECT_NEAR(seen, end, 1.0f) << "a late joiner sees the time left";

    room.On(0, [] { Network::Client().SetMasterClient(*Network::Client().FindPlayer(3)); });
    ASSERT_TRUE(room.Until(2, [] { return Network::IsMasterClient(); }, 1.0f));
    room.Kill(0);
    entered[0] = false;
    ASSERT_TRUE(
        AllEntered([&] { return mode->ReadyPlayers().Count() == 4 && GameMode::NumReadyHumanPlayers() == 2; }, 10.0f))
        << "a bot has not taken the place of the player who went";
    ASSERT_TRUE(AllEntered([] { return GameMode::RoundOver(); }, 60.0f)) << "the round did not end";
    Entered([&] {
        EXPECT_NEAR(GameMode::SystemTime(), end, kWholeSecond);
        EXPECT_EQ(mode->allReady, room.Me() == 2 ? 0 : 1) << "the round was started again";
    });
}

/// As a level has it: every client runs the flows of the lobby and of a round's end, and a moment later they start the
/// round and open the lobby again (where a level would load the next), which only the master's can.
class AMatchWhoseMasterGoes : public RoomMatch {
protected:
    AMatchWhoseMasterGoes() {
        modeJson = R"({"template": "KillRace",
            "KillRace": {"waitingForPlayersActions": "#waiting", "roundOverActions": "#over"},
            "ActionFlow#waiting": {"actionName": "waiting", "nodes": [
                {"WaitForSeconds": {"seconds": 2}},
                {"AdvanceGameMode": {"gameMode": ".", "state": "RoundStarted"}}]},
            "ActionFlow#over": {"actionName": "over", "nodes": [
                {"WaitForSeconds": {"seconds": 2}},
                {"AdvanceGameMode": {"gameMode": ".", "state": "WaitingForPlayers"}}]}})";
    }
    void EnterAll() {
        for (int client = 0; client < 3; ++client) Enter(client);
    }
    /// The master falls silent, and the others' flows of the state run out before the server gives the room to the
    /// next, who is client 1.
    void MasterGoesIn(State state) {
        room.Kill(0);
        entered[0] = false;
        room.Run(2.5f);  // the server waits 3 s for a silent master
        Entered([&] {
            ASSERT_FALSE(Network::IsMasterClient());
            EXPECT_EQ(mode->serverState(), state) << "the old master moved the match on before it went";
            EXPECT_FALSE(mode->waitingForPlayersActions->IsRunning() || mode->roundOverActions->IsRunning())
                << "a flow is still on its way";
        });
        ASSERT_TRUE(room.Until(1, [] { return Network::IsMasterClient(); }, 10.0f)) << "the server kept the old master";
    }
};

TEST_F(AMatchWhoseMasterGoes, InTheLobbyHasTheRoundStartedByTheNext) {
    EnterAll();
    MasterGoesIn(State::WaitingForPlayers);
    EXPECT_TRUE(AllEntered([] { return GameMode::RoundStarted(); }, 5.0f)) << "the lobby waits for ever";
    room.Run(3.0f);
    Entered([&] { EXPECT_EQ(mode->ReadyPlayers().Count(), 4) << "the new master's round has bots in every place"; });
}

TEST_F(AMatchWhoseMasterGoes, AtTheRoundsEndHasTheNextLobbyOpenedByTheNext) {
    EnterAll();
    ASSERT_TRUE(AllEntered([] { return GameMode::RoundStarted(); }, 5.0f));
    room.On(0, [&] { mode->EndTheRound(); });
    ASSERT_TRUE(AllEntered([] { return GameMode::RoundOver(); }, 1.0f));
    MasterGoesIn(State::RoundOver);
    EXPECT_TRUE(AllEntered([] { return GameMode::WaitingForPlayers(); }, 5.0f)) << "the scores show for ever";
}

// The master falls silent as two players come: nobody is left to tell the next master, one of them, of the lobby.
TEST_F(AMatchWhoseMasterGoes, BeforeAnsweringNewcomersHasTheLobbyOpenedAgainByTheNext) {
    Enter(0);
    room.Kill(0);
    entered[0] = false;
    Arrive(1);
    Arrive(2);
    ASSERT_TRUE(room.Until(1, [] { return Network::IsMasterClient(); }, 10.0f)) << "the server kept the old master";
    EXPECT_TRUE(AllEntered([] { return GameMode::WaitingForPlayers(); }, 2.0f)) << "the new master has no lobby";
    EXPECT_TRUE(AllEntered([] { return GameMode::RoundStarted(); }, 5.0f)) << "the new master's flow did not run";
}

TEST_F(MatchInARoom, ALateJoinerWithAnotherTimeLimitSeesTheMastersTimeLeftAndEndsTheRoundOnIt) {
    room.On(0, [&] { mode->defaultRoundTimeoutSecs = 12.0f; });  // as the developer's console sets it, here alone
    ASSERT_TRUE(StartRound());
    const float end = room.On(0, [] { return GameMode::SystemTime() + GameMode::RoundTimerRemaining(); });
    room.Run(2.0f);
    Enter(2);
    const float seen = room.On(2, [] { return GameMode::SystemTime() + GameMode::RoundTimerRemaining(); });
    EXPECT_NEAR(seen, end, 1.0f);
    room.On(0, [] { Network::Client().SetMasterClient(*Network::Client().FindPlayer(3)); });
    ASSERT_TRUE(room.Until(2, [] { return Network::IsMasterClient(); }, 1.0f));
    room.Kill(0);
    entered[0] = false;
    ASSERT_TRUE(AllEntered([] { return GameMode::RoundOver(); }, 30.0f)) << "the round did not end";
    Entered([&] { EXPECT_NEAR(GameMode::SystemTime(), end, kWholeSecond); });
}

// A late joiner whose question reaches the master while the round's start is on its way back to the master.
class AStartDuringTheJoin : public MatchInARoom, public testing::WithParamInterface<int> {};

TEST_P(AStartDuringTheJoin, GivesTheJoinerTheRoundsWholeTime) {
    room.Run(4.0f);  // the room's clock is past the first seconds, so that a start taken for 0 shows
    Arrive(2);
    room.Step(GetParam());
    room.On(0, [&] { mode->SetServerState(State::RoundStarted); });
    ASSERT_TRUE(room.Until(2, [&] { return GameMode::RoundStarted(); }));
    room.Run(1.0f);
    const std::vector<float> ends = room.Each([] { return GameMode::SystemTime() + GameMode::RoundTimerRemaining(); });
    EXPECT_NEAR(ends[2], ends[0], 1.0f);
}

INSTANTIATE_TEST_SUITE_P(FramesLater, AStartDuringTheJoin, testing::Values(0, 2, 4, 6));

// Records that change while a late joiner comes in: a player's, which its owner sends, and a bot's, which the master
// sends. Whatever the joiner heard before the master's answer, it ends with every record as the room has it.
class AChangeDuringTheJoin : public MatchInARoom, public testing::WithParamInterface<int> {
protected:
    /// Each ready avatar's view id, kills and deaths, in the order of the view ids, as this client has them.
    static std::vector<int> Records() {
        std::vector<std::array<int, 3>> rows;
        for (const Ref<AvatarBase>& avatar : GameMode::Get()->ReadyPlayers()) {
            if (avatar) rows.push_back({avatar->ViewID(), avatar->Kills(), avatar->Deaths()});
        }
        std::ranges::sort(rows);
        std::vector<int> flat;
        for (const auto& row : rows) flat.insert(flat.end(), row.begin(), row.end());
        return flat;
    }
};

TEST_P(AChangeDuringTheJoin, LeavesTheJoinerWithEveryRecordAsTheRoomHasIt) {
    ASSERT_TRUE(StartRound());
    room.Run(4.0f);
    const int bot = ABot();
    KillBy(bot, 1);
    Kill(1, 0);
    room.Run(1.0f);
    Arrive(2);
    room.Step(GetParam());
    KillBy(bot, 0);
    Kill(0, 1);
    ASSERT_TRUE(room.Until(2, [&] { return mode->ReadyPlayers().Count() == 4; }));
    room.Run(2.0f);
    const std::vector<std::vector<int>> seen = room.Each([] { return Records(); });
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_EQ(seen[2], seen[0]);
}

INSTANTIATE_TEST_SUITE_P(FramesLater, AChangeDuringTheJoin, testing::Values(0, 3, 8, 16, 30));

// A late joiner's own death, which only its owner counts and sends: some frames after it readies in the running round,
// while the others may still be taking the ready in; and just before the round's end, over a lossy link.
class AJoinersDeath : public MatchInARoom, public testing::WithParamInterface<int> {
protected:
    explicit AJoinersDeath(LinkQuality quality = {.delayMs = 30}) : MatchInARoom(quality) {}

    void JoinAndReady() {
        ASSERT_TRUE(StartRound());
        room.Run(4.0f);
        Enter(2);
        room.On(2, [&] { mode->SetPlayerReady(Mine(), Team::Red, true); });
    }
    /// Whether every client has the joiner ready and dead once.
    bool AllHaveTheDeath(float limitSecs) {
        return AllEntered([&] { return mode->IsAvatarReady(PlayerOf(2)) && PlayerOf(2)->Deaths() == 1; }, limitSecs);
    }
};

TEST_P(AJoinersDeath, SoonAfterItReadiesReachesEveryClient) {
    JoinAndReady();
    room.Step(GetParam());
    room.On(0, [&] { PlayerOf(2)->KillOffPlayer(); });
    EXPECT_TRUE(AllHaveTheDeath(2.0f));
}

INSTANTIATE_TEST_SUITE_P(FramesLater, AJoinersDeath, testing::Values(0, 1, 2, 3, 5, 10, 30));

class ALossyJoinersDeath : public AJoinersDeath {
protected:
    ALossyJoinersDeath() : AJoinersDeath({.delayMs = 150, .loss = 0.1f}) {}
};

TEST_P(ALossyJoinersDeath, JustBeforeTheRoundsEndReachesEveryClient) {
    JoinAndReady();
    ASSERT_TRUE(AllEntered([&] { return mode->IsAvatarReady(PlayerOf(2)); }, 5.0f));
    room.Run(1.0f);
    const int bot = ABot();
    KillBy(bot, 0);
    KillBy(bot, 1);
    room.Run(1.0f);
    room.Step(GetParam());
    room.On(0, [&] { PlayerOf(2)->KillOffPlayer(); });
    room.Step(GetParam() % 3);
    KillBy(bot, 0);
    ASSERT_TRUE(AllEntered([] { return GameMode::RoundOver(); }, 5.0f));
    EXPECT_TRUE(AllHaveTheDeath(20.0f));
    Entered([] { EXPECT_TRUE(GameMode::RoundOver()) << "the death came only after the round's end had passed"; });
}

INSTANTIATE_TEST_SUITE_P(FramesLater, ALossyJoinersDeath, testing::Values(0, 1, 2, 4, 7, 12));

TEST_F(MatchInARoom, WhatOnlyTheMasterSendsIsTakenFromNoOneElse) {
    ASSERT_TRUE(StartRound());
    const std::vector<int> allReady = room.Each([&] { return mode->allReady; });
    room.On(1, [&] {
        using enum GameMode::NetworkMsg;
        mode->netView->CallByName("SendGameModeMessage", To::Others, {int(RoundOver)});
        mode->netView->CallByName("SendGameModeMessage", To::Others, {int(SyncKills), 50, 50});
        mode->netView->CallByName("SendGameModeMessage", To::Others, {int(BroadcastAllowBots), 0});
        mode->netView->CallByName("SendGameModeMessage", To::Others, {int(AllPlayersReady)});
        mode->netView->CallByName("OnSetServerState", To::Others, {int(State::RoundOver)});
    });
    room.On(0, [&] { mode->netView->CallByName("OnSetServerState", To::Others, {int(State::RoundOver) + 5}); });
    room.Run(0.5f);
    Entered([&] {
        EXPECT_TRUE(GameMode::RoundStarted());
        EXPECT_FALSE(GameVariablesManager::GameOver());
        EXPECT_EQ(GameMode::RedTeamKills(), 0);
        EXPECT_TRUE(mode->allowBots);
        EXPECT_EQ(mode->allReady, allReady[size_t(room.Me())]);
    });
    // A request to switch the bots off is anyone's to make, and the master's to carry out for all.
    room.On(1, [&] { mode->ToggleAllowBots(); });
    EXPECT_TRUE(AllEntered([&] { return !mode->allowBots && mode->ReadyPlayers().Count() == 2; }, 1.0f));
}

// A player who readies while a late joiner's request for the match is on its way: the joiner hears of the ready before
// the master's answer, which was written before it, and must not let the answer undo it.
class AReadyDuringTheJoin : public RoomMatch, public testing::WithParamInterface<int> {
protected:
    /// Client 2 joins and asks for the match; some frames later client 1 sends what it is given. Gives each client's
    /// count of ready avatars once the joiner has its answer.
    std::vector<int> ReadyCountsAfter(const std::function<void()>& fromClient1) {
        Enter(0);
        Enter(1);
        Arrive(2);  // which asks the master for the match
        room.Step(GetParam());
        room.On(1, fromClient1);
        EXPECT_TRUE(room.Until(2, [&] { return mode->serverState() != State::Undefined; }));
        room.Run(1.0f);
        return room.Each([&] { return mode->ReadyPlayers().Count(); });
    }
};

TEST_P(AReadyDuringTheJoin, LeavesTheJoinerSeeingThePlayerReady) {
    EXPECT_EQ(ReadyCountsAfter([&] { mode->SetPlayerReady(Mine(), Team::Blue, true); }), (std::vector<int>{1, 1, 1}));
}

TEST_P(AReadyDuringTheJoin, ForSomeoneElsesAvatarIsNotTakenThenNorWithTheAnswer) {
    const auto readyAnother = [&] {
        mode->netView->Call(&GameMode::SetAvatarReady, To::All, PlayerOf(0)->ViewID(), true, Team::Red, true);
    };
    EXPECT_EQ(ReadyCountsAfter(readyAnother), (std::vector<int>{0, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(FramesLater, AReadyDuringTheJoin, testing::Values(1, 2, 4, 6));

}  // namespace
}  // namespace qh
