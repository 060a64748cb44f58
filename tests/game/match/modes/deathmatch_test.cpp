/*
 * Checks the free-for-all rules first on one offline master client, then in a room of three
 * clients with simulated delay, and last with bots, pads and rounds that start by themselves.
 * CountedDeathmatch stands in for the mode throughout, so a test can see which bots were asked for
 * and can make their spawning fail. In the rooms an avatar is known by its view id, which each
 * client looks up for itself, and a kill is registered separately on each client rather than sent.
 * The order of joining matters: client 0 comes first and acts as the master until a test hands
 * that role on.
 */
#include "game/match/modes/deathmatch.h"

#include "game/app/game_manager.h"
#include "game/app/profile/player_profile.h"
#include "game/app/profile/save_game.h"
#include "game/match/match_fixture.h"
#include "game/match/triggers/ready_up_trigger.h"
#include "support/hands.h"
#include "support/room.h"

namespace qh {
namespace {

using State = GameMode::ServerState;

/// Writes down each bot that it is asked for, and makes it unless told to fail.
struct CountedDeathmatch : Deathmatch {
    // The request is written down before failSpawns is looked at, so a failed attempt is counted
    // like a successful one.
    Ref<AvatarBase> SpawnBot(Ref<Object> botPrefab, Team team) override {
        spawned.push_back({botPrefab->Name(), team});
        return failSpawns ? nullptr : Deathmatch::SpawnBot(botPrefab, team);
    }
    using GameMode::maxTotalAvatars;

    // Template name and team of each request, in the order they were made; its size is the number
    // of attempts, not of bots alive.
    std::vector<std::pair<std::string, Team>> spawned;
    bool failSpawns = false;
};

// Nothing here starts a round by itself, so the tests set the server state where they need one.
// The three bot templates differ in name alone, which is enough to follow the rotation.
constexpr std::string_view kDeathmatch = R"({"name": "Match", "NetView": {}, "CountedDeathmatch": {
    "numPlayersAndBots": 8, "allowBots": true, "botPrefabs": ["@FighterBot", "@FighterBot2", "@FighterBot3"],
    "defaultRoundTimeoutSecs": 300, "delayBeforeStartSecs": 5}})";

// Has to run before a CountedDeathmatch is added to the stage, because the scene text names that
// type and refers to the bot templates registered here.
void DefineDeathmatch(Stage& stage) {
    DefineMatch(stage);
    Types::Register<CountedDeathmatch>();
    stage.DefineTemplate("FighterBot2", R"({"NetView": {}, "AvatarBot": {}})");
    stage.DefineTemplate("FighterBot3", R"({"NetView": {}, "AvatarBot": {}})");
    stage.Add(R"({"template": "Game/GameVariables"})");
    NetworkTypes::RegisterNetworkType<GameMode::GameModeData>(65, "GameMode.GameModeData");
}

/// One client, master of an offline room, with a free-for-all for eight.
class AFreeForAll : public testing::Test {
protected:
    AFreeForAll() {
        DefineDeathmatch(stage);
        // The room exists before the mode is switched on, so the mode finds this client already
        // its master.
        Network::Client().SetOffline(true);
        Network::Client().CreateRoom("match");
        mode = &StartMode<CountedDeathmatch>(stage, kDeathmatch);
    }
    // Also readies bots, given a bot template as the kind. Such a bot does not pass through
    // SpawnBot, so it leaves no entry in spawned.
    Ref<AvatarBase> Ready(std::string_view kind = "Fighter") {
        const Ref<AvatarBase> avatar = Network::Instantiate(kind, kZero, kIdentity)->GetComponent<AvatarBase>();
        stage.Step();  // a player takes its starting team as it starts
        mode->SetAvatarReady(avatar->ViewID(), true, Team::Undefined, true);
        return avatar;
    }
    int Bots() {
        int bots = 0;
        // A null entry in the ready list counts as no bot; otherwise the bool adds 0 or 1.
        for (const Ref<AvatarBase>& avatar : mode->ReadyPlayers()) bots += avatar && avatar->IsBot();
        return bots;
    }

    Stage stage;
    Ref<CountedDeathmatch> mode;
};

// Three players under a cap of eight leave 8 - 3 = 5 places, hence five requests from one call.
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
        // Just the step from one template to the next is checked, so the rotation may begin
        // anywhere: after FighterBot3, index 2, comes (2 + 1) % 3 = 0, FighterBot again.
        if (i > 0) EXPECT_EQ(indexOf(mode->spawned[i].first), (indexOf(mode->spawned[i - 1].first) + 1) % 3) << i;
    }

    // The new bots get half a second to become ready before they are counted: 3 players + 5 bots =
    // 8.
    stage.Run(0.5f);
    EXPECT_EQ(mode->ReadyPlayers().Count(), 8);
    EXPECT_EQ(Bots(), 5);
    mode->ValidateTeams();
    EXPECT_EQ(mode->spawned.size(), 5u) << "at the cap nothing changes";
}

TEST_F(AFreeForAll, OverTheCapTakesAwayTheFirstBotsOnly) {
    // The cap goes up by one so that nine can be ready at once, 1 + 6 bots and 2 players; lowering
    // it to 8 afterwards leaves exactly one too many.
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
    // The bot that readied first is the one to go. The six later bots and the two players make up
    // the remaining eight.
    EXPECT_FALSE(mode->IsReady(first));
    for (const Ref<AvatarBase>& bot : others) EXPECT_TRUE(mode->IsReady(bot));
    // Trimming must not ask for a replacement, or the match would swing between removing and
    // filling.
    EXPECT_TRUE(mode->spawned.empty());
}

TEST_F(AFreeForAll, WithoutBotsEveryBotGoesAndHumansNeverDo) {
    for (int i = 0; i < 3; ++i) Ready();
    for (int i = 0; i < 2; ++i) Ready("FighterBot");
    // Five are ready under a cap of eight, so it is the switch alone, and not a lack of room, that
    // removes the two bots.
    mode->allowBots = false;
    mode->ValidateTeams();
    EXPECT_EQ(Bots(), 0);
    EXPECT_EQ(mode->ReadyPlayers().Count(), 3);

    mode->allowBots = true;
    // Now the three players alone exceed the cap. The bot is removed, but that still leaves 3 over
    // 2, and the mode logs this instead of dropping a player.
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
    // One player is ready, so there are 8 - 1 = 7 places and one attempt for each. A null result
    // neither stops the loop nor is tried again, which keeps the filling finite.
    EXPECT_EQ(mode->spawned.size(), 7u) << "each failure is logged, and the filling goes on";
    EXPECT_TRUE(stage.log.Contains("[Deathmatch] Failed to spawn bot"));

    // Cleared so that the last check speaks of the second call alone. With no templates there is
    // not even a request, though seven places are still free.
    mode->spawned.clear();
    mode->botPrefabs.clear();
    mode->ValidateTeams();
    EXPECT_TRUE(mode->spawned.empty());
}

TEST_F(AFreeForAll, RulesOfTheMode) {
    const Ref<AvatarBase> one = Ready();
    const Ref<AvatarBase> other = Ready();
    // Both get the same team on purpose: a mode that judged kills by team would refuse this one.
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
    // Each client gets its stage and mode, but just the first few join, in order, which leaves the
    // others free to arrive late. Bots are off so that the scores come from the players alone.
    void Start(int joined) {
        room.Each([&](Stage& stage) {
            DefineDeathmatch(stage);
            AddHands(stage);
            stage.DefineTemplate("Gunfighter", R"({"NetView": {}, "AvatarPlayer": {"entType": "Player"}})");
            mode = &stage.Add<CountedDeathmatch>(kDeathmatch);
            mode->allowBots = false;
        });
        for (int client = 0; client < joined; ++client) Join(client);
        // The state is set on client 0, the first to join, and the others must learn of it through
        // the room, so each is waited for.
        room.On(0, [&] { mode->SetServerState(State::RoundStarted); });
        for (int client = 0; client < joined; ++client) {
            EXPECT_TRUE(room.Until(client, [] { return GameMode::RoundStarted(); }));
        }
    }
    // The first wait lets the avatar reach the other clients before its ready does; the second
    // lets the ready spread. Both are long beside the 50 ms delay.
    void Join(int client) {
        room.Join(client);
        avatars[size_t(client)] = room.On(client, [&] { return ArriveForThreeKills(*mode, "Gunfighter"); });
        room.Run(0.5f);
        room.On(client, [&] { mode->SetPlayerReady(AvatarPlayer::GetLocalAvatar(), Team::Undefined, true); });
        room.Run(0.5f);
    }
    /// What a death does on each client that sees it.
    void Kill(int killer, int target) {
        // Killer and target are client numbers here. They are turned into view ids and then into
        // each client's own copy of the avatar.
        room.Each([&] {
            mode->RegisterKill(AvatarBase::FindAvatar(avatars[size_t(killer)]),
                               AvatarBase::FindAvatar(avatars[size_t(target)]), WeaponType::Hellfire, 1.0f);
        });
        // A single step and no more, so that a test can check what the master does in the very
        // frame of the kill.
        room.Step();
    }
    // Asks all three clients, including one that has not joined, so it can hold only once the
    // third is in the running round too.
    bool RoundOn() {
        return room.Each([] { return GameMode::RoundStarted(); }) == std::vector<bool>(3, true);
    }

    Room room{3, {.delayMs = 50}};
    // Assigned during each client's setup, and used after that just inside work that the room runs
    // on a client.
    Ref<CountedDeathmatch> mode;
    // View ids of the players' avatars, indexed by client.
    std::array<int, 3> avatars{};
};

TEST_F(ADeathmatchRoom, EndsAtOnceWhenOneAvatarReachesTheCountNotWhenTheSumDoes) {
    Start(3);
    // Clients 1 and 2 end up with two kills each. The sum of 4 is past the goal of 3, but the best
    // count is 2, which is what TotalKills gives.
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
    // Two kills, one short of the goal, are scored before client 2 is there to see them joined to
    // the room.
    Kill(1, 0);
    Kill(1, 0);
    Join(2);
    EXPECT_TRUE(room.Until(2, [] { return GameMode::RoundStarted(); }));
    room.On(0, [&] { Network::Client().SetMasterClient(*Network::Client().Players()[2]); });
    EXPECT_TRUE(room.Until(2, [] { return Network::IsMasterClient(); }));
    // Gives the new master time to judge the round by its own figures; a count built up wrongly on
    // joining would end it here.
    room.Run(1.0f);
    EXPECT_TRUE(RoundOn());
    // An upper bound, because the point is that the newcomer does not count too many.
    EXPECT_LE(room.On(2, [] { return GameMode::TotalKills(); }), 2);
    EXPECT_EQ(room.On(2, [&] { return mode->ReadyPlayers().Count(); }), 3);
}

/// A free-for-all of four that starts, ends and starts again by itself: a race to three kills that lasts at most 20 s,
/// with bots in the places that no player takes.
constexpr std::string_view kRunningDeathmatch = R"({"name": "Match", "NetView": {}, "CountedDeathmatch": {
    "numPlayersAndBots": 4, "allowBots": true, "botPrefabs": ["@FighterBot", "@FighterBot2"],
    "autoStartRound": true, "autoRestartRound": true, "delayBeforeStartSecs": 3, "delayToShowScoresSecs": 4,
    "defaultRoundTimeoutSecs": 20}})";

/// Clients 0 and 1 ready up at the level's pads for the running free-for-all; client 2 may come later.
class ADeathmatchWithBots : public testing::Test {
protected:
    // Must match defaultRoundTimeoutSecs in kRunningDeathmatch.
    static constexpr float kRoundSecs = 20.0f;
    // One pad for each of clients 0 and 1, far enough apart that an avatar stands on one at a
    // time.
    static constexpr Vec3 kPads[] = {{5.0f, 0.0f, 0.0f}, {-5.0f, 0.0f, 0.0f}};

    void SetUp() override {
        room.Each([&](Stage& stage) {
            DefineDeathmatch(stage);
            AddHands(stage);
            mode = &stage.Add<CountedDeathmatch>(kRunningDeathmatch);
            // Lobby and pads are made switched off so that each pad has its parent, place and mode
            // before it wakes; the lobby goes on last.
            Object& lobby = stage.Add(R"({"name": "Lobby", "active": false})");
            for (size_t i = 0; i < std::size(kPads); ++i) {
                Object& pad = stage.Add(R"({"template": "Match/ReadyPad", "active": false})");
                pad.SetParent(&lobby);
                pad.SetPosition(kPads[i]);
                pads[i] = pad.GetComponent<ReadyUpTrigger>();
                pads[i]->gameMode = mode;
                pad.SetActive(true);
            }
            lobby.SetActive(true);
            // A level's flows put its pads away while a round runs: the round's respawn takes the players off them,
            // and a player who steps off a pad leaves the match.
            GameMode::OnRoundStarted.Subscribe(&stage, [&lobby](Ref<GameMode>) { lobby.SetActive(false); });
            GameMode::OnGameModeRestarted.Subscribe(&stage, [&lobby](Ref<GameMode>) { lobby.SetActive(true); });
        });
        Enter(0);
        Enter(1);
        room.Run(0.5f);  // each avatar arrives everywhere
        for (int client = 0; client < 2; ++client) {
            // Each client moves its own avatar, and standing on the pad is what readies it; no
            // ready call is made here.
            room.On(client, [&] { AvatarPlayer::GetLocalAvatar()->GetObject().SetPosition(kPads[size_t(client)]); });
        }
        ASSERT_TRUE(AllEntered(
            [&] { return mode->ReadyPlayers().Count() == 2 && pads[0]->IsTaken() && pads[1]->IsTaken(); }, 1.0f));
        // Both are ready well within the 3 s start delay, so the round must not have begun yet.
        Entered([] { EXPECT_TRUE(GameMode::WaitingForPlayers()); });
    }
    // Leaves the avatar unready: a client that enters later is in the room but not in the match
    // until a test readies it.
    void Enter(int client) {
        entered[size_t(client)] = true;
        room.Join(client);
        avatars[size_t(client)] = room.On(client, [&] { return ArriveForThreeKills(*mode, "Fighter"); });
    }
    /// Runs on the clients in the room.
    template <class Work>
    void Entered(Work work) {
        room.Each([&] {
            // Skips clients that have not come yet or have been killed, whose state says nothing
            // about the match.
            if (entered[size_t(room.Me())]) work();
        });
    }
    bool AllEntered(const std::function<bool()>& done, float limitSecs = 10.0f) {
        // A client outside the room counts as done, or the wait would run to its limit because of
        // it.
        return room.Until([&] { return !entered[size_t(room.Me())] || done(); }, limitSecs);
    }
    /// Waits for the round to start by itself and the bots to take their places, and names the bots.
    bool RoundStartsWithBots() {
        // Five seconds cover the 3 s start delay. The bots are given a further second, since they
        // may take their places after the start.
        if (!AllEntered([] { return GameMode::RoundStarted(); }, 5.0f)) return false;
        if (!AllEntered([&] { return mode->ReadyPlayers().Count() == 4; }, 1.0f)) return false;
        // Read on client 0, so call this only while that client is alive. Having no bots at all
        // gives false.
        bots = room.On(0, [&] {
            std::vector<int> ids;
            for (const Ref<AvatarBase>& avatar : mode->ReadyPlayers()) {
                if (avatar && avatar->IsBot()) ids.push_back(avatar->ViewID());
            }
            return ids;
        });
        return !bots.empty();
    }
    /// The same death, as every client that sees it registers it.
    void Kill(int killer, int target) {
        // Unlike the Kill of ADeathmatchRoom, this one takes view ids, so that bots can kill and
        // be killed too.
        Entered([&] {
            mode->RegisterKill(AvatarBase::FindAvatar(killer), AvatarBase::FindAvatar(target), WeaponType::Hellfire,
                               1.0f);
        });
        room.Step();
    }
    static int KillsOf(int viewID) {
        const Ref<AvatarBase> avatar = AvatarBase::FindAvatar(viewID);
        const auto stats = avatar ? avatar->GetProps<GameModeStats>() : nullptr;
        // -1 tells an avatar or stats not found on this client from a true count of zero.
        return stats ? stats->Kills() : -1;
    }

    Room room{3, {.delayMs = 40}};
    Ref<CountedDeathmatch> mode;
    std::array<Ref<ReadyUpTrigger>, 2> pads;
    std::array<int, 3> avatars{};
    // View ids for the current round; RoundStartsWithBots must refresh them, because the bots are
    // replaced between rounds.
    std::vector<int> bots;
    // Kept by hand: Enter sets an entry, and a test that kills a client must clear it.
    std::array<bool, 3> entered{};
};

TEST_F(ADeathmatchWithBots, RunsRoundAfterRoundToTheKillCountOrTheTimeLimitAndSavesTheExperience) {
    ASSERT_TRUE(RoundStartsWithBots());
    ASSERT_EQ(bots.size(), 2u);
    Entered([&] {
        for (const int bot : bots) EXPECT_EQ(AvatarBase::FindAvatar(bot)->CurrentTeam(), Team::Blue);
        EXPECT_EQ(GameMode::NumReadyHumanPlayers(), 2);
        EXPECT_FALSE(GameMode::IsValidDamage(AvatarBase::FindAvatar(avatars[0]), AvatarBase::FindAvatar(avatars[1])))
            << "the start's grace time";
    });
    // Outlasts the grace time, so that damage counts from here on.
    room.Run(4.0f);
    Entered([&] {
        EXPECT_TRUE(GameMode::IsValidDamage(AvatarBase::FindAvatar(avatars[0]), AvatarBase::FindAvatar(bots[0])));
    });

    // After these four, avatars[1] has 2 kills, avatars[0] and bots[0] have 1 each and bots[1] has
    // none, with one death apiece.
    Kill(avatars[1], avatars[0]);
    Kill(bots[0], avatars[1]);  // the master counts its bot's kill
    Kill(avatars[0], bots[1]);
    Kill(avatars[1], bots[0]);
    room.Run(1.0f);
    Entered([&] {
        EXPECT_TRUE(GameMode::RoundStarted());
        EXPECT_EQ(GameMode::TotalKills(), 2) << "the best avatar's count, on every client";
        EXPECT_EQ(KillsOf(avatars[0]), 1);
        EXPECT_EQ(KillsOf(avatars[1]), 2);
        EXPECT_EQ(KillsOf(bots[0]), 1);
    });
    // The final standings are 3 kills to 1 death for avatars[1], 1 to 1 for avatars[0] and
    // bots[0], and 0 to 2 for bots[1].
    Kill(avatars[1], bots[1]);
    EXPECT_TRUE(AllEntered([] { return GameMode::RoundOver(); }, 0.5f)) << "a player's third kill ends it";
    const float roundOver = room.On(0, [] { return GameMode::SystemTime(); });

    // 10 a kill, 75 to take part, and 250 for the first kill-death rank and 150 for the second, which client 0 shares
    // with a bot of the same kills and deaths.
    const std::vector<int> xp = room.Each([&] {
        const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
        // Client 2 is not in the room and gives -1, which keeps the results indexed by client.
        return local && entered[size_t(room.Me())] ? local->XPEarned() : -1;
    });
    // 355 for the winner and 235 for client 0.
    EXPECT_EQ(xp[1], 30 + 75 + 250);
    EXPECT_EQ(xp[0], 10 + 75 + 150);
    Entered([&] {
        const auto saved = SaveGame::Load(false);
        ASSERT_TRUE(saved) << "the round's end saves the game";
        EXPECT_EQ(saved->GetHighscoreForLeaderboard(Leaderboard::zqv_xp), xp[size_t(room.Me())]);
        EXPECT_EQ(saved->GetHighscoreForLeaderboard(Leaderboard::zqv_deathmatch_kills), room.Me() == 1 ? 3 : 1);
    });

    // The scores show for 4 s, and the next round starts 3 s after that with new bots and nobody's kills.
    ASSERT_TRUE(AllEntered([] { return GameMode::WaitingForPlayers(); }, 5.0f));
    EXPECT_NEAR(room.On(0, [] { return GameMode::SystemTime(); }) - roundOver, 4.0f, 0.3f);
    Entered([&] { EXPECT_EQ(GameMode::TotalKills(), 0); });
    EXPECT_TRUE(
        AllEntered([&] { return mode->ReadyPlayers().Count() == 2 && GameMode::NumReadyHumanPlayers() == 2; }, 1.0f))
        << "the bots go between rounds, and the players stay";
    ASSERT_TRUE(RoundStartsWithBots());
    EXPECT_EQ(bots.size(), 2u);
    // The moment the round began, on the clock the clients share, so each can measure the length
    // against it.
    const float started = room.On(0, [] { return GameMode::SystemTime() - GameMode::RoundTimer(); });
    Kill(avatars[0], avatars[1]);
    Kill(avatars[0], avatars[1]);
    EXPECT_TRUE(AllEntered([] { return GameMode::RoundOver(); }, kRoundSecs + 1.0f));
    Entered([&] {
        EXPECT_NEAR(GameMode::SystemTime() - started, kRoundSecs, 0.5f) << "two kills reach no count of three";
        EXPECT_EQ(GameMode::TotalKills(), 2);
        // Client 0 had one kill in the first round. Had it been carried over, these two would have
        // made three and ended the round early.
        EXPECT_EQ(KillsOf(avatars[0]), 2) << "this round's kills alone";
    });
}

TEST_F(ADeathmatchWithBots, ALateJoinerHasTeamsScoresAndClockWithinASecond) {
    ASSERT_TRUE(RoundStartsWithBots());
    ASSERT_EQ(bots.size(), 2u);
    room.Run(4.0f);
    // Client 2 has not entered and registers none of these, so whatever it knows of them later
    // must have come through the room.
    Kill(avatars[0], bots[0]);
    Kill(bots[1], avatars[1]);
    Kill(avatars[0], avatars[1]);
    room.Run(2.0f);
    Enter(2);
    const float joined = room.On(2, [] { return GameMode::SystemTime(); });
    // Four ready means two players and two bots, without the newcomer. KillsOf gives -1 until an
    // avatar has arrived, so the wait covers that too.
    EXPECT_TRUE(room.Until(
        2, [&] { return mode->ReadyPlayers().Count() == 4 && KillsOf(avatars[0]) == 2 && KillsOf(bots[1]) == 1; },
        1.0f))
        << "the late joiner learns the match within a second";
    const float remaining = room.On(0, [] { return GameMode::RoundTimerRemaining(); });
    room.On(2, [&] {
        EXPECT_LE(GameMode::SystemTime() - joined, 1.0f);
        EXPECT_TRUE(GameMode::RoundStarted());
        EXPECT_FALSE(mode->IsAvatarReady(AvatarPlayer::GetLocalAvatar()));
        for (const int bot : bots) EXPECT_EQ(AvatarBase::FindAvatar(bot)->CurrentTeam(), Team::Blue);
        EXPECT_EQ(AvatarBase::FindAvatar(avatars[0])->CurrentTeam(), Team::Undefined);
        EXPECT_EQ(GameMode::TotalKills(), 2);
        EXPECT_NEAR(GameMode::RoundTimerRemaining(), remaining, 1.0f);
    });

    // Its clock and count end the round with everyone's.
    Kill(avatars[0], bots[1]);
    // Client 2 now registers the kill itself, on top of the two it was told of, and has to reach
    // three like the others.
    EXPECT_TRUE(AllEntered([] { return GameMode::RoundOver(); }, 0.5f));
}

// A newcomer readies as the round ends: the ready, sent while the round ran there, reaches the others after its end.
// The round's board keeps the bots that played it, and the newcomer has a bot's place in the next round.
TEST_F(ADeathmatchWithBots, AReadyThatArrivesAfterTheRoundsEndTakesNoBotOffItsBoard) {
    ASSERT_TRUE(RoundStartsWithBots());
    ASSERT_EQ(bots.size(), 2u);
    room.Run(4.0f);
    Enter(2);
    ASSERT_TRUE(room.Until(2, [&] { return GameMode::RoundStarted() && mode->ReadyPlayers().Count() == 4; }, 2.0f));
    // The bot scores all three kills, which ends the round with both bots still on the board.
    Kill(bots[0], avatars[1]);
    Kill(bots[0], avatars[1]);
    Kill(bots[0], avatars[0]);
    ASSERT_TRUE(AllEntered([] { return GameMode::RoundOver(); }, 1.0f));

    // The ready is sent directly once the round is over everywhere, which puts its arrival after
    // the end for certain.
    room.On(2,
            [&] { mode->netView->Call(&GameMode::SetAvatarReady, To::All, avatars[2], true, Team::Undefined, false); });
    room.Run(1.0f);
    Entered([&] {
        EXPECT_TRUE(GameMode::RoundOver());
        // Two players, two bots and the newcomer: one over the cap of four, which is not enforced
        // on the board of a finished round.
        EXPECT_EQ(mode->ReadyPlayers().Count(), 5) << "the newcomer is on the board too";
        for (const int bot : bots)
            EXPECT_TRUE(mode->IsAvatarReady(AvatarBase::FindAvatar(bot))) << "a bot left the board";
        EXPECT_EQ(KillsOf(bots[0]), 3);
    });

    ASSERT_TRUE(AllEntered([] { return GameMode::WaitingForPlayers(); }, 5.0f));
    ASSERT_TRUE(RoundStartsWithBots());
    Entered([&] { EXPECT_EQ(GameMode::NumReadyHumanPlayers(), 3); });
    // Three players leave 4 - 3 = 1 place for a bot.
    EXPECT_EQ(bots.size(), 1u);
}

TEST_F(ADeathmatchWithBots, WhenTheMasterIsKilledTheBotsFightOnAndTheRoundEndsOnTime) {
    Enter(2);
    room.Run(0.5f);
    room.On(2, [&] { mode->SetPlayerReady(AvatarPlayer::GetLocalAvatar(), Team::Undefined, true); });  // by script
    ASSERT_TRUE(AllEntered([&] { return mode->ReadyPlayers().Count() == 3; }, 1.0f));
    ASSERT_TRUE(RoundStartsWithBots());
    ASSERT_EQ(bots.size(), 1u);
    // Taken on client 1, since client 0 will be gone when the round ends.
    const float end = room.On(1, [] { return GameMode::SystemTime() + GameMode::RoundTimerRemaining(); });
    room.Run(5.0f);
    Kill(bots[0], avatars[1]);
    room.Run(2.0f);
    room.Kill(0);
    // Must come before the next Entered or AllEntered, which would otherwise still ask the dead
    // client.
    entered[0] = false;
    ASSERT_TRUE(room.Until(1, [] { return Network::IsMasterClient(); }, 5.0f));
    room.Run(3.0f);
    room.On(1,
            [&] { EXPECT_TRUE(AvatarBase::FindAvatar(bots[0])->netView->IsMine()) << "the bot is the new master's"; });
    // The bot now has 2 kills, one under each master, and avatars[2] has 1. No one reaches three,
    // so time alone can end the round.
    Kill(bots[0], avatars[2]);
    Kill(avatars[2], avatars[1]);
    room.Run(1.0f);
    Entered([&] {
        EXPECT_TRUE(GameMode::RoundStarted());
        EXPECT_EQ(KillsOf(bots[0]), 2) << "the new master counts on for the bot";
        EXPECT_EQ(GameMode::TotalKills(), 2);
        EXPECT_EQ(GameMode::NumReadyHumanPlayers(), 2) << "the master's player has left the match";
        // Two players, the bot from before and one new bot make four again.
        EXPECT_EQ(mode->ReadyPlayers().Count(), 4) << "and a bot has taken the place";
    });
    EXPECT_TRUE(AllEntered([] { return GameMode::RoundOver(); }, kRoundSecs));
    // The end worked out under the first master still holds, so the change of master did not
    // restart the clock.
    Entered([&] { EXPECT_NEAR(GameMode::SystemTime(), end, 0.5f); });
}

}  // namespace
}  // namespace qh
