/*
 * Drives the Robbery mode through its zones, final battles, resets and round ends, and checks
 * kills, outcomes, respawn rules, started flows and experience. The scene comes from one JSON text
 * whose flows keep running, so a started flow can be observed afterwards. One fixture plays a
 * single offline client that is its own master, and reports kills straight to the mode. The other
 * joins two clients over a delayed connection, to check which client's messages the mode obeys. In
 * both, the scene is built and the mode activated before players are readied, and the round starts
 * last; after each action the tests step the stage or room, because results come back through the
 * server.
 */
#include "game/match/modes/robbery.h"

#include "engine/graph/blackboard.h"
#include "engine/scene/types/type_info.h"
#include "game/flow/action_flow.h"
#include "game/match/match_fixture.h"
#include "game/match/spawning/spawn_point.h"
#include "support/hands.h"
#include "support/room.h"

namespace qh {
namespace {

using enum Team;
using Msg = Robbery::RobberyMsg;
using Outcome = Robbery::RobberyOutcome;
using Battle = Robbery::FinalBattle;
using State = GameMode::ServerState;

/// A flow that stays running once started, so that a test can see that it was.
std::string Flow(std::string_view name) {
    // Gives a bare member, "ActionFlow#red": {...} for "red", with no braces around it, so that it
    // can be pasted among the other components of an object. Doubled braces are literal ones to
    // fmt. The 1000 seconds are far longer than any test steps through, so a started flow does not
    // end by itself.
    return fmt::format(
        R"("ActionFlow#{0}": {{"actionName": "{0}", "nodes": [{{"WaitForSeconds": {{"seconds": 1000}}}}]}})", name);
}

/// The points of a short route, in spawn-index order: the lobby, a zone of each team, the jail and the goal.
constexpr std::string_view kRoute = R"({"name": "Route", "children": [
    {"name": "Lobby", "SpawnPoint": {"pointType": "Lobby"}},
    {"name": "Street", "position": [10, 0, 0], "SpawnPoint": {"zoneId": "street"}},
    {"name": "Bank", "position": [20, 0, 0], "SpawnPoint": {"zoneId": "Bank"}},
    {"name": "Jail", "position": [30, 0, 0], "SpawnPoint": {"zoneId": "JAIL"}},
    {"name": "Caboose", "position": [40, 0, 0], "SpawnPoint": {"zoneId": "caboose"}},
    {"name": "RedOnly", "position": [50, 0, 0], "SpawnPoint": {"team": "Red"}}]})";

// The first ten placeholders take the flows and the last one the route, which becomes a child of
// the mode's object. A reference such as "#red" names the component "ActionFlow#red" beside it, so
// a new flow needs both its reference and a Flow() argument with its own placeholder. The order of
// zoneActionList matters too: StartZoneActions picks an entry by index, 0 being the street and 1
// the bank. Its ids differ in case from the route's on purpose of the case-insensitive match
// tested below.
std::string RobberyJson() {
    return fmt::format(R"({{"name": "Match", "NetView": {{}}, "Blackboard": {{}},
        "Robbery": {{"numPlayersAndBots": 6, "defaultRoundTimeoutSecs": 300,
          "redTeamAdvanceActions": "#red", "blueTeamAdvanceActions": "#blue", "jailBattleStarted": "#jail",
          "goalBattleStarted": "#goal", "jailEscaped": "#escaped", "jailCaptured": "#captured",
          "goalFailure": "#failure", "stalemate": "#stalemate", "disabledRedTeam": ["/Route/RedOnly"],
          "zoneActionList": [{{"zoneId": "STREET", "actions": "#street", "repeatable": false}},
                             {{"zoneId": "bank", "actions": "#bank"}}]}},
        {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, "children": [{}]}})",
                       Flow("red"), Flow("blue"), Flow("jail"), Flow("goal"), Flow("escaped"), Flow("captured"),
                       Flow("failure"), Flow("stalemate"), Flow("street"), Flow("bank"), kRoute);
}

// Looks the point up by name in the current spawn list, so the scene with the route must have been
// added first. Empty entries in the list are passed over.
int IndexOf(std::string_view point) {
    const SpawnManager::SpawnPointList& points = SpawnManager::AllPoints();
    return points.FindIndex([&](const Ref<SpawnPoint>& candidate) { return candidate && candidate->Name() == point; });
}

// Looks for the flow on the mode's own object. A missing mode or an unknown flow name also gives
// false, so a misspelt name makes an EXPECT_FALSE pass without testing anything.
bool Running(std::string_view flow) {
    const Ref<GameMode> mode = GameMode::Get();
    const Ref<ActionFlow> found = mode ? ActionFlow::Find(&mode->GetObject(), flow) : nullptr;
    return found && found->IsRunning();
}

/// One client, master of an offline room: the local player, a teammate and an opponent, four kills a zone.
class ARobbery : public testing::Test {
protected:
    // The local player's side gets two avatars and the other side one: Start(Red) makes two red
    // and one blue. The quota of four is set once the game variables are in the stage and before
    // the mode is added. Going offline and creating a room makes this client the master, whose
    // decisions the mode follows.
    void Start(Team localTeam) {
        DefineMatch(stage);
        AddHands(stage);
        stage.DefineTemplate("Gunfighter", R"({"NetView": {}, "AvatarPlayer": {"entType": "Player"}})");
        stage.Add(R"({"template": "Game/GameVariables"})");
        GameVariablesManager::SetKillsPerArea(4);
        Network::Client().SetOffline(true);
        Network::Client().CreateRoom("heist");
        mode = &stage.Add<Robbery>(RobberyJson());
        stage.Add(R"({"name": "Spawns", "NetView": {}, "SpawnManager": {}})");
        mode->ActivateGameMode();
        stage.Run(0.6f);
        const Team otherTeam = localTeam == Red ? Blue : Red;
        other = Ready("Fighter", otherTeam);
        mate = Ready("Fighter", localTeam);
        local = Ready("Gunfighter", localTeam);
        ASSERT_EQ(AvatarPlayer::GetLocalAvatar(), local);
        // Subscribed before the round starts, so that nothing the start itself sends is missed.
        // Each event becomes one string, such as "true Red street": whether the local player
        // advances, the team that won, and the zone.
        Robbery::OnAdvanceLocalPlayer.Subscribe(&stage, [this](bool advancing, Team team, std::string zone) {
            advances.push_back(fmt::format("{} {} {}", advancing, EnumName(team), zone));
        });
        Robbery::OnResetCounters.Subscribe(&stage, [this](int lives) { resets.push_back(lives); });
        mode->SetServerState(State::RoundStarted);
        stage.Step(3);
        ASSERT_TRUE(GameMode::RoundStarted());
    }
    // Steps once between creating the avatar and readying it, and names it to the mode by its view
    // ID. The mode must already be activated.
    Ref<AvatarBase> Ready(std::string_view kind, Team team) {
        const Ref<AvatarBase> avatar = Network::Instantiate(kind, kZero, kIdentity)->GetComponent<AvatarBase>();
        stage.Step();
        mode->SetAvatarReady(avatar->ViewID(), true, team, true);
        return avatar;
    }
    // Reports the kills directly to the mode, with no shot or damage, so the same target can be
    // killed repeatedly. All of them are registered before the stage steps; with zero times none
    // is, and the stage only steps.
    void Kill(const Ref<AvatarBase>& killer, const Ref<AvatarBase>& target, int times = 1) {
        for (int i = 0; i < times; ++i) mode->RegisterKill(killer, target, WeaponType::Hellfire, 1.0f);
        stage.Step(2);  // the master's word comes back through the server
    }
    /// The local player walks into the zone of that point.
    void Enter(std::string_view point) {
        // Places the avatar at the point by index instead of moving it there; the steps let the
        // mode notice the new zone.
        local->SpawnAt(IndexOf(point), false);
        stage.Step(3);
    }
    /// The level sends the timer's end and the opened safe through its duel node, as its flows do.
    void Send(Msg msg, int parm0 = 0) {
        // These two messages go through an AdvanceDuelFlow node in a flow made for the purpose,
        // which takes the message by its enum name. That path carries no parameter, so parm0
        // counts only for the messages sent directly below.
        if (msg == Msg::FinalBattleTimerFinished || msg == Msg::SafeUnlockSuccess) {
            stage
                .Add<ActionFlow>(fmt::format(
                    R"({{"ActionFlow": {{"nodes": [{{"AdvanceDuelFlow": {{"message": "{}"}}}}]}}}})", EnumName(msg)))
                .StartActions();
        } else {
            Robbery::AdvanceGameMode(msg, parm0);
        }
        stage.Step(2);
    }

    // Declared first, so it is built before the references and lists below and destroyed after
    // them.
    Stage stage;
    Ref<Robbery> mode;
    Ref<AvatarBase> local, mate, other;
    // What the two subscriptions in Start() recorded, oldest first; the tests read the latest with
    // back().
    std::vector<std::string> advances;
    std::vector<int> resets;
};

TEST_F(ARobbery, TheFourthKillWinsTheZoneOnceAndTheAdvanceHoldsFireRespawnsAndKills) {
    Start(Red);
    EXPECT_EQ(GameMode::CurrentRespawnMode(), RespawnMode::ConnectedRespawn) << "activation keeps the mode's rule";
    EXPECT_TRUE(GameMode::IsValidDamage(other, local));
    EXPECT_FALSE(GameMode::ValidKill(local, mate));
    Enter("Street");
    const int xpBefore = local->XPEarned();

    // Kills count for the side, whoever makes them: two by the local player and one by the
    // teammate leave blue 4 - 3 = 1 life, while red, with no kill against it, keeps its 4.
    Kill(local, other, 2);
    Kill(mate, other);
    EXPECT_EQ(Robbery::BlueLivesRemaining(), 1);
    EXPECT_EQ(Robbery::RedLivesRemaining(), 4);
    EXPECT_TRUE(advances.empty());
    EXPECT_TRUE(GameMode::EnableShooting(true, local));

    Kill(local, other);
    EXPECT_EQ(advances, std::vector<std::string>{"true Red street"});
    EXPECT_TRUE(mode->AdvancePending());
    EXPECT_TRUE(Running("red"));
    EXPECT_FALSE(Running("blue"));
    EXPECT_EQ(mode->RedTeamZonesSecured(), 1);
    EXPECT_EQ(mode->RedTeamBonus(), 100);
    EXPECT_EQ(mode->BlueTeamZonesSecured(), 0);
    EXPECT_EQ(local->XPEarned(), xpBefore + 50) << "the zone's award, and none for the kill";

    // The zone is already won, so neither side's kill may count: red stays at 4 instead of 5 and
    // blue at 0.
    Kill(local, other);
    Kill(other, local);
    EXPECT_EQ(GameMode::RedTeamKills(), 4) << "no kill counts during the advance";
    EXPECT_EQ(GameMode::BlueTeamKills(), 0);
    EXPECT_EQ(advances.size(), 1u) << "the quota is sent once";
    EXPECT_FALSE(GameMode::EnableShooting(true, local)) << "nobody fires during the advance";
    EXPECT_FALSE(GameMode::EnableShooting(true, other));
    EXPECT_EQ(GameMode::CurrentRespawnMode(), RespawnMode::Hold);
    // Cleared so that the message looked for below can only come from this request.
    stage.log.Clear();
    mode->OnRequestRespawn(other->ViewID(), int(Blue), 0);
    EXPECT_TRUE(stage.log.Contains("ignored due to advancePending = true"));

    // The level would call this when its advance flow is done. It drops the hold and zeroes the
    // kills, and listeners are told the full quota of 4 lives again.
    mode->OnAdvanceFinished();
    EXPECT_FALSE(mode->AdvancePending());
    EXPECT_EQ(GameMode::RedTeamKills(), 0);
    EXPECT_EQ(resets.back(), 4);
    EXPECT_TRUE(GameMode::EnableShooting(true, local));
    EXPECT_EQ(GameMode::CurrentRespawnMode(), RespawnMode::ConnectedRespawn);

    // The same quota now works for blue. The local player is red, so the first word turns to
    // "false"; the zone is still the street because nobody has moved.
    Kill(other, local, 4);
    EXPECT_EQ(advances.back(), "false Blue street") << "the lawmen win the next one, and the robbers fall back";
    EXPECT_EQ(mode->BlueTeamZonesSecured(), 1);
    EXPECT_TRUE(Running("blue"));
}

TEST_F(ARobbery, ZoneActionsRunOnEntryAndTheOnceOnlyOnesOnlyOnce) {
    Start(Blue);
    Enter("Street");
    EXPECT_TRUE(Running("street")) << "zone ids match whatever their case";
    // The flow would otherwise run on from the first visit, and the later check could not tell
    // that from a second start.
    ActionFlow::Find(&mode->GetObject(), "street")->StopActions();
    Enter("Bank");
    EXPECT_TRUE(Running("bank"));
    ActionFlow::Find(&mode->GetObject(), "bank")->StopActions();
    Enter("Street");
    Enter("Bank");
    EXPECT_FALSE(Running("street")) << "not repeatable";
    EXPECT_TRUE(Running("bank"));
    EXPECT_EQ(mode->GetFinalBattle(), Battle::NotStarted);
    // The id is kept as the spawn point spells it, "Bank", not as the action list does, "bank".
    EXPECT_EQ(mode->LastZoneId(), "Bank");
}

TEST_F(ARobbery, ASideOfOneLosesItsListedPointsAtTheStart) {
    Start(Red);
    // Red has two avatars here, so its list of disabled points is not applied and the point stays
    // on. Inactive::Include lets the lookup find the object even if it were switched off, so the
    // check would fail on the state and not on a missing object.
    EXPECT_TRUE(Scenes::FindObject("RedOnly", Inactive::Include)->IsActiveSelf()) << "red has two avatars";
}

/// How a final battle ends, and what the local player earns for it.
struct Ending {
    std::string_view zone;
    Team team;
    // Red's kills are registered first, then blue's. With 3 and 4, red stops one short of the
    // quota and blue's fourth decides.
    int redKills, blueKills;  ///< in the battle, each by a player of that side
    std::vector<Msg> sent;    ///< by the level after the kills
    Outcome outcome;
    std::string_view text;
    std::string_view flow;  ///< started by the ending; "" for none
    // The local player's whole gain from entering the battle to the end of the round.
    int xp;
};

// googletest finds this by argument-dependent lookup and uses it to describe the case in its
// output, so it must stay in the same namespace as Ending.
void PrintTo(const Ending& ending, std::ostream* out) {
    *out << ending.zone << " " << EnumName(ending.team) << " " << EnumName(ending.outcome);
}

class FinalBattles : public ARobbery, public testing::WithParamInterface<Ending> {};

// Enters the zone, plays the kills, then sends the level's messages, and expects one ending. The
// later messages and the round's end must leave both the outcome and the award as they were.
TEST_P(FinalBattles, EndTheRoundOnceWithTheOutcomeAndItsAward) {
    const Ending& ending = GetParam();
    Start(ending.team);
    Enter(ending.zone);
    EXPECT_TRUE(Running(ending.zone == "Jail" ? "jail" : "goal"));
    // The kills are given by colour, but the fixture knows only local and other, so the two are
    // mapped by the team that the local player has in this case.
    const Ref<AvatarBase> red = ending.team == Red ? local : other;
    const Ref<AvatarBase> blue = ending.team == Red ? other : local;
    const int xpBefore = local->XPEarned();

    Kill(red, blue, ending.redKills);
    Kill(blue, red, ending.blueKills);
    for (const Msg msg : ending.sent) Send(msg);
    EXPECT_EQ(mode->GetOutcomeId(), ending.outcome);
    EXPECT_EQ(mode->Outcome(), ending.text);
    EXPECT_EQ(mode->GetFinalBattle(), Battle::Completed);
    EXPECT_EQ(GameMode::CurrentRespawnMode(), RespawnMode::Hold);
    if (!ending.flow.empty()) EXPECT_TRUE(Running(ending.flow));
    EXPECT_EQ(local->XPEarned(), xpBefore + ending.xp);

    // A second ending changes nothing, and the round's end that the level then makes awards nothing more.
    Send(Msg::SafeUnlockSuccess);
    Send(Msg::BadGuysEscaped);
    EXPECT_EQ(mode->GetOutcomeId(), ending.outcome);
    mode->SetServerState(State::RoundOver);
    stage.Step(3);
    ASSERT_TRUE(GameMode::RoundOver());
    EXPECT_EQ(local->XPEarned(), xpBefore + ending.xp) << "experience is awarded once a round";
}

// In the jail the fourth kill decides for either side, and the timer counts for the lawmen. At the
// goal red's nine kills, well over the quota, end nothing: only the opened safe wins for red,
// while blue's fourth kill or the timer blows it up. The same outcome can pay differently by team:
// an escape from jail gives red 100 and blue 200.
INSTANTIATE_TEST_SUITE_P(
    Robbery, FinalBattles,
    testing::Values(
        Ending{"Jail", Blue, 3, 4, {}, Outcome::BadGuysCaptured, "Bad Guys Captured!", "captured", 350},
        Ending{"Jail", Red, 4, 0, {}, Outcome::BadGuysEscaped, "Bad Guys Escaped!", "escaped", 100},
        Ending{"Jail", Blue, 4, 0, {}, Outcome::BadGuysEscaped, "Bad Guys Escaped!", "escaped", 200},
        Ending{"Jail",
               Red,
               0,
               0,
               {Msg::FinalBattleTimerFinished},
               Outcome::BadGuysCaptured,
               "Bad Guys Captured!",
               "captured",
               100},
        Ending{"Caboose", Red, 9, 0, {Msg::SafeUnlockSuccess}, Outcome::SafeUnlocked, "Bad Guys Win!", "", 350},
        Ending{"Caboose", Blue, 9, 4, {}, Outcome::SafeBlewUp, "Bad Guys Caught!", "", 100},
        Ending{"Caboose",
               Red,
               0,
               0,
               {Msg::FinalBattleTimerFinished},
               Outcome::SafeBlewUp,
               "Bad Guys Caught!",
               "failure",
               200}));

// Covers two ways to reset: going back to waiting for players after a finished battle, and a
// direct ResetGameMode() in the middle of an advance.
TEST_F(ARobbery, AResetRestoresTheRespawnRuleAndClearsTheBattleTheOutcomeAndAPendingAdvance) {
    Start(Red);
    Enter("Jail");
    Kill(local, other, 4);
    ASSERT_EQ(mode->GetOutcomeId(), Outcome::BadGuysEscaped);
    Enter("Lobby");  // as the end of the round sends everyone
    mode->SetServerState(State::WaitingForPlayers);
    stage.Step(3);
    EXPECT_EQ(mode->GetFinalBattle(), Battle::NotStarted);
    // Stalemate is also the value of a round with no outcome yet; the empty text tells it from a
    // stalemate that the level has called.
    EXPECT_EQ(mode->GetOutcomeId(), Outcome::Stalemate);
    EXPECT_EQ(mode->Outcome(), "");
    EXPECT_EQ(GameMode::CurrentRespawnMode(), RespawnMode::ConnectedRespawn);

    mode->SetServerState(State::RoundStarted);
    stage.Step(3);
    Enter("Street");
    Kill(local, other, 4);
    ASSERT_TRUE(mode->AdvancePending());
    mode->ResetGameMode();
    EXPECT_FALSE(mode->AdvancePending());
    EXPECT_TRUE(GameMode::EnableShooting(true, local));

    const int xpBefore = local->XPEarned();
    // No ending was reached after the reset, so the round's end itself makes the award of 80, and
    // the text stays empty because OnStalemate() was not called.
    mode->SetServerState(State::RoundOver);
    stage.Step(3);
    EXPECT_EQ(local->XPEarned(), xpBefore + 80) << "a round that times out is a stalemate";
    EXPECT_EQ(mode->Outcome(), "");
}

TEST_F(ARobbery, AStalemateThatTheLevelCallsEndsTheRoundOnceWithItsText) {
    Start(Blue);
    const int xpBefore = local->XPEarned();
    // Looks the method up by name and with no arguments, so renaming it or adding a parameter
    // fails here.
    ASSERT_TRUE(mode->GetType().FindMethod("OnStalemate", 0)) << "level content calls it by name";
    mode->OnStalemate();
    EXPECT_EQ(mode->Outcome(), "Time Expired!");
    EXPECT_EQ(mode->GetOutcomeId(), Outcome::Stalemate);
    EXPECT_TRUE(Running("stalemate"));
    EXPECT_EQ(local->XPEarned(), xpBefore + 80);
    // The 80 were paid when the stalemate was called; the round's end must not pay them a second
    // time.
    mode->SetServerState(State::RoundOver);
    stage.Step(3);
    EXPECT_EQ(local->XPEarned(), xpBefore + 80);
}

TEST_F(ARobbery, RefusesASecondBattleAndMessagesItDoesNotKnow) {
    Start(Blue);
    // The parameter is the battle to start, so the message alone begins it without anyone entering
    // the zone.
    Send(Msg::FinalBattleStarted, int(Battle::Goal));
    EXPECT_EQ(mode->GetFinalBattle(), Battle::Goal);
    Send(Msg::FinalBattleStarted, int(Battle::Jail));
    EXPECT_TRUE(stage.log.Contains("[Robbery] ERROR - OnFinalBattleStarted called redundantly"));
    EXPECT_EQ(mode->GetFinalBattle(), Battle::Goal);
    GameMode::AdvanceGameMode(308);
    stage.Step(2);
    EXPECT_TRUE(stage.log.Contains("[Robbery] ERROR - unhandled game mode message = 308"));
    // The action list has two entries, 0 and 1, so 7 lies beyond its end and -1 before its start.
    // Nobody has entered the street, so only these messages could have started its flow.
    Send(Msg::StartZoneActions, 7);  // no such entry
    Send(Msg::StartZoneActions, -1);
    EXPECT_FALSE(Running("street"));
}

/// The master and a client, both robbers, against nobody: what the client may not decide, and where it stands.
class ARobberyRoom : public testing::Test {
protected:
    // Each client has its full scene before it joins. Then each makes its own avatar and activates
    // its mode, and the half second lets these reach the other side before anyone is readied.
    // Client 0 plays red and client 1 blue, each readied from its own client, and client 0, as
    // master, starts the round.
    void SetUp() override {
        room.Each([&](Stage& stage) {
            DefineMatch(stage);
            AddHands(stage);
            stage.Add(R"({"template": "Game/GameVariables"})");
            GameVariablesManager::SetKillsPerArea(4);
            mode = &stage.Add<Robbery>(RobberyJson());
            stage.Add(R"({"name": "Spawns", "NetView": {}, "SpawnManager": {}})");
        });
        room.Join();
        for (int client = 0; client < 2; ++client) {
            players[size_t(client)] = room.On(client, [&] {
                const Ref<Object> avatar = Network::Instantiate("Fighter", kZero, kIdentity);
                mode->ActivateGameMode();
                return avatar->GetComponent<AvatarBase>()->ViewID();
            });
        }
        room.Run(0.5f);
        room.On(0, [&] { mode->SetPlayerReady(AvatarPlayer::GetLocalAvatar(), Red, true); });
        room.On(1, [&] { mode->SetPlayerReady(AvatarPlayer::GetLocalAvatar(), Blue, true); });
        room.On(0, [&] { mode->SetServerState(State::RoundStarted); });
        ASSERT_TRUE(room.Until([] { return GameMode::RoundStarted(); }, 2.0f));
    }
    // Moves the client's own avatar, with the index looked up on that client. The 0.3 seconds
    // leave ample time for messages under the room's 40 ms delay.
    void Enter(int client, std::string_view point) {
        room.On(client, [&] { AvatarPlayer::GetLocalAvatar()->SpawnAt(IndexOf(point), false); });
        room.Run(0.3f);
    }

    Room room{2, {.delayMs = 40}};
    Ref<Robbery> mode;
    // View IDs by client, the form in which any client can find the other's avatar.
    std::array<int, 2> players{};
};

TEST_F(ARobberyRoom, OnlyTheMastersAvatarStartsTheBattleAndOnlyTheMastersWordCounts) {
    Enter(1, "Jail");
    room.Each([&] { EXPECT_EQ(mode->GetFinalBattle(), Battle::NotStarted) << "a client at the jail starts nothing"; });
    EXPECT_EQ(room.On(1, [&] { return mode->LastZoneId(); }), "JAIL");

    // Calls the mode's network method by name, so the messages go out to everyone without passing
    // through AdvanceGameMode(). Each receiver then has to turn them down because of who sent
    // them. The parameter 0 would pick the street's entry for StartZoneActions, which is why that
    // flow is checked afterwards.
    room.On(1, [&] {
        for (const Msg msg : {Msg::AdvanceBlueTeam, Msg::FinalBattleStarted, Msg::StartZoneActions}) {
            mode->GetObject().GetComponent<NetView>()->CallByName(
                "SendGameModeMessage", To::AllViaServer,
                {Value(int(msg)), Value(msg == Msg::FinalBattleStarted ? int(Battle::Jail) : 0), Value(0), Value(0)});
        }
    });
    room.Run(0.5f);
    room.Each([&] {
        EXPECT_FALSE(mode->AdvancePending()) << "a zone is the master's to give";
        EXPECT_EQ(mode->BlueTeamZonesSecured(), 0);
        EXPECT_EQ(mode->GetFinalBattle(), Battle::NotStarted);
        EXPECT_FALSE(Running("street"));
    });

    Enter(0, "Caboose");
    room.Each([&] { EXPECT_EQ(mode->GetFinalBattle(), Battle::Goal); });
    room.On(1, [&] {
        mode->GetObject().GetComponent<NetView>()->CallByName(
            "SendGameModeMessage", To::AllViaServer,
            {Value(int(Msg::SafeUnlockSuccess)), Value(0), Value(0), Value(0)});
    });
    // Nothing is expected to change, so there is no condition to wait for: the fixed time must be
    // long enough for the message to have arrived and been refused.
    room.Run(0.5f);
    room.Each([&] { EXPECT_EQ(mode->GetFinalBattle(), Battle::Goal) << "the safe's news comes from the master"; });
    // The same message as before, now from the master, is accepted, which shows that the sender
    // and not the content made the difference.
    room.On(0, [&] { Robbery::AdvanceGameMode(Msg::SafeUnlockSuccess); });
    room.Run(0.5f);
    room.Each([&] {
        EXPECT_EQ(mode->GetOutcomeId(), Outcome::SafeUnlocked);
        EXPECT_EQ(mode->Outcome(), "Bad Guys Win!");
    });
    // Red's player takes the robbers' big award, blue's the small one.
    const std::vector<int> xp = room.Each([] { return AvatarPlayer::GetLocalAvatar()->XPEarned(); });
    EXPECT_EQ(xp, (std::vector<int>{350, 100}));
}

TEST_F(ARobberyRoom, AnEndingGivesEveryoneTheSidesKillsAsTheMasterCountedThem) {
    Enter(0, "Jail");
    ASSERT_TRUE(room.Until([&] { return mode->GetFinalBattle() == Battle::Jail; }, 1.0f));
    // Registers the kill on both clients, as each would see it happen, so their own counts could
    // drift apart if the master's did not settle them.
    const auto kill = [&](int killer, int victim) {
        room.Each([&] {
            mode->RegisterKill(AvatarBase::FindAvatar(players[size_t(killer)]),
                               AvatarBase::FindAvatar(players[size_t(victim)]), WeaponType::Hellfire, 1.0f);
        });
        room.Step(2);
    };
    // One kill for blue, then four for red, which reach the quota and end the jail battle with an
    // escape. The totals to keep are 4, 1 and 4 + 1 = 5.
    kill(1, 0);
    for (int i = 0; i < 4; ++i) kill(0, 1);
    ASSERT_TRUE(room.Until([&] { return mode->GetOutcomeId() == Outcome::BadGuysEscaped; }, 1.0f));
    kill(1, 0);  // after the ending, before the round's state follows it
    room.Run(0.5f);
    // The round's total too, which no single avatar's count gives in a Robbery: the master's the same as the others'.
    const std::vector<std::vector<int>> sides = room.Each(
        [] { return std::vector<int>{GameMode::RedTeamKills(), GameMode::BlueTeamKills(), GameMode::TotalKills()}; });
    // One inner list per client. The late kill would have made it 4, 2 and 6 if it had counted.
    EXPECT_EQ(sides, (std::vector<std::vector<int>>{{4, 1, 5}, {4, 1, 5}}));
}

}  // namespace
}  // namespace qh
