#include <set>
#include <string>

#include "engine/base/system/files.h"
#include "engine/net/network.h"
#include "engine/render/render.h"
#include "engine/render/text/text_mesh.h"
#include "game/ai/director/monster_soul_lock.h"
#include "game/ai/monsters/monster_soul_sink.h"
#include "game/avatar/auto_player.h"
#include "game/avatar/avatar_player.h"
#include "game/bosses/boss.h"
#include "game/match/game_mode.h"
#include "game/match/game_mode_stats.h"
#include "game/match/game_variables_manager.h"
#include "game/match/modes/horde_survival_base.h"
#include "game/match/modes/survival.h"
#include "game/match/modes/survival_rally_point.h"
#include "game/net/net_manager.h"
#include "game/ui/match/ui_scoreboard.h"
#include "game/ui/match/ui_scoreboard_mini.h"
#include "game/weapons/weapon.h"
#include "support/player.h"
#include "support/stage.h"

namespace qh {
namespace {

/// Where an unattended run plays: a wave level, and the place of the player in it, or none for the one the mode gives.
struct Place {
    std::string_view level;
    std::string_view spawn;
};

void PrintTo(const Place& place, std::ostream* out) {
    *out << place.level << " " << place.spawn;
}

/// A wave level on the fast path with the automatic player, as an unattended run plays it.
class AnUnattendedRun : public testing::TestWithParam<Place> {
protected:
    AnUnattendedRun() {
        Files::Write(Files::DataDir() / "GameConfig.txt", "fast_path true\ncommand_overrides enable_auto_player true");
        stage.Load(GetParam().level);
        // The mode places the player at the first free place: the others are taken out before it does.
        if (!GetParam().spawn.empty()) {
            const Ref<Object> place = Place();
            for (const Ref<Object>& other : place->Parent()->Children()) {
                if (other != place) other->SetActive(false);
            }
        }
        NetManager::TakeOffline();
    }
    static Ref<Object> Place() { return Scenes::FindObject(fmt::format("Players/{}", GetParam().spawn)); }

    Stage stage;
};

// The automatic player shoots with the guns in its holsters, which ride on the camera rig; the fast path starts the
// waves, which follow one another as the dead fall, and it clears them all, the last with the boss, from every place.
TEST_P(AnUnattendedRun, KillsTheDeadWaveAfterWaveUpToTheLast) {
    ASSERT_TRUE(stage.RunUntil([] { return GameMode::RoundStarted(); }, 5.0f));
    stage.Run(1.0f);
    const Ref<Object> rig = Scenes::FindObject("DefaultPlayerCamera");
    ASSERT_TRUE(rig);
    EXPECT_TRUE(rig->GetComponent<AutoPlayer>()) << "the settings' console line was not run";
    EXPECT_FALSE(rig->GetComponentsInChildren<Weapon>(Inactive::Include).empty()) << "nothing to shoot with";
    if (!GetParam().spawn.empty()) {
        const Ref<Object> place = Place();
        ASSERT_TRUE(place) << "no place";
        ASSERT_TRUE(AvatarPlayer::GetLocalAvatar()) << "no player";
        EXPECT_LT(Distance(Flattened(AvatarPlayer::GetLocalAvatar()->Position()), Flattened(place->Position())), 1.0f)
            << "not at its place";
    }
    const int waves = HordeSurvivalBase::NumWaves();
    ASSERT_GT(waves, 1);
    for (int wave = 1; wave < waves; ++wave) {
        ASSERT_TRUE(stage.RunUntil([&] { return HordeSurvivalBase::WaveIndex() >= wave; }, 600.0f))
            << "stuck in wave " << HordeSurvivalBase::WaveIndex() << " of " << waves;
    }
    // The last wave ends only when all of it has fallen, the boss too where it has one.
    const auto standing = [] {
        std::string left;
        for (const Ref<Boss>& boss : Scenes::FindAll<Boss>()) {
            if (boss->GetObject().IsActive() && !boss->IsDead())
                left += fmt::format(" {} at {} health", boss->GetObject().Name(), boss->health);
        }
        return left;
    };
    EXPECT_TRUE(stage.RunUntil([] { return HordeSurvivalBase::FinalWaveComplete(); }, 600.0f))
        << "the last wave was not cleared:" << standing();
    EXPECT_GT(Network::CallCounts().at("OnFireProjectile"), 0) << "its shots are not counted as a player's are";
}

/// Survival at the saloon off the fast path, with the player readied in its lobby.
class SurvivalAtTheSaloon : public testing::Test {
protected:
    SurvivalAtTheSaloon() {
        Files::Write(Files::DataDir() / "GameConfig.txt", "fast_path false");
        stage.Load("saloon_survival");
        NetManager::TakeOffline();
        stage.Run(1.5f);
    }
    void SetUp() override {
        ASSERT_TRUE(AvatarPlayer::GetLocalAvatar());
        GameMode::Get()->SetAvatarReady(AvatarPlayer::GetLocalAvatar()->ViewID(), true, Team::Undefined, true);
    }

    Stage stage;
};

// The round switches on the street's rally point, and stepping into it starts the street's wave.
TEST_F(SurvivalAtTheSaloon, StartsTheStreetsWaveWhenThePlayerStepsIntoItsRallyPoint) {
    GameMode::Get()->SyncServerState(GameMode::ServerState::RoundStarted);
    ASSERT_TRUE(stage.RunUntil([] { return GameMode::RoundStarted(); }, 2.0f));
    stage.Run(1.0f);
    const Ref<SurvivalRallyPoint> street = Scenes::FindObject("Rallies/Street")->GetComponent<SurvivalRallyPoint>();
    ASSERT_TRUE(street);
    EXPECT_TRUE(street->IsSwitchedOn()) << "the round did not switch on the first rally point";
    EXPECT_EQ(HordeSurvivalBase::WaveIndex(), -1) << "no wave before the players gather";
    Player().StepTo(street->Position());
    EXPECT_TRUE(stage.RunUntil([] { return HordeSurvivalBase::WaveIndex() == 0; }, 5.0f)) << "the street's wave";
}

// A round opens the porch's gate, and the next round finds it shut again with its lock.
TEST_F(SurvivalAtTheSaloon, ShutsTheGatesWithTheirLocksWhenTheRoundStartsAgain) {
    // The lobby starts the round ten seconds after the player readied, as it does for whoever plays.
    ASSERT_TRUE(stage.RunUntil([] { return GameMode::RoundStarted(); }, 12.0f));

    const Ref<Object> gate = Scenes::FindObject("Gates/Door");
    ASSERT_TRUE(gate);
    const Ref<MonsterSoulLock> lock = gate->Find("Lock")->GetComponent<MonsterSoulLock>();
    const Ref<Object> left = gate->Find("Left");
    const Ref<Object> right = gate->Find("Right");
    ASSERT_TRUE(lock && left && right);
    const Quat leftShut = left->LocalRotation();
    const Quat rightShut = right->LocalRotation();
    const auto isShut = [&] {
        return Angle(left->LocalRotation(), leftShut) < 1.0f && Angle(right->LocalRotation(), rightShut) < 1.0f;
    };
    lock->DoLocalUnlock();
    stage.Run(1.5f);
    ASSERT_FALSE(isShut()) << "the lock's unlock did not open its gate";
    ASSERT_FALSE(lock->GetObject().IsActive());

    GameMode::Get()->SyncServerState(GameMode::ServerState::RoundOver);
    stage.Run(0.5f);
    GameMode::Get()->SyncServerState(GameMode::ServerState::WaitingForPlayers);
    stage.Run(0.5f);
    EXPECT_TRUE(lock->GetObject().IsActive() && lock->IsLocked()) << "the lock was not reset";
    EXPECT_TRUE(isShut()) << "the gate stayed open though its lock was reset";
    stage.ExpectFaults(0);
}

// The Survival's own boards: held open in the round (X, with locomotion on the left hand), the mini lists the souls
// that the player carries; at the round's end the board shows the gates opened on the way and the player's score on a
// marked row.
TEST_F(SurvivalAtTheSaloon, ShowsTheSoulsInTheMiniAndTheGatesAndScoresOnTheEndBoard) {
    GameMode::Get()->SyncServerState(GameMode::ServerState::RoundStarted);
    ASSERT_TRUE(stage.RunUntil([] { return GameMode::RoundStarted(); }, 2.0f));
    stage.Run(1.0f);
    const Ref<AvatarPlayer> me = AvatarPlayer::GetLocalAvatar();
    // The bots that fill the places left over are listed after the player.
    std::set<std::string> bots;
    for (const Ref<AvatarBase>& avatar : GameMode::Get()->ReadyPlayers()) {
        if (avatar && avatar->IsBot()) bots.insert(avatar->PlayerName());
    }
    EXPECT_EQ(bots.size(), 3u) << "bots do not fill the places left over";
    // A text of a board, which hangs from the eyes while it is held open.
    const auto text = [](const Component& board, std::string_view path) {
        const Ref<Object> object = board.GetObject().Find(path);
        return object ? object->GetComponent<TextMesh>()->Text() : "(none at " + std::string(path) + ")";
    };
    me->GetComponent<MonsterSoulSink>()->SetNumSouls(7);
    me->GetProps<GameModeStats>()->SetScore(240);

    const Ref<UIScoreBoardSurvivalMini> mini = Scenes::Find<UIScoreBoardSurvivalMini>();
    ASSERT_TRUE(mini) << "the Survival has no mini board of its own";
    Player player;
    player.State()[Controller::Left].buttons.Set(Button::One, true);
    ASSERT_TRUE(stage.RunUntil([&] { return mini->visibleInGame; }, 2.0f)) << "holding A did not open the mini board";
    stage.Run(1.1f);
    EXPECT_EQ(text(*mini, "Board/Name1"), me->PlayerName());
    EXPECT_EQ(text(*mini, "Board/Souls1"), "7") << "the mini shows the souls carried";
    EXPECT_TRUE(bots.contains(text(*mini, "Board/Name2"))) << text(*mini, "Board/Name2");
    EXPECT_EQ(text(*mini, "Board/TeamScore"), "240");
    player.State()[Controller::Left].buttons.Set(Button::One, false);
    stage.Run(0.2f);
    EXPECT_FALSE(mini->visibleInGame);

    // Two gates opened on the way to the bar.
    Survival::AddGateOpened();
    Survival::AddGateOpened();
    GameMode::Get()->SyncServerState(GameMode::ServerState::RoundOver);
    const Ref<UIScoreBoardSurvival> board = Scenes::Find<UIScoreBoardSurvival>();
    ASSERT_TRUE(board) << "the Survival has no end board of its own";
    ASSERT_TRUE(stage.RunUntil([&] { return board->IsVisible(); }, 5.0f)) << "no board at the round's end";
    stage.Run(0.5f);
    EXPECT_EQ(text(*board, "Board/Gates"), "1") << "the gates opened past the first";
    EXPECT_EQ(text(*board, "Board/Name1"), me->PlayerName());
    EXPECT_EQ(text(*board, "Board/Score1"), "240");
    EXPECT_TRUE(bots.contains(text(*board, "Board/Name2"))) << text(*board, "Board/Name2");
    EXPECT_EQ(text(*board, "Board/Score2"), "0");
    EXPECT_EQ(text(*board, "Board/TeamScore"), "240");
    const Ref<Object> marker = board->GetObject().Find("Board/Marker");
    ASSERT_TRUE(marker);
    EXPECT_TRUE(marker->IsActive()) << "the reader's row is not marked";
    EXPECT_FLOAT_EQ(marker->LocalPosition().y, board->GetObject().Find("Board/Name1")->LocalPosition().y);
    if (const char* file = std::getenv("QUILLHAVEN_PICTURE")) {
        Render::StartOffScreen();
        Player().Face(board->GetObject().Position());
        stage.Run(0.5f);
        Render::SaveScreenshot(file);
    }
    stage.ExpectFaults(0);
}

INSTANTIATE_TEST_SUITE_P(Levels, AnUnattendedRun,
                         testing::Values(Place{"Courthouse_Horde", "Player1"}, Place{"Courthouse_Horde", "Player2"},
                                         Place{"Courthouse_Horde", "Player3"}, Place{"Courthouse_Horde", "Player4"},
                                         Place{"saloon_survival", ""}),
                         [](const testing::TestParamInfo<Place>& info) {
                             return fmt::format("{}{}", info.param.level, info.param.spawn);
                         });

}  // namespace
}  // namespace qh
