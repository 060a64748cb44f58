/*
 * Tests two small modes on one offline client, each opened by OpenOffline with its room in place
 * before the mode is added. The duel starts at its second ready player, holds fire for a random
 * delay and ends with a kill or when a duelist steps away. The target shoot keeps launching idle
 * flights and counts hits on targets instead of avatars. The last test follows the crows of the
 * real stand along their paths. Much of the checking is by the clock, so the run times are chosen
 * around the delays in the JSON.
 */
#include "engine/physics/collider.h"
#include "game/match/match_fixture.h"
#include "game/match/modes/flying_targets.h"
#include "game/match/modes/mini_duel.h"
#include "game/weapons/damage/damage_params.h"
#include "game/weapons/props/shootable_target.h"

namespace qh {
namespace {

using State = GameMode::ServerState;

/// One client, master of an offline room, with the mode made and activated.
template <class Mode>
Mode& OpenOffline(Stage& stage, std::string_view json) {
    // The mode is activated by hand, and the run after it lets it settle before a fixture makes
    // its avatars.
    DefineMatch(stage);
    stage.Add(R"({"template": "Game/GameVariables"})");
    Network::Client().SetOffline(true);
    Network::Client().CreateRoom("games");
    Mode& mode = stage.Add<Mode>(json);
    mode.ActivateGameMode();
    stage.Run(0.6f);
    return mode;
}

// The draw does nothing but switch on the object Drawn, which lets a test see whether the start
// actions have run.
constexpr std::string_view kMiniDuel = R"({"name": "Duel", "NetView": {}, "MiniDuel": {
    "delayBeforeShooting": [3, 4], "delayToShowScoresSecs": 5, "startDuelActions": "#draw"},
  "ActionFlow#draw": {"actionName": "draw", "nodes": [{"EnableObject": {"actionTarget": "Drawn"}}]},
  "children": [{"name": "Drawn", "active": false}]})";

/// One client, master of an offline room, and two duelists: the local player and a stranger.
class AMiniDuel : public testing::Test {
protected:
    AMiniDuel() {
        mode = &OpenOffline<MiniDuel>(stage, kMiniDuel);
        me = Avatar();
        other = Avatar();
        // Nothing here relies on which of the two avatars becomes the local one; the tests need it
        // to be me.
        if (!me->IsLocalPlayer()) std::swap(me, other);
    }
    Ref<AvatarBase> Avatar() {
        const Ref<AvatarBase> avatar = Network::Instantiate("Fighter", kZero, kIdentity)->GetComponent<AvatarBase>();
        stage.Step();
        return avatar;
    }
    void Ready(const Ref<AvatarBase>& avatar, bool ready = true) {
        mode->SetAvatarReady(avatar->ViewID(), ready, Team::Undefined, true);
        stage.Step();
    }
    // Drawn starts inactive, so a search that left out inactive objects could not find it before
    // the draw.
    bool Drawn() const { return Scenes::FindObject("Drawn", Inactive::Include)->IsActiveSelf(); }

    Stage stage;
    Ref<MiniDuel> mode;
    Ref<AvatarBase> me;
    Ref<AvatarBase> other;
};

TEST_F(AMiniDuel, StartsAtTheSecondDuelistAndNobodyFiresBeforeTheClockStrikes) {
    ASSERT_TRUE(me->IsLocalPlayer());
    EXPECT_EQ(mode->CurrentGameType(), GameModeType::MiniDuel);
    Ready(me);
    stage.Run(1.0f);
    EXPECT_TRUE(GameMode::WaitingForPlayers());
    Ready(other);
    stage.Run(0.1f);
    EXPECT_TRUE(GameMode::RoundStarted()) << "at once, not after the start delay";
    EXPECT_FALSE(GameMode::EnableShooting(true, me));
    // This makes 0.1 + 2.8 = 2.9 s, just under the shortest delay of 3. The 1.2 s further down
    // bring it to 4.1, past the longest of 4, so the result does not hang on the delay drawn.
    stage.Run(2.8f);
    EXPECT_FALSE(GameMode::EnableShooting(true, me)) << "the stand-off lasts at least 3 s";
    EXPECT_FALSE(Drawn());
    stage.Run(1.2f);
    EXPECT_TRUE(Drawn());
    EXPECT_TRUE(GameMode::EnableShooting(true, me));

    mode->RegisterKill(me, other, WeaponType::Hellfire, 1.0f);
    stage.Run(0.1f);
    EXPECT_TRUE(GameMode::RoundOver()) << "the first kill ends it";
    EXPECT_FALSE(mode->IsReady(me)) << "each readies anew";
    EXPECT_FALSE(mode->AllowShooting());
    EXPECT_EQ(mode->GetDefaultHandModel(), HandModelChange::SelectedCharacter);
}

TEST_F(AMiniDuel, ADuelistWhoStepsAwayEndsTheRoundAndTakesNoDrawIntoTheNext) {
    Ready(me);
    Ready(other);
    // Longer than the longest delay of 4 s, so the draw has happened whatever its delay was.
    stage.Run(4.1f);
    ASSERT_TRUE(mode->AllowShooting());
    Ready(me, false);
    stage.Run(0.1f);
    EXPECT_TRUE(GameMode::RoundOver());
    EXPECT_FALSE(mode->AllowShooting()) << "no longer ready, and still kept the draw";

    // A round that ends before its draw takes the draw with it.
    mode->SetServerState(State::WaitingForPlayers);  // as the round machine does once the scores have shown
    stage.Run(0.1f);
    Ready(me);
    Ready(other);
    stage.Run(0.5f);
    ASSERT_TRUE(GameMode::RoundStarted());
    // Only half a second into the round, well before the earliest draw at 3 s. The 5 s that follow
    // outlast the latest one, so a draw left pending would show up in the log as a second call.
    Ready(other, false);
    stage.Run(5.0f);
    EXPECT_FALSE(mode->AllowShooting());
    EXPECT_EQ(stage.log.Count("[MINIDUEL] calling startDuelActions!"), 1) << "the first round's draw alone";
}

/// Three flights of 5 s each, and a limit of three hits.
constexpr std::string_view kShoot = R"({"name": "Shoot", "NetView": {}, "FlyingTargets": {
    "currentType": "TargetPractice", "totalTargetKills": 3, "targetSpawnDelaySecs": [1, 1],
    "targetSpawnActions": {"list": ["#a", "#b", "#c"]}},
  "ActionFlow#a": {"actionName": "a", "nodes": [{"WaitForSeconds": {"seconds": 5}}]},
  "ActionFlow#b": {"actionName": "b", "nodes": [{"WaitForSeconds": {"seconds": 5}}]},
  "ActionFlow#c": {"actionName": "c", "nodes": [{"WaitForSeconds": {"seconds": 5}}]}})";

class AFlyingTargetShoot : public testing::Test {
protected:
    AFlyingTargetShoot() {
        mode = &OpenOffline<FlyingTargets>(stage, kShoot);
        shooter = Network::Instantiate("Fighter", kZero, kIdentity)->GetComponent<AvatarBase>();
        stage.Step();
    }
    int Running() const {
        int running = 0;
        // IsRunning adds 1 for a flight in the air and 0 for an idle one.
        for (const Ref<ActionFlow>& flow : mode->targetSpawnActions.list) running += flow->IsRunning();
        return running;
    }
    /// A target of the range, hit hard enough to fall.
    void HitTarget() {
        // Each hit gets a new target, so no shot lands on one that has already fallen. The target
        // itself reports the hit; the test never calls RegisterKill.
        ShootableTarget& target = stage.Add<ShootableTarget>(
            R"({"NetView": {}, "SphereCollider": {"radius": 0.2}, "ShootableTarget": {"delayBeforeDissolveSecs": 0}})");
        DamageParams shot(shooter, WeaponType::Hellfire, 1000.0f, kZero, kForward);
        target.OnDamaged(shot);
    }

    Stage stage;
    Ref<FlyingTargets> mode;
    Ref<AvatarBase> shooter;
};

TEST_F(AFlyingTargetShoot, LaunchesOnlyIdleFlightsNeverTheLastTwiceAndWaitsWhenAllFly) {
    // Picking only chooses a flight: after these three picks none is in the air, as the count of 1
    // below shows.
    for (int i = 0; i < 3; ++i) EXPECT_GE(mode->PickTargetAction(), 0);
    mode->SetServerState(State::RoundStarted);
    stage.Run(1.2f);
    EXPECT_EQ(Running(), 1);
    stage.Run(2.2f);
    EXPECT_EQ(Running(), 3) << "one a second, each a flight that is idle";
    EXPECT_EQ(mode->PickTargetAction(), -1) << "all three fly";
    stage.Run(2.0f);
    // The bound is 2 and not 3, because a flight that has landed leaves a gap until the next
    // launch.
    EXPECT_GE(Running(), 2) << "the first landed, and another took off within half a second";

    // With a single flight left, the rule against repeating the last one has to give way, or
    // nothing would ever fly again.
    mode->targetSpawnActions.list.resize(1);
    mode->targetSpawnActions.list[0]->StopActions();
    const int only = mode->PickTargetAction();
    EXPECT_EQ(only, 0) << "with one flight, the same again once it is down";
}

TEST_F(AFlyingTargetShoot, TheTargetsReportTheirHitsAndTheHitAfterTheLimitEndsIt) {
    mode->SetServerState(State::RoundStarted);
    stage.Run(0.1f);
    EXPECT_FALSE(GameMode::ValidKill(shooter, shooter)) << "avatars count for nothing";
    // A limit of -1 means none, so four hits pass the 3 set in the JSON without ending the round.
    mode->totalTargetKills = -1;
    for (int i = 0; i < 4; ++i) HitTarget();
    stage.Step();
    EXPECT_EQ(GameMode::TotalKills(), 4);
    EXPECT_TRUE(GameMode::RoundStarted()) << "without a limit";
    // The next hit makes five, equal to the limit, and the round goes on. The sixth exceeds it and
    // ends the round.
    mode->totalTargetKills = 5;
    HitTarget();
    stage.Step();
    EXPECT_TRUE(GameMode::RoundStarted()) << "the limit itself is no end";
    HitTarget();
    stage.Step();
    EXPECT_TRUE(GameMode::RoundOver());
}

/// The fair's stand as the hub has it: each flight takes its crow from its start to its end along a curve through its
/// waypoints, not in a straight line, and puts it away when it lands.
TEST(TheFairsCrowShoot, FliesEachCrowOnACurveFromItsStartToItsEnd) {
    Stage stage;
    DefineMatch(stage);
    stage.Add(R"({"template": "Game/GameVariables"})");
    Network::Client().SetOffline(true);
    Network::Client().CreateRoom("fair");
    Object& stand = stage.Add(R"({"template": "Fair/CrowShoot"})");
    const Ref<FlyingTargets> shoot = stand.GetComponentInChildren<FlyingTargets>(Inactive::Include);
    ASSERT_TRUE(shoot);
    shoot->ActivateGameMode();
    const char* flights[] = {"A", "B", "C"};
    for (size_t i = 0; i < 3; ++i) {
        Object& flight = *stand.Find(fmt::format("Flights/{}", flights[i]));
        const Ref<Object> crow = flight.Find("Crow");
        const Vec3 from = flight.Find("From")->Position();
        const Vec3 to = flight.Find("To")->Position();
        // Each flight is started by hand, so the list must hold the flights in the order A, B, C
        // for the right crow to move.
        shoot->targetSpawnActions.list[i]->StartActions();
        stage.Step();
        EXPECT_TRUE(crow->IsActive()) << flights[i];
        EXPECT_LT(Distance(crow->Position(), from), 0.3f) << flights[i];
        float offLine = 0.0f;
        while (shoot->targetSpawnActions.list[i]->IsRunning()) {
            // The nearest point on the straight line from start to end. With a line from (0, 0, 0)
            // to (10, 0, 0) and a crow at (5, 2, 0) it is (5, 0, 0), so the crow is 2 off the
            // line; a straight flight would stay at 0.
            const Vec3 along = from + Project(crow->Position() - from, to - from);
            offLine = std::max(offLine, Distance(crow->Position(), along));
            stage.Step();
        }
        EXPECT_GT(offLine, 0.5f) << flights[i] << " flew straight";
        // The crow is switched off by now but keeps its last position, which must be where the
        // flight ended.
        EXPECT_LT(Distance(crow->Position(), to), 0.3f) << flights[i];
        EXPECT_FALSE(crow->IsActive()) << flights[i];
    }
}

}  // namespace
}  // namespace qh
