#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/base/text/text.h"
#include "engine/console/console.h"
#include "engine/net/network.h"
#include "engine/render/render.h"
#include "engine/render/text/text_mesh.h"
#include "game/ai/bots/avatar_bot.h"
#include "game/ai/director/monster_soul.h"
#include "game/ai/director/monster_soul_lock.h"
#include "game/ai/monsters/monster_base.h"
#include "game/ai/monsters/monster_soul_sink.h"
#include "game/avatar/avatar_player.h"
#include "game/bosses/boss.h"
#include "game/core/entity_manager.h"
#include "game/match/game_mode.h"
#include "game/match/game_mode_stats.h"
#include "game/match/game_variables_manager.h"
#include "game/match/modes/horde_survival_base.h"
#include "game/match/modes/survival.h"
#include "game/match/modes/survival_rally_point.h"
#include "game/match/spawning/spawn_point.h"
#include "game/match/triggers/event_launcher.h"
#include "game/match/triggers/ready_up_trigger.h"
#include "game/ui/match/ui_scoreboard.h"
#include "support/hands.h"
#include "support/player.h"
#include "support/room.h"

namespace qh {
namespace {

constexpr Controller kRight = Controller::Right;
constexpr int kChambers = 6;  // shots of a six-shooter between reloads

Ref<AvatarPlayer> Me() {
    return AvatarPlayer::GetLocalAvatar();
}

/// The avatar of a client's player, seen on whichever client asks.
Ref<AvatarBase> PlayerOf(int client) {
    return AvatarBase::FindAvatar(Network::Client().FindPlayer(client + 1));
}

/// The living monster or boss nearest the local player, as a player would pick the next to shoot.
Ref<Damageable> NearestFoe() {
    Ref<Damageable> nearest;
    float best = 0.0f;
    for (const Ref<Damageable>& foe : EntityManager<Damageable>::GetEntries()) {
        if (!foe || foe->IsDead() || !foe->GetObject().IsActive() || !(foe.As<MonsterBase>() || foe.As<Boss>())) {
            continue;
        }
        const float distance = SqrDistance(foe->Position(), Me()->Position());
        if (!nearest || distance < best) {
            nearest = foe;
            best = distance;
        }
    }
    return nearest;
}

/// The soul that lies nearest the local player, waiting to be taken.
Ref<MonsterSoul> NearestLyingSoul() {
    Ref<MonsterSoul> nearest;
    for (const Ref<MonsterSoul>& soul : EntityManager<MonsterSoul>::GetEntries()) {
        if (!soul || soul->GetState() != MonsterSoul::EState::Idle) continue;
        if (!nearest ||
            SqrDistance(soul->Position(), Me()->Position()) < SqrDistance(nearest->Position(), Me()->Position())) {
            nearest = soul;
        }
    }
    return nearest;
}

/// Where a player aims at the foe: a monster's aiming point, or the middle of a boss.
Vec3 AimPointOf(const Ref<Damageable>& foe) {
    if (const Ref<MonsterBase> monster = foe.As<MonsterBase>()) {
        if (const Ref<Object> aim = monster->GetAimingTransform()) return aim->Position();
    }
    return foe->Position() + Vec3(0.0f, 1.2f, 0.0f);
}

/// The bots that play, on this client.
std::vector<Ref<AvatarBot>> Bots() {
    std::vector<Ref<AvatarBot>> bots;
    for (const Ref<AvatarBase>& avatar : GameMode::Get()->ReadyPlayers()) {
        if (const Ref<AvatarBot> bot = avatar.As<AvatarBot>()) bots.push_back(bot);
    }
    return bots;
}

/// The kills that the bots have made, as this client counts them.
int BotKillsHere() {
    int count = 0;
    for (const Ref<AvatarBot>& bot : Bots()) count += bot->GetProps<GameModeStats>()->Kills();
    return count;
}

/// Two friends who started the game as `./play` does, each a client process of its own, with the real server, in
/// the co-operative modes. They act only through the simulated head and hands; after each step no client may have had
/// a fault or reached a body that waits to be built.
class ACoOpPlaythrough : public testing::Test {
protected:
    explicit ACoOpPlaythrough(int players = 2) : players(players), room(players) {}

    /// Both walk up to the hub's station of the level, stand before its board until it counts them in, and the
    /// first holds PLAY for both; the room arrives in the level's lobby together.
    void LaunchFromTheHub(std::string_view level) {
        // The hub names its stations in lower case.
        const std::string station = fmt::format("__UI_Events__/UI_TownEvent_{}", ToLower(level));
        for (int client = 0; client < 2; ++client) {
            room.On(client, [&] {
                const Ref<Object> board = Scenes::FindObject(station);
                ASSERT_TRUE(board) << "the hub has no station " << station;
                const Ref<EventLauncher> launcher = board->GetComponent<EventLauncher>();
                const float side =
                    client == 0 ? 0.0f : -0.5f;  // the second to the first's left, clear of its right hand
                Player player;
                ASSERT_TRUE(player.WalkTo(board->Position() - board->Forward() + board->Right() * side))
                    << "cannot walk to " << station;
                player.Face(board->Position() + Vec3(0.0f, 1.4f, 0.0f));
                EXPECT_TRUE(player.WaitUntil([&] { return launcher->JoinedPlayers().Contains(Me()); }, 3.0f))
                    << "the station has not counted the player in";
            });
        }
        ASSERT_TRUE(room.Until([&] {
            return Scenes::FindObject(station)->GetComponent<EventLauncher>()->GetNumJoined() == 2;
        })) << "the station has not counted both in";
        room.On(0, [&] {
            const Ref<Object> play = Scenes::FindObject(station)->Find("parent/play_button");
            ASSERT_TRUE(play && play->IsActive()) << "the station shows no PLAY button";
            Player().PullAt(kRight, play->Position(), 1.5f);
        });
        ASSERT_TRUE(room.UntilIn(level)) << "the station did not take both to " << level;
        ASSERT_TRUE(room.Until([] { return Network::Client().Players().size() == 2 && GameMode::WaitingForPlayers(); }))
            << "the two are not together in the lobby";
        room.ExpectAllWell();
    }

    /// Each steps onto the nearest free ready ring, and the round starts with the players and the level's bots in the
    /// places left over, on every client alike.
    void ReadyAndStart(int bots) {
        for (int client = 0; client < players; ++client) {
            room.On(client, [] {
                Ref<ReadyUpTrigger> ring;
                for (const Ref<ReadyUpTrigger>& each : Scenes::FindAll<ReadyUpTrigger>()) {
                    if (each->IsTaken()) continue;
                    if (!ring || SqrDistance(each->Position(), Me()->Position()) <
                                     SqrDistance(ring->Position(), Me()->Position())) {
                        ring = each;
                    }
                }
                ASSERT_TRUE(ring) << "no free ready ring";
                EXPECT_TRUE(Player().StandOn(
                    ring->GetObject(), [] { return GameMode::Get()->IsAvatarReady(Me()); }, 3.0f))
                    << "standing on " << ring->GetObject().Path() << " did not ready the player";
            });
        }
        ASSERT_TRUE(room.Until([] { return GameMode::RoundStarted(); }, 20.0f)) << "the round has not started";
        room.Until([&] { return GameMode::Get()->ReadyPlayers().Count() == players + bots; }, 3.0f);
        room.Each([&] {
            EXPECT_EQ(GameMode::Get()->ReadyPlayers().Count(), players + bots)
                << "bots do not fill the places left over";
            EXPECT_EQ(int(Bots().size()), bots);
        });
        room.ExpectAllWell();
    }

    /// Each draws the right gun and shoots at the nearest of the dead, reloading with a flick when the chambers are
    /// spent, until `done` holds on every client or the time runs out. With `gatherSouls`, a player walks to each soul
    /// that lies in the street first, to take it.
    bool FightUntil(const std::function<bool()>& done, float maxSecs, bool gatherSouls = false) {
        const std::vector<bool> results = room.Each([&](Stage& stage) {
            Player player([&] { stage.Step(); });
            if (!HandOf(kRight).HoldingWeapon()) player.Draw(kRight);
            int shots = 0;
            for (float secs = 0.0f; secs < maxSecs && !done(); secs += 0.5f) {
                if (!Me() || Me()->IsDead()) {
                    player.Wait(0.5f);
                    continue;
                }
                if (const Ref<MonsterSoul> soul = gatherSouls ? NearestLyingSoul() : nullptr) {
                    player.WalkTo(soul->Position(), 0.15f, 3.0f);
                    player.Wait(0.3f);
                    continue;
                }
                const Ref<Damageable> foe = NearestFoe();
                if (!foe) {
                    player.Wait(0.5f);
                    continue;
                }
                if (!HandOf(kRight).HoldingWeapon()) player.Draw(kRight);
                player.Face(foe->Position());
                player.PullAt(kRight, AimPointOf(foe));
                player.Wait(0.2f);
                if (++shots % kChambers == 0) {
                    player.Flick(kRight, FlickDirection::Left);
                    player.Flick(kRight, FlickDirection::Right);
                }
            }
            return done();
        });
        return std::ranges::all_of(results, [](bool held) { return held; });
    }

    /// Every client shows the mode's scoreboard at the round's end, with both players on it.
    void ExpectTheScoreboard() {
        room.Each([](Stage& stage) {
            const Ref<UIScoreBoardHorde> board = Scenes::Find<UIScoreBoardHorde>();
            ASSERT_TRUE(board) << "the level has no scoreboard of the wave modes";
            EXPECT_TRUE(stage.RunUntil([&] { return board->IsVisible(); }, 6.0f)) << "no scoreboard at the round's end";
            std::string shown;
            for (const Ref<TextMesh>& text : board->GetObject().GetComponentsInChildren<TextMesh>()) {
                shown += text->Text() + "\n";
            }
            for (const int client : {0, 1}) {
                const std::string& name = PlayerOf(client)->PlayerName();
                EXPECT_NE(shown.find(name), std::string::npos) << name << " is not on the scoreboard:\n" << shown;
            }
        });
        room.ExpectAllWell();
    }

    /// The kills that the bots have made, as the master, whose they are, counts them.
    int BotKills() { return room.On(0, BotKillsHere); }

    const int players;
    Room room;
};

/// What the player sees, for a person to look at, when QUILLHAVEN_PICTURE_DIR names a folder.
void Picture(Player& player, Vec3 lookAt, const char* name) {
    const char* folder = std::getenv("QUILLHAVEN_PICTURE_DIR");
    if (!folder) return;
    player.LookAt(lookAt);
    if (!Render::IsStarted()) Render::StartOffScreen();
    player.Wait(0.5f);  // the lights and the fog of the first frames drawn
    Render::SaveScreenshot(std::filesystem::path(folder) / name);
}

/// Each bot stands at a place of the round, beside the local player.
void ExpectTheBotsBesideMe(float withinMetres) {
    for (const Ref<AvatarBot>& bot : Bots()) {
        ASSERT_TRUE(bot->GetSpawnPoint()) << bot->PlayerName() << " has no place";
        EXPECT_EQ(bot->GetSpawnPoint()->pointType, SpawnPoint::SpawnType::Player) << bot->PlayerName();
        EXPECT_LT(Distance(bot->Position(), bot->GetSpawnPoint()->Position()), 0.5f) << bot->PlayerName();
        EXPECT_LT(Distance(bot->Position(), Me()->Position()), withinMetres)
            << bot->PlayerName() << " is not beside me";
    }
}

/// One player, a client process started as `./play` does with the real server, who plays a wave level with the bots
/// switched on: they fill the three places left over.
class ALonePlayerWithBots : public ACoOpPlaythrough {
protected:
    ALonePlayerWithBots() : ACoOpPlaythrough(1) {}
};

TEST_F(ACoOpPlaythrough, TwoFriendsHoldTheCourthouseThroughTheJudgesWaveToTheScoreboard) {
    room.Boot();
    room.ExpectAllWell();
    ASSERT_NO_FATAL_FAILURE(LaunchFromTheHub("Courthouse_Horde"));
    ASSERT_NO_FATAL_FAILURE(ReadyAndStart(2));

    // Two bots hold the places that nobody took, beside the players, guarding the square with them.
    room.Each([] { ExpectTheBotsBesideMe(8.0f); });
    room.On(0, [] {
        for (const Ref<AvatarBot>& bot : Bots()) EXPECT_EQ(bot->mode, AvatarBot::Mode::Guard) << bot->PlayerName();
    });

    // The first wave brings the Judge with the dead, on both clients.
    ASSERT_TRUE(room.Until([] { return HordeSurvivalBase::WaveIndex() == 0; }, 10.0f)) << "no first wave";
    EXPECT_TRUE(room.Until([] { return EntityManager<Boss>::GetCount() > 0; }, 15.0f))
        << "the wave's boss did not come";
    EXPECT_TRUE(room.Until([] { return MonsterBase::ActiveMonsters.Count() > 0; }, 15.0f)) << "no monster rose";
    room.ExpectAllWell();

    // They shoot the dead until the wave is over and the next has begun.
    EXPECT_TRUE(FightUntil([] { return GameVariablesManager::MonstersKilled() > 0; }, 60.0f)) << "nobody killed one";
    EXPECT_TRUE(FightUntil([] { return HordeSurvivalBase::WaveIndex() >= 1; }, 200.0f))
        << "the boss's wave never ended";
    const std::vector<int> kills = room.Each([] { return GameVariablesManager::MonstersKilled(); });
    EXPECT_EQ(kills.front(), kills.back()) << "the clients count different kills";
    // The bots fought too.
    EXPECT_GT(BotKills(), 0) << "the bots killed none of the dead";
    const std::vector<int> scores = room.Each([] { return Me()->GetProps<GameModeStats>()->Score(); });
    EXPECT_GT(scores[0] + scores[1], 0) << "no kill scored";
    room.ExpectAllWell();

    // The master's developer ends the round on its time limit; the board comes up for both.
    room.Each([] { EXPECT_TRUE(Console::Run("default_round_timeout_secs 1")); });
    ASSERT_TRUE(room.Until([] { return GameMode::RoundOver(); }, 5.0f)) << "the round did not end";
    room.Each([] { EXPECT_FALSE(HordeSurvivalBase::FinalWaveComplete()) << "the last wave was never reached"; });
    ExpectTheScoreboard();
}

TEST_F(ACoOpPlaythrough, TwoFriendsPayTheSaloonsDoorWithTheSoulsOfTheStreet) {
    room.Boot();
    room.ExpectAllWell();
    ASSERT_NO_FATAL_FAILURE(LaunchFromTheHub("saloon_survival"));
    // The host switches the bots off on the lobby's board, so that the round is theirs alone and the souls with it.
    room.On(0, [] { GameMode::Get()->SetAllowBots(false); });
    ASSERT_NO_FATAL_FAILURE(ReadyAndStart(0));

    const auto sinkOf = [](int client) {
        const Ref<AvatarBase> avatar = PlayerOf(client);
        return avatar ? avatar->GetComponent<MonsterSoulSink>() : nullptr;
    };
    const auto souls = [&](int client) {
        const Ref<MonsterSoulSink> sink = sinkOf(client);
        return sink ? sink->GetNumSouls() : -1;
    };
    // Each client's own copy of the door's lock, which it keeps once the opened lock has gone.
    Ref<MonsterSoulLock> door;
    room.Each([&] { door = Scenes::FindObject("Gates/Door/Lock")->GetComponent<MonsterSoulLock>(); });
    const auto lock = [&] { return door; };
    // Two players at a scale of a half: 2 + 1 souls each to start, and the door wants 6 + 3.
    room.Each([&] {
        EXPECT_EQ(souls(0), 3);
        EXPECT_EQ(souls(1), 3);
        EXPECT_EQ(lock()->RemainingSouls, 9);
    });

    // Both walk into the street's rally point, which starts the street's wave.
    room.Each([&](Stage& stage) {
        const Ref<Object> street = Scenes::FindObject("Rallies/Street");
        ASSERT_TRUE(street && street->GetComponent<SurvivalRallyPoint>()->IsSwitchedOn());
        Player player([&] { stage.Step(); });
        EXPECT_TRUE(player.WalkTo(street->Position() + Vec3(float(room.Me()) * 2.0f - 1.0f, 0.0f, 0.0f)));
    });
    ASSERT_TRUE(room.Until([] { return HordeSurvivalBase::WaveIndex() == 0; }, 10.0f)) << "the street's wave";
    room.ExpectAllWell();

    // They shoot the dead and pick up the souls that they drop, until the two hold enough for the door. Each soul
    // counts once, into the store of whoever took it first: never more than the starting souls and one for each kill.
    const auto held = [&] { return souls(0) + souls(1); };
    EXPECT_TRUE(FightUntil([&] { return held() >= 9; }, 150.0f, true)) << "too few souls taken for the door";
    room.Run(1.0f);
    room.Each([&] {
        EXPECT_GE(held(), 9);
        EXPECT_LE(held(), 6 + GameVariablesManager::MonstersKilled()) << "a soul was counted twice";
    });
    const std::vector<int> counted = room.Each(held);
    EXPECT_EQ(counted.front(), counted.back()) << "the clients count different souls";
    room.ExpectAllWell();

    // The first pays what it has into the door's lock, leaving the rest for the second, who pays it off.
    const auto pay = [&](int client, const std::function<bool()>& enough) {
        room.On(client, [&](Stage& stage) {
            const Ref<Object> hollow = door->GetObject().Find("HandTrigger");
            Player player([&] { stage.Step(); });
            EXPECT_TRUE(player.WalkTo(hollow->Position() - hollow->Forward() * 0.5f, 0.2f, 30.0f));
            player.Face(hollow->Position());
            player.Reach(kRight, hollow->Position());
            EXPECT_TRUE(player.WaitUntil(enough, 10.0f)) << "the lock took no souls";
            player.Rest(kRight);
            player.WalkTo(hollow->Position() - hollow->Forward() * 3.0f);
        });
    };
    const int total = room.On(0, [&] { return souls(0) + souls(1); });
    ASSERT_GE(total, 9) << "too few souls for the door";
    const int firstPays = room.On(0, [&] { return std::min(souls(0), 8); });
    pay(0, [&] { return souls(0) == 0 || lock()->RemainingSouls <= 9 - firstPays; });
    room.Run(0.5f);
    room.Each([&] {
        EXPECT_TRUE(lock()->IsLocked()) << "the first paid it all";
        EXPECT_LT(lock()->RemainingSouls, 9) << "the lock took nothing from the first";
        EXPECT_EQ(lock()->UsingPlayerViewID(), -1) << "the first did not give the lock back";
    });
    pay(1, [&] { return !lock()->IsLocked(); });

    // The gate opens for both, and the room's rally point is the next.
    room.Each([&](Stage& stage) {
        EXPECT_TRUE(stage.RunUntil([&] { return !lock()->IsLocked(); }, 3.0f)) << "the lock is shut here";
        EXPECT_EQ(Survival::NumGatesOpened(), 1);
        EXPECT_EQ(souls(0) + souls(1), 0) << "an opened lock empties every store";
        stage.Run(1.5f);
        const Ref<Object> leaf = Scenes::FindObject("Gates/Door/Left");
        EXPECT_GT(Angle(leaf->LocalRotation(), kIdentity), 90.0f) << "the gate has not swung open";
        EXPECT_TRUE(Scenes::FindObject("Rallies/Room")->GetComponent<SurvivalRallyPoint>()->IsSwitchedOn());
    });
    room.ExpectAllWell();
}

TEST_F(ALonePlayerWithBots, WalksTheSaloonsStreetWithThemToTheRallyPointAndTheyFightTheDeadThere) {
    room.On(0, [](Stage& stage) { stage.Boot("saloon_survival"); });
    ASSERT_TRUE(room.UntilIn(0, "saloon_survival"));
    ASSERT_TRUE(room.Until([] { return GameMode::WaitingForPlayers() && Me(); }, 20.0f)) << "no lobby";
    ASSERT_NO_FATAL_FAILURE(ReadyAndStart(3));

    // The round puts the bots at its places before the hotel, beside the player, as co-op bots.
    room.On(0, [](Stage& stage) {
        ASSERT_TRUE(
            stage.RunUntil([] { return Me()->GetSpawnPoint() && !Me()->GetSpawnPoint()->IsAvatarHidden(); }, 5.0f));
        for (const Ref<AvatarBot>& bot : Bots()) EXPECT_EQ(bot->mode, AvatarBot::Mode::Guard) << bot->PlayerName();
        ExpectTheBotsBesideMe(8.0f);
        Player player([&] { stage.Step(); });
        Picture(player, Bots().front()->Position() + Vec3(0.0f, 1.2f, 0.0f), "survival_bots.png");
    });
    room.ExpectAllWell();

    // No wave runs until everyone stands in the street's rally point: the bots walk there by themselves, and the
    // wave waits for the player, the last to come.
    const auto inside = [](const Ref<AvatarBase>& avatar, std::string_view rally = "Rallies/Street") {
        const Vec3 offset = avatar->Position() - Scenes::FindObject(rally)->Position();
        return std::abs(offset.x) < 3.0f && std::abs(offset.z) < 3.0f;
    };
    room.On(0, [&](Stage& stage) {
        EXPECT_TRUE(stage.RunUntil(
            [&] { return std::ranges::all_of(Bots(), [&](const Ref<AvatarBot>& bot) { return inside(bot); }); }, 20.0f))
            << "the bots did not walk into the rally point";
        for (const Ref<AvatarBot>& bot : Bots()) {
            EXPECT_EQ(bot->CurrentState(), AvatarBot::BotState::FollowMode) << bot->PlayerName();
        }
        EXPECT_EQ(HordeSurvivalBase::WaveIndex(), -1) << "the wave did not wait for the player";
        Player player([&] { stage.Step(); });
        const Ref<Object> street = Scenes::FindObject("Rallies/Street");
        EXPECT_TRUE(player.WalkTo(street->Position() + Vec3(0.0f, 0.0f, 2.0f)));
        Picture(player, street->Position() + Vec3(0.0f, 1.2f, 0.0f), "survival_rally.png");
    });
    ASSERT_TRUE(room.Until([] { return HordeSurvivalBase::WaveIndex() == 0; }, 10.0f)) << "the street's wave";
    room.ExpectAllWell();

    // Once the wave is on they fight from where they stand, and kill some of the dead with the player.
    room.On(0, [](Stage& stage) {
        stage.Run(1.0f);
        for (const Ref<AvatarBot>& bot : Bots()) {
            EXPECT_NE(bot->CurrentState(), AvatarBot::BotState::FollowMode) << bot->PlayerName() << " does not fight";
        }
    });
    EXPECT_TRUE(FightUntil([] { return BotKillsHere() >= 2; }, 90.0f)) << "the bots killed too few of the dead";
    room.On(0, [&] {
        for (const Ref<AvatarBot>& bot : Bots()) EXPECT_TRUE(bot->IsDead() || inside(bot)) << bot->PlayerName();
    });
    room.ExpectAllWell();

    // Once the wave is over, and the door's lock is paid off, they walk on through its gate into the saloon, to the
    // room's rally point that the gate's opening switches on.
    EXPECT_TRUE(FightUntil([] { return HordeSurvivalBase::WaveIndex() == -1; }, 150.0f))
        << "the street's wave never ended";
    room.On(0, [&](Stage& stage) {
        const Ref<MonsterSoulLock> lock = Scenes::FindObject("Gates/Door/Lock")->GetComponent<MonsterSoulLock>();
        lock->RemainingSouls = 0;
        lock->DoLocalUnlock();
        EXPECT_TRUE(stage.RunUntil(
            [&] {
                return std::ranges::all_of(Bots(),
                                           [&](const Ref<AvatarBot>& bot) { return inside(bot, "Rallies/Room"); });
            },
            30.0f))
            << "the bots did not walk on into the saloon";
        EXPECT_EQ(HordeSurvivalBase::WaveIndex(), -1) << "the room's wave did not wait for the player";
        Player player([&] { stage.Step(); });
        Picture(player, Scenes::FindObject("Rallies/Room")->Position() + Vec3(0.0f, 1.2f, 0.0f), "survival_room.png");
    });
    room.ExpectAllWell();
}

/// A lone player in each Horde level but the courthouse's (which two friends hold above): bots fill the three places
/// left over, stand there beside the player and kill the dead.
struct HordeLevel {
    std::string_view scene;
    float across;  ///< metres between the two places furthest apart, and a little more
};

void PrintTo(const HordeLevel& level, std::ostream* out) {
    *out << level.scene;
}

class ALonePlayerWithBotsInAHorde : public ALonePlayerWithBots, public testing::WithParamInterface<HordeLevel> {};

TEST_P(ALonePlayerWithBotsInAHorde, HoldsItWithThemAtTheirPlacesAndTheyKillTheDead) {
    const std::string scene(GetParam().scene);
    room.On(0, [&](Stage& stage) { stage.Boot(scene, "fast_path true"); });
    ASSERT_TRUE(room.UntilIn(0, scene));
    ASSERT_TRUE(room.Until([] { return GameMode::RoundStarted(); }, 20.0f)) << "the round has not started";
    ASSERT_TRUE(room.Until([] { return GameMode::Get()->ReadyPlayers().Count() == 4; }, 5.0f))
        << "bots do not fill the places left over";
    room.On(0, [&](Stage& stage) {
        ASSERT_TRUE(stage.RunUntil(
            [] {
                const Ref<SpawnPoint> place = Me()->GetSpawnPoint();
                return place && place->pointType == SpawnPoint::SpawnType::Player &&
                       std::ranges::all_of(Bots(), [](const Ref<AvatarBot>& bot) {
                           return bot->GetSpawnPoint() &&
                                  bot->GetSpawnPoint()->pointType == SpawnPoint::SpawnType::Player;
                       });
            },
            10.0f));
        stage.Run(1.0f);
        EXPECT_EQ(Bots().size(), 3u);
        for (const Ref<AvatarBot>& bot : Bots()) EXPECT_EQ(bot->mode, AvatarBot::Mode::Guard) << bot->PlayerName();
        ExpectTheBotsBesideMe(GetParam().across);
        Player player([&] { stage.Step(); });
        Picture(player, Bots().front()->Position() + Vec3(0.0f, 1.2f, 0.0f), (scene + "_bots.png").c_str());
    });
    room.ExpectAllWell();

    ASSERT_TRUE(room.Until([] { return MonsterBase::ActiveMonsters.Count() > 0; }, 30.0f)) << "no monster rose";
    EXPECT_TRUE(FightUntil([] { return BotKillsHere() >= 2; }, 120.0f)) << "the bots killed too few of the dead";
    room.On(0, [] { ExpectTheBotsBesideMe(GetParam().across); });
    room.ExpectAllWell();
}

INSTANTIATE_TEST_SUITE_P(Hordes, ALonePlayerWithBotsInAHorde,
                         testing::Values(HordeLevel{"spookytown_horde", 8.0f}, HordeLevel{"theater_horde", 8.0f},
                                         HordeLevel{"saloon_horde", 9.5f}),
                         [](const testing::TestParamInfo<HordeLevel>& info) { return std::string(info.param.scene); });

}  // namespace
}  // namespace qh
