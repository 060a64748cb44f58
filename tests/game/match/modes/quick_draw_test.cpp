#include "game/match/modes/quick_draw.h"

#include "game/match/match_fixture.h"
#include "game/match/spawning/spawn_manager.h"
#include "game/match/spawning/spawn_point.h"
#include "game/weapons/damage/damage_params.h"
#include "support/hands.h"
#include "support/room.h"

namespace qh {
namespace {

using State = GameMode::ServerState;
using Duel = QuickDraw::DuelState;

/// A tournament whose flows do what a level's do: the duel ends a moment after a death, the next one starts a moment
/// after the pair is picked, and a duelist who leaves ends the duel at once.
constexpr std::string_view kQuickDraw = R"({"name": "Match", "NetView": {}, "QuickDraw": {
    "startingLives": 1, "autoRespawnPlayers": false, "roundStartSpawnGroup": "Lobby", "roundOverSpawnGroup": "Lobby",
    "defaultRoundTimeoutSecs": 300, "delayToShowScoresSecs": 30,
    "duelFinishedAction": "#finished", "duelIntermissionAction": "#next", "duelistLeaveAction": "#left"},
  "ActionFlow#finished": {"actionName": "finished", "nodes": [
    {"WaitForSeconds": {"seconds": 1.5}}, {"AdvanceDuelFlow": {"message": "DuelFinished"}}]},
  "ActionFlow#next": {"actionName": "next", "nodes": [
    {"WaitForSeconds": {"seconds": 1}}, {"AdvanceDuelFlow": {"message": "StartDuel"}}]},
  "ActionFlow#left": {"actionName": "left", "nodes": [{"AdvanceDuelFlow": {"message": "DuelFinished"}}]}})";

/// Two places to duel at, and an onlookers' lobby.
constexpr std::string_view kStreet = R"({"name": "Street", "children": [
    {"name": "Lobby1", "position": [-5, 0, 0], "SpawnPoint": {"pointType": "Lobby"}},
    {"name": "Lobby2", "position": [-5, 0, 2], "SpawnPoint": {"pointType": "Lobby"}},
    {"name": "Lobby3", "position": [-5, 0, 4], "SpawnPoint": {"pointType": "Lobby"}},
    {"name": "Duel1", "position": [0, 0, -8], "SpawnPoint": {}},
    {"name": "Duel2", "position": [0, 0, 8], "SpawnPoint": {}}]})";

/// Players in a tournament, each a client; clients beyond the first few may come later.
template <int kClients>
class QuickDrawRoom : public testing::Test {
protected:
    /// Each client's street and its copy of the tournament, not yet switched on.
    void Prepare(int lives) {
        room.Each([&](Stage& stage) {
            DefineMatch(stage);
            AddHands(stage);
            stage.Add(R"({"template": "Game/GameVariables"})");
            stage.Add(
                R"({"NetManager": {"connectOnStartUp": false, "autoJoinDefaultRoom": false, "autoDropInPlayers": false}})");
            stage.Add(kStreet);
            stage.Add(R"({"name": "Spawns", "NetView": {}, "SpawnManager": {"defaultSpawnGroup": "Lobby"}})");
            mode = &stage.Add<QuickDraw>(kQuickDraw);
            mode->startingLives = lives;
        });
    }
    /// The first `players` clients come in and ready up, and the master starts the series.
    void Start(int lives, int players = kClients) {
        Prepare(lives);
        for (int client = 0; client < players; ++client) Arrive(client);
        for (int client = 0; client < players; ++client) Ready(client);
        ASSERT_TRUE(UntilAll([&] { return mode->ReadyPlayers().Count() == players; }));
        room.On(0, [&] { mode->SetServerState(State::RoundStarted); });
        ASSERT_TRUE(UntilAll([] { return GameMode::RoundStarted(); }));
    }
    /// The client comes into the room with its player's avatar and its copy of the mode switched on.
    void Arrive(int client) {
        room.Join(client);
        avatars[size_t(client)] = room.On(client, [&](Stage& stage) {
            const Ref<Object> avatar = Network::Instantiate("Fighter", kZero, kIdentity);
            stage.Step(2);
            mode->ActivateGameMode();
            return avatar->GetComponent<AvatarBase>()->ViewID();
        });
        room.Run(0.5f);
        present.push_back(client);
    }
    void Ready(int client) {
        room.On(client, [&] { mode->SetPlayerReady(AvatarPlayer::GetLocalAvatar(), Team::Undefined, true); });
    }
    /// The client's process ends without a word.
    void Leave(int client) {
        room.Kill(client);
        std::erase(present, client);
    }
    /// Steps until `done` holds on every client in the room.
    bool UntilAll(const std::function<bool()>& done, float limitSecs = 10.0f) {
        return std::ranges::all_of(present, [&](int client) { return room.Until(client, done, limitSecs); });
    }
    template <class Work>
    void EachPresent(Work work) {
        for (const int client : present) room.On(client, work);
    }
    /// Waits for a duel after `round` to be under way alike on every living client, and gives its pair.
    std::pair<int, int> NextDuel(int round) {
        EXPECT_TRUE(UntilAll([&] {
            return mode->DuelRound() > round && mode->CurrentDuelState() == Duel::Started &&
                   QuickDraw::Duelist1ViewID() != -1;
        })) << "after duel "
            << round;
        const std::vector<int> pair = room.On(
            present.front(), [] { return std::vector<int>{QuickDraw::Duelist1ViewID(), QuickDraw::Duelist2ViewID()}; });
        if (pair.size() != 2) return {-1, -1};
        EachPresent([&] {
            EXPECT_EQ(QuickDraw::Duelist1ViewID(), pair[0]);
            EXPECT_EQ(QuickDraw::Duelist2ViewID(), pair[1]);
        });
        return {pair[0], pair[1]};
    }
    int ClientOf(int viewID) const { return int(std::ranges::find(avatars, viewID) - avatars.begin()); }
    /// The killer's client decides the shot, as a gun's would.
    void Shoot(int killer, int target) {
        room.On(ClientOf(killer), [&] {
            DamageParams shot(AvatarBase::FindAvatar(killer), WeaponType::Hellfire, 1000.0f, kZero, kForward);
            EXPECT_TRUE(AvatarBase::FindAvatar(target)->OnDamaged(shot));
        });
    }
    static bool AtDuelPlace(int viewID) {
        const Ref<SpawnPoint> place = AvatarBase::FindAvatar(viewID)->GetSpawnPoint();
        return place && place->Name().starts_with("Duel");
    }
    static int LivesOf(int viewID) {
        const Ref<AvatarBase> avatar = AvatarBase::FindAvatar(viewID);
        const auto stats = avatar ? avatar->GetProps<GameModeStats>() : nullptr;
        return stats ? stats->LivesRemaining() : -1;
    }

    Room room{kClients, {.delayMs = 30}};
    Ref<QuickDraw> mode;
    std::array<int, kClients> avatars{};
    std::vector<int> present;  ///< the clients in the room
};

/// Three players in a tournament.
using AQuickDrawRoom = QuickDrawRoom<3>;

TEST_F(AQuickDrawRoom, OnlyTheDuelistsFireLivesFallThePairRotatesAndTheLastOneWins) {
    Start(1);
    const auto [first, second] = NextDuel(0);
    const int onlooker = avatars[size_t(3 - ClientOf(first) - ClientOf(second))];
    room.Each([&] {
        EXPECT_EQ(LivesOf(first), 1);
        EXPECT_TRUE(GameMode::EnableShooting(true, AvatarBase::FindAvatar(first)));
        EXPECT_TRUE(GameMode::EnableShooting(true, AvatarBase::FindAvatar(second)));
        EXPECT_FALSE(GameMode::EnableShooting(true, AvatarBase::FindAvatar(onlooker))) << "an onlooker never fires";
    });
    EXPECT_TRUE(room.Until([&] { return AtDuelPlace(first) && AtDuelPlace(second); }))
        << "the pair goes to the duel's places";
    room.Each([&] { EXPECT_FALSE(AtDuelPlace(onlooker)); });

    Shoot(first, second);
    EXPECT_TRUE(room.Until([&] { return LivesOf(second) == 0; })) << "the loser's life is gone everywhere";
    const auto [third, fourth] = NextDuel(1);
    room.Each([&] {
        EXPECT_TRUE(mode->IsDuelist(onlooker)) << "the one who has not fought fights next";
        EXPECT_TRUE(mode->IsDuelist(first));
        EXPECT_FALSE(mode->IsDuelist(second)) << "a player without lives is out";
        EXPECT_FALSE(GameMode::EnableShooting(true, AvatarBase::FindAvatar(second)));
        EXPECT_FALSE(AvatarBase::FindAvatar(second)->IsDead()) << "back among the onlookers";
    });
    EXPECT_NE(third, fourth);

    Shoot(onlooker, first);
    ASSERT_TRUE(room.Until([] { return GameMode::RoundOver(); }));
    const std::vector<bool> won = room.Each([] { return QuickDraw::CheckLocalPlayerWonMatch(); });
    for (int client = 0; client < 3; ++client) {
        EXPECT_EQ(won[size_t(client)], avatars[size_t(client)] == onlooker) << client;
    }
    room.Each([&] { EXPECT_EQ(mode->DuelRound(), 2); });
}

TEST_F(AQuickDrawRoom, TakesTheDuelsStepsFromTheMasterAlone) {
    Start(1);
    const auto [first, second] = NextDuel(0);
    // Another client sends what the master's flows send: the duel's end, its outcome and a start of its own.
    room.On(2, [&] {
        for (const QuickDraw::QuickDrawMsg msg :
             {QuickDraw::QuickDrawMsg::DuelFinished, QuickDraw::QuickDrawMsg::DuelOutcome,
              QuickDraw::QuickDrawMsg::StartDuel}) {
            mode->netView->CallByName("SendGameModeMessage", To::AllViaServer,
                                      {Value(int(msg)), Value(first), Value(second), Value(0)});
        }
    });
    room.Run(1.0f);
    room.Each([&] {
        EXPECT_EQ(mode->CurrentDuelState(), Duel::Started);
        EXPECT_EQ(mode->DuelRound(), 1);
        EXPECT_EQ(LivesOf(first), 1);
    });
}

TEST_F(AQuickDrawRoom, ADuelistWhoLeavesDoesNotStallTheSeries) {
    Start(2);
    const auto [first, second] = NextDuel(0);
    // Whichever duelist is not the master's player goes, without a word.
    const int leaver = ClientOf(first) != 0 ? ClientOf(first) : ClientOf(second);
    Leave(leaver);
    const std::vector<int> staying = [&] {
        std::vector<int> ids;
        for (int client = 0; client < 3; ++client) {
            if (client != leaver) ids.push_back(avatars[size_t(client)]);
        }
        return ids;
    }();
    const auto [third, fourth] = NextDuel(1);
    room.Each([&] {
        EXPECT_TRUE(GameMode::RoundStarted());
        EXPECT_EQ(mode->ReadyPlayers().Count(), 2);
        EXPECT_TRUE(mode->IsDuelist(staying[0]) && mode->IsDuelist(staying[1])) << "the two who stay duel";
    });

    Shoot(third, fourth);
    EXPECT_TRUE(room.Until([&] { return LivesOf(fourth) == 1; }));
    NextDuel(2);
    Shoot(third, fourth);
    EXPECT_TRUE(room.Until([] { return GameMode::RoundOver(); })) << "the last life ends it";
}

TEST_F(AQuickDrawRoom, ANewMasterCarriesTheSeriesOnFromTheMiddleOfADuel) {
    Start(1);
    const auto [first, second] = NextDuel(0);
    // The master's client goes mid-duel, as an onlooker or as a duelist; whoever takes over decides the rest.
    const bool masterDuels = ClientOf(first) == 0 || ClientOf(second) == 0;
    Leave(0);
    EachPresent([] { EXPECT_TRUE(GameMode::RoundStarted()); });
    if (!masterDuels) {
        EachPresent([&] { EXPECT_EQ(mode->CurrentDuelState(), Duel::Started) << "the duel goes on"; });
        Shoot(first, second);
    } else {
        const auto [third, fourth] = NextDuel(1);
        EachPresent([&] { EXPECT_FALSE(mode->IsDuelist(avatars[0])); });
        Shoot(third, fourth);
    }
    ASSERT_TRUE(UntilAll([] { return GameMode::RoundOver(); })) << "the new master ends the series";
    int winners = 0;
    for (const int client : present) winners += room.On(client, [] { return QuickDraw::CheckLocalPlayerWonMatch(); });
    EXPECT_EQ(winners, 1);
}

// The master goes before it has answered two newcomers, and the one who takes the room over has nobody to ask.
TEST_F(AQuickDrawRoom, WhoseMasterVanishesBeforeAnsweringTheNewcomersHasItsLobbyFromTheNext) {
    Prepare(1);
    Arrive(0);
    Leave(0);
    Arrive(1);
    Arrive(2);
    ASSERT_TRUE(room.Until(1, [] { return Network::IsMasterClient(); }, 10.0f)) << "the server kept the old master";
    ASSERT_TRUE(UntilAll([] { return GameMode::WaitingForPlayers(); }, 2.0f)) << "the new master has no lobby";
    Ready(1);
    Ready(2);
    EXPECT_TRUE(UntilAll([] { return GameMode::RoundStarted(); }, 15.0f)) << "two ready did not start the series";
}

/// Three players in a tournament, and a fourth who comes when it has begun.
using AQuickDrawLateComer = QuickDrawRoom<4>;

TEST_F(AQuickDrawLateComer, IsBroughtUpToDateSitsOutTheDuelAndFightsNext) {
    Start(2, 3);
    const auto [first, second] = NextDuel(0);
    Shoot(first, second);
    ASSERT_TRUE(UntilAll([&] { return LivesOf(second) == 1; }));
    const auto [third, fourth] = NextDuel(1);

    Arrive(3);
    const int late = avatars[3];
    Ready(3);
    ASSERT_TRUE(UntilAll([] { return QuickDraw::GetQuickDraw()->ReadyPlayers().Count() == 4; }));
    // The master's word comes a moment later: the duel under way, and lives and duels of the others on average
    // (5 lives among three, rounded up; 2 duels among three, rounded down).
    ASSERT_TRUE(room.Until(3, [&] { return QuickDraw::Duelist1ViewID() == third; }, 3.0f));
    room.On(3, [&] {
        EXPECT_EQ(QuickDraw::Duelist2ViewID(), fourth);
        EXPECT_EQ(mode->CurrentDuelState(), Duel::Started);
        EXPECT_EQ(mode->DuelRound(), 2);
        EXPECT_EQ(LivesOf(late), 2);
        const auto stats = AvatarBase::FindAvatar(late)->GetProps<GameModeStats>();
        EXPECT_EQ(stats->DuelsPlayedWeighted(), 0);
        EXPECT_FALSE(GameMode::EnableShooting(true, AvatarBase::FindAvatar(late))) << "not in this duel";
    });

    Shoot(third, fourth);
    NextDuel(2);
    EachPresent([&] { EXPECT_TRUE(mode->IsDuelist(late)) << "the one who has fought least fights next"; });
}

}  // namespace
}  // namespace qh
