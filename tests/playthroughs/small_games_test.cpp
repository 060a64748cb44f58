#include "engine/net/network.h"
#include "engine/render/render.h"
#include "engine/render/text/text_mesh.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_player.h"
#include "game/match/game_mode.h"
#include "game/match/game_mode_stats.h"
#include "game/match/modes/flying_targets.h"
#include "game/match/modes/mini_duel.h"
#include "game/match/modes/quick_draw.h"
#include "game/match/score/card.h"
#include "game/match/score/score_counter_manager.h"
#include "game/match/spawning/spawn_point.h"
#include "game/match/triggers/ready_up_trigger.h"
#include "game/ui/match/ui_scoreboard.h"
#include "game/weapons/props/shootable_popup.h"
#include "game/weapons/props/shootable_target.h"
#include "playthroughs/station.h"
#include "support/hands.h"
#include "support/player.h"
#include "support/room.h"

namespace qh {
namespace {

constexpr Controller kRight = Controller::Right;

Ref<AvatarPlayer> Me() {
    return AvatarPlayer::GetLocalAvatar();
}

/// The avatar of a client's player, seen on whichever client asks.
Ref<AvatarBase> PlayerOf(int client) {
    return AvatarBase::FindAvatar(Network::Client().FindPlayer(client + 1));
}

bool IsReady(const Ref<AvatarBase>& avatar) {
    return GameMode::IsValid() && avatar && GameMode::Get()->IsAvatarReady(avatar);
}

int LivesOf(const Ref<AvatarBase>& avatar) {
    const auto stats = avatar ? avatar->GetProps<GameModeStats>() : nullptr;
    return stats ? stats->LivesRemaining() : -1;
}

/// With QUILLHAVEN_PICTURE=FILE.png, keeps what the client sees as FILE-VIEW.png.
void Keep(std::string_view view) {
    const char* file = std::getenv("QUILLHAVEN_PICTURE");
    if (!file) return;
    std::filesystem::path path(file);
    Render::SaveScreenshot(
        path.replace_filename(fmt::format("{}-{}{}", path.stem().string(), view, path.extension().string())));
}

/// Pictures are taken from client 1, which draws while they are asked for.
void StartPictures(Room& room) {
    if (std::getenv("QUILLHAVEN_PICTURE")) room.On(1, [] { Render::StartOffScreen(); });
}

/// Faces the target and shoots at it until it falls or the shots run out. The gun is drawn already.
void ShootDown(Player& player, const Ref<AvatarBase>& target, int shots = 6) {
    for (int shot = 0; shot < shots && target && !target->IsDead(); ++shot) {
        player.Face(target->Position());
        player.PullAt(kRight, target->GetVisTestTransform(false)->Position());
        player.Wait(0.4f);
    }
}

/// Players who started the game as `./play` does, each a client process, with the real server; they act only through
/// the simulated head and hands.
class SmallGames : public testing::Test {
protected:
    /// The player steps onto the ring and faces its way until the mode counts them in.
    void StandOnRing(int client, std::string_view ring) {
        room.On(client, [&] {
            const Ref<Object> place = Scenes::FindObject(ring);
            ASSERT_TRUE(place) << ring;
            // Walks most of the way, and steps the last of it.
            Player player;
            ASSERT_TRUE(player.WalkTo(place->Position() - place->Forward() * 1.2f, 0.4f));
            EXPECT_TRUE(player.StandOn(*place, [] { return IsReady(Me()); }, 4.0f)) << "not readied on " << ring;
        });
    }
    /// Walks back to where the game is played from, away from its sign, so that the hands are free to draw.
    void StepTo(int client, std::string_view place) {
        room.On(client, [&] {
            const Ref<Object> object = Scenes::FindObject(place);
            ASSERT_TRUE(object) << place;
            Player player;
            ASSERT_TRUE(player.WalkTo(object->Position(), 0.4f));
            player.Face(object->Position() + object->Forward() * 5.0f + Vec3(0.0f, 1.5f, 0.0f));
        });
    }
    /// Walks up to the button, looks at it and holds a trigger on it.
    void HoldButton(int client, std::string_view button) {
        room.On(client, [&] {
            const Ref<Object> object = Scenes::FindObject(button);
            ASSERT_TRUE(object && object->IsActive()) << button;
            Player player;
            ASSERT_TRUE(player.WalkTo(object->Position() - object->Forward() * 1.0f - Vec3(0.0f, 1.2f, 0.0f), 0.4f));
            player.Face(object->Position());
            player.PullAt(kRight, object->Find("trigger")->Position(), 1.5f);
        });
    }

    /// The duels from this one to the last, in each of which the first player shoots the second down, until the
    /// second has no life left and the series ends with the first the winner.
    void DuelToTheEnd(int firstDuel) {
        for (int duel = firstDuel; duel <= 3; ++duel) {
            ASSERT_TRUE(room.Until(
                [&] {
                    return QuickDraw::GetQuickDraw()->DuelRound() == duel && GameManager::Instance()->EnableWeapons &&
                           !PlayerOf(1)->IsDead();
                },
                15.0f))
                << "no draw in duel " << duel;
            room.Each([] {
                if (HandOf(kRight).HoldingWeapon()) return;
                Player player;
                player.Release(kRight);
                player.Draw(kRight);
            });
            room.On(0, [] {
                Player player;
                ShootDown(player, PlayerOf(1));
            });
            EXPECT_TRUE(room.Until([&] { return LivesOf(PlayerOf(1)) == 3 - duel; })) << "duel " << duel;
        }
        ASSERT_TRUE(room.Until([] { return GameMode::RoundOver(); }, 10.0f)) << "the last life ends the series";
        EXPECT_EQ(room.Each([] { return QuickDraw::CheckLocalPlayerWonMatch(); }), (std::vector<bool>{true, false}));
        room.ExpectAllWell();
        ExpectTheBoards();
    }

    /// Back in the lobby after the series, each sees the round's board and the results: the winner first, with the
    /// three kills' score and the coins that it earned, the loser after.
    void ExpectTheBoards() {
        room.Each([](Stage& stage) {
            const Ref<UIScoreBoardQuickdraw> board = Scenes::Find<UIScoreBoardQuickdraw>();
            ASSERT_TRUE(board) << "the level has no QuickDraw board";
            const Ref<Object> results = Scenes::FindObject("Match/Panels/Results/Board", Inactive::Include);
            ASSERT_TRUE(results) << "the level has no QuickDraw results";
            EXPECT_TRUE(stage.RunUntil([&] { return board->IsVisible() && results->IsActive(); }, 8.0f))
                << "no board or no results after the series";
            const auto text = [&](std::string_view path) {
                const Ref<Object> object = results->Find(path);
                return object ? object->GetComponent<TextMesh>()->Text() : "";
            };
            EXPECT_EQ(text("Row1/Name"), PlayerOf(0)->PlayerName());
            EXPECT_EQ(text("Row1/Kills"), "3");
            EXPECT_EQ(text("Row1/Score"), "300");
            EXPECT_EQ(text("Row1/Coins"), "30") << "a tenth of the score, in coins";
            EXPECT_EQ(text("Row2/Name"), PlayerOf(1)->PlayerName());
            EXPECT_EQ(text("Row2/Coins"), "0");
            EXPECT_EQ(text("Row3/Rank"), "-");
            const std::string names = board->GetObject().Find("Board/Names")->GetComponent<TextMesh>()->Text();
            for (const int client : {0, 1}) {
                EXPECT_NE(names.find(PlayerOf(client)->PlayerName()), std::string::npos) << names;
            }
        });
        room.ExpectAllWell();
    }

    Room room{2};
};

/// Steps onto the nearest ring that nobody holds, until the mode counts the player in.
void ReadyOnAFreeRing() {
    std::vector<Ref<ReadyUpTrigger>> free;
    for (const Ref<ReadyUpTrigger>& ring : Scenes::FindAll<ReadyUpTrigger>()) {
        if (!ring->IsTaken()) free.push_back(ring);
    }
    ASSERT_FALSE(free.empty()) << "no free ring";
    const auto nearer = [](const Ref<ReadyUpTrigger>& a, const Ref<ReadyUpTrigger>& b) {
        return Distance(a->Position(), Me()->Position()) < Distance(b->Position(), Me()->Position());
    };
    const Ref<ReadyUpTrigger> ring = *std::ranges::min_element(free, nearer);
    EXPECT_TRUE(Player().StandOn(ring->GetObject(), [] { return IsReady(Me()); }, 4.0f)) << ring->GetObject().Path();
}

/// Which of the mining camp's events shows here: 1 the gold rush, 2 the dust storm, 0 none.
int CampEvent() {
    const bool gold = Scenes::FindObject("Events/GoldRush/Stand", Inactive::Include)->IsActiveSelf();
    const bool dust = Scenes::FindObject("Events/DustStorm/Storm", Inactive::Include)->IsActiveSelf();
    return gold ? 1 : dust ? 2 : 0;
}

TEST_F(SmallGames, TheMiningCampsEventStartsAndEndsForEveryone) {
    room.Boot("alpine_dm");
    StartPictures(room);
    for (int client = 0; client < 2; ++client) room.On(client, ReadyOnAFreeRing);
    ASSERT_TRUE(room.Until([] { return GameMode::RoundStarted(); }, 15.0f));
    room.Each([] { EXPECT_EQ(CampEvent(), 0) << "nothing happens at the round's start"; });
    ASSERT_TRUE(room.Until([] { return CampEvent() != 0; }, 75.0f)) << "no event within the first minute or so";
    room.On(1, [] {
        Player player;
        // Towards the camp, whichever of its events runs.
        player.Face(Scenes::FindObject("Events/GoldRush/Stand", Inactive::Include)->Position() +
                    Vec3(0.0f, 1.0f, 0.0f));
        Keep("camp-event");
    });
    const std::vector<int> events = room.Each(CampEvent);
    EXPECT_EQ(events[0], events[1]) << "the clients see different events";
    EXPECT_TRUE(room.Until([] { return CampEvent() == 0; }, 45.0f)) << "the event does not end";
    room.ExpectAllWell();
}

TEST_F(SmallGames, TwoGoFromTheHubToMainStreetAndDuelUntilLivesRunOut) {
    room.Boot();
    playthrough::LaunchFromTheStation(room, playthrough::kQuickDrawStation, "streets");
    ASSERT_FALSE(HasFailure());
    StartPictures(room);
    ASSERT_TRUE(room.Until([] { return GameMode::IsType(GameModeType::QuickDraw) && GameMode::WaitingForPlayers(); }));
    room.Run(2.0f);  // past the fade from black
    room.On(1, [] { Keep("streets-lobby"); });
    for (int client = 0; client < 2; ++client) room.On(client, ReadyOnAFreeRing);
    ASSERT_TRUE(room.Until([] { return GameMode::RoundStarted(); }, 15.0f)) << "two ready players start the series";
    ASSERT_TRUE(room.Until([] {
        const Ref<SpawnPoint> place = Me()->GetSpawnPoint();
        return place && place->pointType == SpawnPoint::SpawnType::Player;
    })) << "the pair goes to the duel's places";
    room.Run(1.5f);  // the pair stands there behind the fade
    room.Each([] {
        EXPECT_EQ(LivesOf(PlayerOf(0)), 3);
        EXPECT_TRUE(QuickDraw::GetQuickDraw()->IsDuelist(PlayerOf(0)) &&
                    QuickDraw::GetQuickDraw()->IsDuelist(PlayerOf(1)));
        Player player;
        player.Draw(kRight);
        EXPECT_FALSE(HandOf(kRight).HoldingWeapon()) << "nobody draws in the stand-off";
        player.Release(kRight);
    });
    ASSERT_TRUE(room.Until([] { return GameManager::Instance()->EnableWeapons; }, 8.0f)) << "no draw";
    room.Each([] {
        Player().Draw(kRight);
        EXPECT_TRUE(HandOf(kRight).HoldingWeapon()) << "no gun drawn at the draw";
    });
    room.On(1, [] { Keep("streets-draw"); });
    room.ExpectAllWell();

    room.On(0, [] {
        Player player;
        ShootDown(player, PlayerOf(1));
        EXPECT_TRUE(PlayerOf(1)->IsDead()) << "the duel's shots did not kill";
    });
    EXPECT_TRUE(room.Until([] { return LivesOf(PlayerOf(1)) == 2; })) << "the loser's life is gone everywhere";
    room.On(1, [] { Keep("streets-outcome"); });
    room.ExpectAllWell();
    DuelToTheEnd(2);
    room.On(1, [](Stage& stage) {
        Player player([&] { stage.Step(); });
        player.WaitUntil(
            [] {
                const Ref<SpawnPoint> place = Me()->GetSpawnPoint();
                return !Me()->IsDead() && place && place->pointType == SpawnPoint::SpawnType::Lobby;
            },
            10.0f);
        player.Face(Scenes::FindObject("Match/Panels/Results")->Position());
        stage.Run(0.3f);
        Keep("streets-results");
        player.Face(Scenes::FindObject("Match/Panels/Scores")->Position());
        stage.Run(0.3f);
        Keep("streets-board");
    });
}

// On the fast path each of two players readies by itself, the series starts once both are in, and its duels run to
// the last life.
TEST_F(SmallGames, OnTheFastPathTwoPlayersOnMainStreetDuelToAWinner) {
    for (int client = 0; client < 2; ++client) {
        room.On(client, [](Stage& stage) { stage.Boot("streets", "fast_path true"); });
        ASSERT_TRUE(room.UntilIn(client, "streets"));
    }
    ASSERT_TRUE(room.Until([] { return GameMode::RoundStarted(); }, 15.0f)) << "the series waits for nobody";
    room.Each([] { EXPECT_TRUE(IsReady(PlayerOf(0)) && IsReady(PlayerOf(1))); });
    DuelToTheEnd(1);
}

TEST_F(SmallGames, TheFairsGamesAreStartedScoredAndFinishedByHandAndAThrownCardComesBack) {
    room.Boot();
    StartPictures(room);
    room.Run(2.0f);
    room.ExpectAllWell();

    // The range: START takes both into a round of 30 s, a hit on the outlaw scores, and the time ends it.
    HoldButton(0, "Fair/RangeStand/Start");
    ASSERT_TRUE(
        room.Until([] { return GameMode::IsType(GameModeType::TargetPractice) && GameMode::RoundStarted(); }, 5.0f))
        << "START has not opened the range";
    room.Each([] { EXPECT_TRUE(IsReady(Me())) << "everyone at the fair takes part"; });
    StepTo(0, "Fair/RangeStand");
    room.On(0, [] {
        const Ref<ShootablePopup> outlaw =
            Scenes::FindObject("Fair/RangeStand/Targets/Popup/Hinge/Outlaw")->GetComponent<ShootablePopup>();
        Player player;
        player.Draw(kRight);
        ASSERT_TRUE(HandOf(kRight).HoldingWeapon());
        for (int shot = 0; shot < 12 && ScoreCounterManager::CurrentScore() == 0; ++shot) {
            ASSERT_TRUE(player.WaitUntil([&] { return outlaw->IsRaised(); }, 8.0f)) << "the outlaw never rose";
            player.Wait(0.4f);  // up
            player.Face(outlaw->Position());
            player.PullAt(kRight, outlaw->Position());
            player.Wait(0.3f);
        }
        EXPECT_GT(ScoreCounterManager::CurrentScore(), 0) << "hits on the outlaw did not score";
    });
    room.On(1, [] {
        Player().Face(Scenes::FindObject("Fair/RangeStand/Targets")->Position() + Vec3(0.0f, 1.2f, 0.0f));
        Keep("range");
    });
    ASSERT_TRUE(room.Until([] { return GameMode::RoundOver(); }, 32.0f)) << "the range's time did not end the round";
    ASSERT_TRUE(room.Until([] { return !GameMode::IsValid(); }, 8.0f)) << "the range has not closed";
    room.ExpectAllWell();

    // The mini duel: OPEN, one on each ring, the clock strikes, the first shot that kills ends it, and CLOSE.
    HoldButton(0, "Fair/MiniDuelStand/Open");
    ASSERT_TRUE(
        room.Until([] { return GameMode::IsType(GameModeType::MiniDuel) && GameMode::WaitingForPlayers(); }, 5.0f))
        << "OPEN has not opened the duel";
    StandOnRing(0, "Fair/MiniDuelStand/Rings/West");
    StandOnRing(1, "Fair/MiniDuelStand/Rings/East");
    ASSERT_TRUE(room.Until([] { return GameMode::RoundStarted(); }, 3.0f)) << "two on the rings start it";
    room.Each([] { EXPECT_FALSE(GameMode::EnableShooting(true, Me())) << "nobody fires before the clock"; });
    ASSERT_TRUE(room.Until([] { return GameMode::Get<MiniDuel>()->AllowShooting(); }, 5.0f)) << "no clock strike";
    room.On(1, [] { Keep("duel"); });
    room.On(0, [] {
        Player player;
        if (!HandOf(kRight).HoldingWeapon()) player.Draw(kRight);
        ShootDown(player, PlayerOf(1));
    });
    ASSERT_TRUE(room.Until([] { return GameMode::RoundOver(); }, 3.0f)) << "the kill did not end the duel";
    room.Each([] { EXPECT_FALSE(IsReady(Me())) << "each readies anew"; });
    EXPECT_TRUE(room.Until([] { return !PlayerOf(1)->IsDead(); }, 5.0f)) << "the loser is not back on his feet";
    HoldButton(0, "Fair/MiniDuelStand/Close");
    ASSERT_TRUE(room.Until([] { return !GameMode::IsValid(); }, 3.0f)) << "CLOSE has not closed the duel";
    room.ExpectAllWell();

    // The crow shoot: START, a crow that is hit counts on the master, and the time ends the round.
    HoldButton(1, "Fair/CrowShootStand/Start");
    ASSERT_TRUE(room.Until([] { return GameMode::Get<FlyingTargets>() && GameMode::RoundStarted(); }, 5.0f))
        << "START has not opened the crow shoot";
    StepTo(1, "Fair/CrowShootStand");
    room.On(1, [] {
        Player player;
        if (!HandOf(kRight).HoldingWeapon()) player.Draw(kRight);
        const int before = ScoreCounterManager::CurrentScore();
        // The crows swoop on curves, so the player aims where a flight begins and fires as its crow takes off there.
        for (int shot = 0; shot < 3 && ScoreCounterManager::CurrentScore() == before; ++shot) {
            Object& flight = *Scenes::FindObject(fmt::format("Fair/CrowShootStand/Flights/{}", "ABC"[shot % 3]));
            const Vec3 start = flight.Find("From")->Position();
            const Ref<ShootableTarget> crow = flight.Find("Crow")->GetComponent<ShootableTarget>();
            player.Face(start);
            player.LookAt(start);
            player.Aim(kRight, start);
            const auto takingOff = [&] {
                return crow->GetObject().IsActive() && !crow->IsDead() && Distance(crow->Position(), start) < 0.05f;
            };
            if (!player.WaitUntil(takingOff, 8.0f)) continue;
            // A crow takes two shots.
            player.Pull(kRight);
            player.Pull(kRight);
            player.Wait(0.3f);
        }
        EXPECT_GT(ScoreCounterManager::CurrentScore(), before) << "no crow was hit";
        Keep("crows");
    });
    EXPECT_TRUE(room.Until(0, [] { return GameMode::TotalKills() > 0; }, 2.0f)) << "the master did not count the hit";
    ASSERT_TRUE(room.Until([] { return GameMode::RoundOver(); }, 62.0f)) << "the crow shoot does not end";
    room.ExpectAllWell();

    // The card table: a card thrown across the street comes back to its place.
    room.On(1, [] {
        const Ref<Card> card = Scenes::FindObject("Fair/CardTable/Card2")->GetComponent<Card>();
        const Vec3 place = card->Position();
        Player player;
        if (HandOf(kRight).HoldingWeapon()) {
            player.ReachToHolster(kRight);  // the gun goes back in its holster
            player.Release(kRight);
            player.Rest(kRight);
        }
        ASSERT_FALSE(HandOf(kRight).HoldingWeapon());
        ASSERT_TRUE(player.WalkTo(place + Vec3(0.7f, 0.0f, 0.0f), 0.3f));
        player.Face(place);
        player.LookAt(place);
        Keep("cards");
        player.Reach(kRight, card->Position());
        player.Grip(kRight);
        ASSERT_TRUE(card->CurrentAttachPoint()) << "the card was not picked up";
        player.Throw(kRight, {6.0f, 2.0f, 0.0f});
        EXPECT_TRUE(card->IsMoved());
        EXPECT_TRUE(player.WaitUntil([&] { return !card->IsMoved(); }, 4.0f)) << "the card did not come back";
        EXPECT_LT(Distance(card->Position(), place), 0.05f);
    });
    room.ExpectAllWell();
}

}  // namespace
}  // namespace qh
