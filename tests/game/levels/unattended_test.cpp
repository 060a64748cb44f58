#include "engine/base/system/files.h"
#include "game/ai/director/monster_soul_lock.h"
#include "game/avatar/auto_player.h"
#include "game/avatar/avatar_player.h"
#include "game/match/game_mode.h"
#include "game/match/game_variables_manager.h"
#include "game/match/modes/horde_survival_base.h"
#include "game/match/modes/survival_rally_point.h"
#include "game/net/net_manager.h"
#include "game/weapons/weapon.h"
#include "support/player.h"
#include "support/stage.h"

namespace qh {
namespace {

/// A wave level on the fast path with the automatic player, as an unattended run plays it.
class AnUnattendedRun : public testing::TestWithParam<std::string_view> {
protected:
    AnUnattendedRun() {
        Files::Write(Files::DataDir() / "GameConfig.txt", "fast_path true\ncommand_overrides enable_auto_player true");
        stage.Load(GetParam());
        NetManager::TakeOffline();
    }

    Stage stage;
};

// The automatic player shoots with the guns in its holsters, which ride on the camera rig; the fast path starts the
// waves, which follow one another as the dead fall.
TEST_P(AnUnattendedRun, KillsTheDeadWaveAfterWave) {
    ASSERT_TRUE(stage.RunUntil([] { return GameMode::RoundStarted(); }, 5.0f));
    stage.Run(1.0f);
    const Ref<Object> rig = Scenes::FindObject("DefaultPlayerCamera");
    ASSERT_TRUE(rig);
    EXPECT_TRUE(rig->GetComponent<AutoPlayer>()) << "the settings' console line was not run";
    EXPECT_FALSE(rig->GetComponentsInChildren<Weapon>(Inactive::Include).empty()) << "nothing to shoot with";
    EXPECT_TRUE(stage.RunUntil([] { return GameVariablesManager::MonstersKilled() > 0; }, 40.0f));
    EXPECT_TRUE(stage.RunUntil([] { return HordeSurvivalBase::WaveIndex() >= 1; }, 150.0f))
        << "stuck in the first wave";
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

INSTANTIATE_TEST_SUITE_P(Levels, AnUnattendedRun, testing::Values("Courthouse_Horde", "saloon_survival"),
                         [](const testing::TestParamInfo<std::string_view>& info) { return std::string(info.param); });

}  // namespace
}  // namespace qh
