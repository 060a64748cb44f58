/*
 * Drives bots through their states, cover poses, recordings, targets and network updates on a
 * simulated stage. A state change picks a recording that fits the state, the cover pose and the
 * attack type, and the stage's steps then play it; damage, spawn points and the game mode in turn
 * cause state changes. Most tests set the bot's fields by hand and step the stage in between, so
 * the order of those calls and the time that passes are part of what is checked. One test lets two
 * bots fight it out by themselves.
 */
#include "game/ai/bots/avatar_bot.h"

#include <algorithm>
#include <set>

#include "engine/net/net_stream.h"
#include "game/ai/bots/bot_rig.h"
#include "game/match/game_mode.h"
#include "game/match/spawning/spawn_manager.h"

namespace qh {
namespace {

using BotState = AvatarBot::BotState;
using CoverState = AvatarBot::CoverState;

// The pool of names is shared by all bots, so it is reset first; otherwise names drawn by earlier
// tests would shift the round. The set drops duplicates, so a size of 25 proves 25 different
// names, and the 26th draw must be one of them.
TEST(BotNames, GoRoundAllTwentyFiveBeforeOneComesAgain) {
    AvatarBot::ResetNamePool();
    std::set<std::string> names;
    for (int i = 0; i < 25; ++i) names.insert(AvatarBot::GetRandomName());
    EXPECT_EQ(names.size(), 25u);
    EXPECT_TRUE(names.contains(AvatarBot::GetRandomName()));
}

class Bots : public BotRig {};

TEST_F(Bots, EnterAStateOnceUnlessForcedAndPlayItsRecording) {
    ProbeBot& bot = AddBot();
    bot.ChangeState(BotState::Attacking, true);
    ASSERT_TRUE(bot.CurrentRecording());
    EXPECT_EQ(bot.CurrentCoverState(), CoverState::Crouched) << "no spawn point to attack from";
    // A mark in the middle of the recording: it survives the unforced change to the same state,
    // while the forced one starts again from frame 0.
    bot.frameIdx = 5;
    bot.ChangeState(BotState::Attacking, false);
    EXPECT_EQ(bot.frameIdx, 5);
    bot.ChangeState(BotState::Attacking, true);
    EXPECT_EQ(bot.frameIdx, 0);

    // The states that stand still drop the recording; one without a recording says so.
    bot.ChangeState(BotState::Idle);
    EXPECT_FALSE(bot.CurrentRecording());
    EXPECT_EQ(bot.CurrentCoverState(), CoverState::None);
    bot.currentWeaponAttackType = AnimType::Idle;
    // With the attack type set to Idle there is no recording for this state. The state is entered
    // all the same, as the history shows, but the bot is left without a recording and the log
    // names the state and the pose.
    bot.ChangeState(BotState::Attacking);
    EXPECT_FALSE(bot.CurrentRecording());
    EXPECT_EQ(stage.log.Count("[AvatarBot] missing recording for state Attacking Crouched"), 1);
    EXPECT_EQ(bot.StateHistory().back().prevState, BotState::Idle);

    // The tools' list of what played keeps the last ten, oldest first.
    bot.currentWeaponAttackType = AnimType::Attack;
    std::vector<std::string> played;
    for (int i = 0; i < 12; ++i) {
        bot.ChangeState(BotState::Attacking, true);
        ASSERT_TRUE(bot.CurrentRecording());
        // Built in the same form as the bot's own entries: number of frames, colon, tab, name.
        played.push_back(
            fmt::format("{}:\t{}", bot.CurrentRecording()->frameData.size(), bot.CurrentRecording()->name));
    }
    // Twelve were played, so the first two have dropped out and entries 2 to 11 remain.
    EXPECT_EQ(bot.RecordingHistory(), std::vector<std::string>(played.end() - 10, played.end()));
}

TEST_F(Bots, TakeTheHeightsOfTheirCoverFromTheSpawnPoint) {
    ProbeBot& bot = AddBot();
    // The three numbers are the standing heights at the left, the middle and the right of the
    // point. The 0 in the middle stands for no height of its own, so Standing gets the default of
    // 1.78 m, while the sides get 1.2 m and 1.6 m.
    bot.spawnPoint = AddSpawnPoint(R"(["Crouched", "Standing"])", {1.2f, 0.0f, 1.6f});
    struct Case {
        CoverState pose;
        Vec3 head;
    };
    for (const auto& [pose, head] : {
             Case{CoverState::Crouched, {0.0f, 1.0f, 0.0f}},
             Case{CoverState::CrouchedLeft, {-0.75f, 1.0f, 0.0f}},
             Case{CoverState::Standing, {0.0f, 1.78f, 0.0f}},
             Case{CoverState::StandingLeft, {-0.75f, 1.2f, 0.0f}},
             Case{CoverState::StandingRight, {0.75f, 1.6f, 0.0f}},
             Case{CoverState::None, {0.0f, 1.78f, 0.0f}},
         }) {
        // Forced, because the point's mask has no side poses. A side pose moves the head 0.75 m
        // along x; crouching puts it at 1 m whatever the point's heights are.
        bot.ChangeCoverState(pose, true);
        EXPECT_THAT(bot.TargetCoverPosition(), IsNear(head)) << EnumName(pose);
    }
    // A crouched pose has no standing height at the point and gets the default, as does a bot
    // without a point.
    EXPECT_EQ(bot.GetStandingHeight(CoverState::Crouched), 1.78f);
    bot.spawnPoint = nullptr;
    EXPECT_EQ(bot.GetStandingHeight(CoverState::StandingLeft), 1.78f);
}

TEST_F(Bots, KeepTheirCoverWhenTheyMayNotChangeItAndWaitBetweenChanges) {
    ProbeBot& bot = AddBot();
    bot.canChangeCover = false;
    // Without force the ban holds and the pose stays None; the forced change below goes through in
    // spite of it.
    bot.ChangeCoverState(CoverState::Standing, false);
    EXPECT_EQ(bot.CurrentCoverState(), CoverState::None);
    bot.ChangeCoverState(CoverState::Standing, true);
    EXPECT_EQ(bot.CurrentCoverState(), CoverState::Standing);
    bot.canChangeCover = true;

    // A standing bot ducks when hit, where the point lets it; not again within the cooldown.
    bot.spawnPoint = AddSpawnPoint(R"(["Crouched", "Standing", "CrouchedRight"])");
    bot.ChangeState(BotState::Idle);
    bot.ChangeCoverState(CoverState::Standing, true);
    // The forced change above starts the cooldown too. The test brackets its length: 2.0 s after a
    // change is too early, 2.6 s is enough.
    stage.Run(2.6f);
    EXPECT_TRUE(bot.MoveToDifferentCover());
    EXPECT_EQ(bot.CurrentCoverState(), CoverState::Crouched);
    stage.Run(2.0f);
    EXPECT_FALSE(bot.MoveToDifferentCover());
    stage.Run(0.6f);
    EXPECT_TRUE(bot.MoveToDifferentCover());
    // From a crouch the bot may go to either of the other two poses in the mask, so the test
    // accepts both.
    EXPECT_THAT(bot.CurrentCoverState(), testing::AnyOf(CoverState::Standing, CoverState::CrouchedRight));

    // Where it may not duck it stays up, and still reports that it was free to move.
    bot.spawnPoint = AddSpawnPoint(R"("Standing")");
    bot.ChangeCoverState(CoverState::Standing, true);
    bot.ResetCoverChangeTime();
    stage.Step();
    // The result tells whether the bot was free to move, not whether its pose changed: Crouched is
    // missing from this mask, so the bot remains standing and true comes back.
    EXPECT_TRUE(bot.MoveToDifferentCover());
    EXPECT_EQ(bot.CurrentCoverState(), CoverState::Standing);
    bot.ChangeState(BotState::Roam);
    bot.ResetCoverChangeTime();
    EXPECT_FALSE(bot.MoveToDifferentCover()) << "a walking bot has no cover";

    bot.spawnPoint = AddSpawnPoint("[]");
    bot.ResetCoverChangeTime();
    // An empty mask falls back to Crouched. Twenty calls would show a choice that varies from one
    // call to the next.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(bot.GetValidCoverState(false), CoverState::Crouched);
}

TEST_F(Bots, FallBackFromASideToTheCentreAndReportAMissingRecording) {
    ProbeBot& bot = AddBot();
    // The bot has no recording for the left side, so the attack uses the one for the middle at the
    // same height. The reload below does the same from the right side, crouched.
    bot.ChangeCoverState(CoverState::StandingLeft, true);
    ASSERT_TRUE(bot.StartAttack());
    EXPECT_EQ(bot.CurrentRecording()->name, "bot_attack_standing");
    EXPECT_TRUE(bot.IsAttackPlaying() && !bot.IsReloadPlaying());
    bot.ChangeCoverState(CoverState::CrouchedRight, true);
    EXPECT_TRUE(bot.StartReload());
    EXPECT_EQ(bot.CurrentRecording()->name, "bot_reload_crouched");
    EXPECT_TRUE(bot.IsReloadPlaying() && !bot.IsAttackPlaying());

    bot.currentWeaponAttackType = AnimType::Taunt;
    // A failed start also ends what was playing: the reload begun above no longer counts as
    // playing, and no attack has taken its place.
    EXPECT_FALSE(bot.StartAttack());
    EXPECT_FALSE(bot.IsReloadPlaying() || bot.IsAttackPlaying());
}

TEST_F(Bots, PlayARecordingNoFasterThanItWasMade) {
    ProbeBot& bot = AddBot();
    bot.isInitialized = true;
    bot.ChangeState(BotState::InCover);
    ASSERT_TRUE(bot.CurrentRecording());
    const int frames = static_cast<int>(bot.CurrentRecording()->frameData.size());
    std::vector<int> shown;
    for (int update = 0; update < 9; ++update) {
        stage.Step();
        shown.push_back(bot.frameIdx);
    }
    // 30 frames a second at 72 updates a second: a frame every third update.
    EXPECT_THAT(shown, testing::ElementsAre(1, 1, 1, 2, 2, 2, 3, 3, 3));
    EXPECT_EQ(bot.CurrentRecordingInfo(), fmt::format("bot_cover_crouched (3/{})", frames));
}

TEST_F(Bots, TurnOnTheirAttackerWhenHitInCoverAndIgnoreThemselves) {
    ProbeBot& bot = AddBot();
    ProbeBot& enemy = AddBot({0, 0, 8});
    enemy.spawnPoint = AddSpawnPoint("[]");
    enemy.team = Team::Red;
    bot.team = Team::Blue;
    bot.ChangeState(BotState::InCover);

    // The bot is its own attacker here, so the hit must neither bring it out of cover nor give it
    // a target.
    DamageParams own(&bot, WeaponType::Undefined, 5.0f, kZero, kForward);
    bot.ReactToDamage(own);
    EXPECT_EQ(bot.CurrentState(), BotState::InCover);

    DamageParams hit(&enemy, WeaponType::Undefined, 5.0f, enemy.Position(), kZero);
    bot.ReactToDamage(hit);
    EXPECT_EQ(bot.CurrentState(), BotState::Attacking);
    EXPECT_TRUE(bot.Target() == &enemy);

    // A team mate's hit while attacking changes no target.
    ProbeBot& mate = AddBot({2, 0, 0});
    mate.team = Team::Blue;
    mate.spawnPoint = AddSpawnPoint("[]");
    DamageParams friendly(&mate, WeaponType::Undefined, 5.0f, mate.Position(), kZero);
    // Lets the target grow older than the 2.5 s after which a monster's hit would replace it, so
    // that the target's freshness is not what protects it from the team mate's hits.
    stage.Run(2.5f);
    for (int i = 0; i < 20; ++i) bot.ReactToDamage(friendly);
    EXPECT_TRUE(bot.Target() == &enemy);
}

// A mode that brings bots back crouched. The using declaration makes the mode's data public, so
// that a test can set the state of the round by hand.
struct CrouchedStart : GameMode {
    using GameMode::data;
    bool BotsRespawnCrouched() override { return true; }
};

TEST_F(Bots, FaceOffFromCoverAttackingHidingReloadingAndHitting) {
    // Two teams' points 12 m apart, each behind a crate that hides a crouched bot, stepped aside or not, and not a
    // standing one.
    stage.Add(
        R"({"name": "Ground", "position": [0, -0.5, 0], "layer": "Ground", "BoxCollider": {"size": [30, 1, 30]}})");
    // Adds a crate and a spawn point behind it. copysign moves the crate 1.2 m toward the middle
    // on either side, to z = 4.8 and z = -4.8. Its top is at 1.1 m, between a crouched head at 1 m
    // and a standing one at 1.78 m, and its 3 m of width still cover a step of 0.75 m aside.
    const auto point = [&](float z, float yaw, Team side) -> SpawnPoint& {
        stage.Add(
            fmt::format(R"({{"name": "Crate", "position": [0, 0.55, {}], "BoxCollider": {{"size": [3, 1.1, 0.4]}}}})",
                        z - std::copysign(1.2f, z)));
        return stage.Add<SpawnPoint>(fmt::format(
            R"({{"position": [0, 0, {}], "rotation": [0, {}, 0],
                 "SpawnPoint": {{"team": "{}", "coverMask": ["Crouched", "CrouchedLeft", "CrouchedRight", "Standing"],
                               "enableInvulnerability": false}}}})",
            z, yaw, EnumName(side)));
    };
    const std::array<Ref<SpawnPoint>, 2> points{&point(6.0f, 180.0f, Team::Red), &point(-6.0f, 0.0f, Team::Blue)};
    stage.Add(R"({"NetView": {}, "SpawnManager": {}})");
    // A match in which bots come back crouched, as in a Shootout.
    Types::RegisterAs<CrouchedStart>("CrouchedStart");
    CrouchedStart& mode = stage.Add<CrouchedStart>(R"({"NetView": {}, "CrouchedStart": {}})");
    mode.ActivateGameMode();
    stage.Step();
    mode.data->serverState = GameMode::ServerState::RoundStarted;
    // The poses from which the first point can shoot at the second, as a bit mask. The low three
    // bits are the crouched poses. The fight below makes sense only with this layout, so a
    // mismatch ends the test here.
    const int line = static_cast<int>(points[0]->ValidAttackPositions().at(points[1]));
    ASSERT_EQ(line & 0b000111, 0) << "a crouched bot does not see over the crates";
    ASSERT_NE(line & int(CoverState::Standing), 0) << "a standing one does";

    std::array<AvatarBot*, 2> bots{};
    for (int i = 0; i < 2; ++i) {
        // With 3000 health the bots can take many hits, which leaves time for both to attack, hide
        // and reload before one dies.
        bots[i] = &stage.Add<AvatarBot>(
            R"({"template": "Bots/ShootoutBot", "AvatarBot": {"health": 3000, "defaultHealth": 3000}})");
        bots[i]->SetPlayerTeam(i == 0 ? Team::Red : Team::Blue);
        mode.AddReadyPlayer(bots[i]);
        // SpawnAt wants the manager's index, so the point is searched for rather than trusting
        // that the manager keeps the order in which the points were added.
        int index = 0;
        while (SpawnManager::GetSpawnPoint(index) != points[i]) ++index;
        bots[i]->SpawnAt(index, true);
        bots[i]->OnRespawn(false, true);  // as at the start of a round
        EXPECT_EQ(bots[i]->CurrentCoverState(), CoverState::Crouched) << i << " comes in behind its crate";
    }
    stage.Run(1.5f);
    for (int i = 0; i < 2; ++i) bots[i]->Target().SetTarget(Ref<AvatarBase>(bots[1 - i]));

    // What each did, crouched or standing.
    std::array<std::set<std::pair<BotState, bool>>, 2> seen;
    // At most 40 s at 72 steps a second, or until one bot is dead. The sets keep each pair of
    // state and standing once, however many frames it lasted.
    for (int frame = 0; frame < 40 * 72 && !bots[0]->IsDead() && !bots[1]->IsDead(); ++frame) {
        stage.Step();
        for (int i = 0; i < 2; ++i) seen[i].insert({bots[i]->CurrentState(), bots[i]->IsStanding()});
    }
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(seen[i].contains({BotState::Attacking, true})) << i << " stands up to shoot";
        EXPECT_FALSE(seen[i].contains({BotState::Attacking, false})) << i << " shoots over the crate, not into it";
        EXPECT_TRUE(seen[i].contains({BotState::InCover, false})) << i << " ducks behind its crate";
        EXPECT_TRUE(seen[i].contains({BotState::Reload, true}) || seen[i].contains({BotState::Reload, false})) << i;
        EXPECT_LT(bots[1 - i]->health, bots[1 - i]->defaultHealth) << i << " hits the other";
    }
}

TEST_F(Bots, TakeAnUpdateOfTheirStreamWholeOrNotAtAll) {
    AvatarBot& bot = stage.Add<AvatarBot>(R"({"template": "Bots/ShootoutBot"})");
    stage.Step(2);
    const Vec3 cover = bot.TargetCoverPosition();
    // The four values that an update holds, in the order in which the bot reads them. The short
    // stream lacks the last.
    const auto update = [](float health, Vec3 coverOffset) {
        return NetStream(Value::List{ToValue(0), ToValue(health), ToValue(coverOffset), ToValue(kIdentity)});
    };
    const NetStream cut(Value::List{ToValue(0), ToValue(50.0f), ToValue(Vec3(0, 1, 0))});
    // Each stream carries something valid next to what is wrong, such as 50 health before the
    // missing value. If the bot applied values while still reading, part of the update would stick
    // and the checks would fail. The loop copies the streams because OnStream takes one it can
    // change.
    for (NetStream stream : {cut, update(NAN, {0, 1, 0}), update(50.0f, Vec3(NAN))}) {
        bot.OnStream(stream);
        EXPECT_EQ(bot.health, 100.0f);
        EXPECT_EQ(bot.TargetCoverPosition(), cover);
    }
    EXPECT_TRUE(stage.log.Contains("Serialization error!")) << "the short one";
    NetStream fine = update(50.0f, {0, 1, 0});
    bot.OnStream(fine);
    EXPECT_EQ(bot.health, 50.0f);
    EXPECT_EQ(bot.TargetCoverPosition(), Vec3(0, 1, 0));
}

TEST_F(Bots, ComeBackAsTheirSpawnPointAndTheModeHaveThem) {
    ProbeBot& bot = AddBot();
    bot.spawnPoint = &stage.Add<SpawnPoint>(R"({"SpawnPoint": {"pointType": "Spectator"}})");
    bot.OnBecomeActive();
    EXPECT_EQ(bot.CurrentState(), BotState::Spectator) << "its point hides it";
    bot.spawnPoint = AddSpawnPoint(R"(["Crouched"])");
    bot.OnBecomeActive();
    EXPECT_EQ(bot.CurrentState(), BotState::Idle) << "no match to fight in";

    Types::RegisterAs<CrouchedStart>("CrouchedStart");
    stage.Add<CrouchedStart>(R"({"NetView": {}, "CrouchedStart": {}})").ActivateGameMode();
    // The mode asks for a crouched return, so the reset itself sets the pose, and the head goes to
    // 1 m. Becoming active afterwards leads to Attacking, now that there is a match.
    bot.ResetBot();
    EXPECT_EQ(bot.CurrentCoverState(), CoverState::Crouched);
    EXPECT_THAT(bot.TargetCoverPosition(), IsNear({0.0f, 1.0f, 0.0f}));
    bot.OnBecomeActive();
    EXPECT_EQ(bot.CurrentState(), BotState::Attacking);

    // The new master takes over a bot that never had a state of its own, and leaves a dead one to its respawn.
    ProbeBot& fresh = AddBot();
    fresh.HandleMasterClientChanged(nullptr, false);
    EXPECT_EQ(fresh.CurrentState(), BotState::Attacking);
    ProbeBot& dead = AddBot();
    // The bot is as new as the one before it; only the second argument differs. True means dead,
    // and the bot keeps its Undefined state.
    dead.HandleMasterClientChanged(nullptr, true);
    EXPECT_EQ(dead.CurrentState(), BotState::Undefined);
}

TEST_F(Bots, TurnOnTheMonsterThatHitsThemWhenTheirTargetIsStaleOrTheyAreInCover) {
    ProbeBot& bot = AddBot();
    ProbeBot& enemy = InGame(AddBot({0, 0, 8}));
    StillMonster& monster = Monster({4, 0, 0});
    DamageParams bite(&monster, WeaponType::Undefined, 5.0f, monster.Position(), kZero);

    bot.ChangeState(BotState::Attacking, true);
    bot.Target().SetTarget(Ref<AvatarBase>(&enemy));
    bot.ReactToDamage(bite);
    EXPECT_TRUE(bot.Target() == &enemy) << "a fresh target holds";
    // Ages the target by 2.5 s without running the stage, where the bot could act on its own in
    // the meantime.
    bot.Target().timeSet -= 2.5f;
    bot.ReactToDamage(bite);
    EXPECT_TRUE(bot.Target().monsterTarget == &monster);
    EXPECT_TRUE(bot.lastMonsterAttacker == &monster);

    // The second way to a monster as target: a bot in cover takes it at once and goes over to
    // attacking, as it does with an avatar that hits it.
    bot.Target().ClearTarget();
    bot.ChangeState(BotState::InCover);
    bot.ReactToDamage(bite);
    EXPECT_TRUE(bot.Target().monsterTarget == &monster);
    EXPECT_EQ(bot.CurrentState(), BotState::Attacking);
}

TEST_F(Bots, KeepTheirEyesOnTheirHeads) {
    ProbeBot& bot = InGame(stage.Add<ProbeBot>(R"({"template": "ProbeShooter"})"));
    stage.Step(2);
    const Ref<AvatarBody> body = bot.Body();
    const Ref<Object> head = body->GetAvatarTransform(HumanoidBone::Head);
    // A recording poses the eye where the recorded head was; once the bot stands still its animation shows, and
    // others aim at its eye.
    bot.ChangeState(BotState::Attacking, true);
    // A second of recording moves the eye away from the animated head; the second of Idle that
    // follows gives it time to come back before the distance is measured.
    stage.Run(1.0f);
    bot.ChangeState(BotState::Idle);
    stage.Run(1.0f);
    float farthest = 0.0f;
    for (int frame = 0; frame < 72; ++frame) {
        stage.Step();
        farthest = std::max(farthest, Distance(body->centerEyeProxy->Position(), head->Position()));
    }
    EXPECT_LT(farthest, 0.03f) << "metres between the eye and the head of a bot that no recording moves";

    // The body is scaled to fit its model; the rig in whose space recordings pose the eye rises to the cover's
    // height in metres all the same.
    ASSERT_NE(body->GetObject().LocalScale(), kOne);
    // By now the rig has settled at its height. With a scale of 1.1, for example, an uncorrected
    // 1.78 m would come out as 1.96 m, far beyond the 2 cm allowed.
    stage.Run(8.0f);
    EXPECT_NEAR(body->cameraRigProxy->Position().y - bot.Position().y, bot.TargetCoverPosition().y, 0.02f);
}

TEST_F(Bots, AimWithAnErrorThatShrinksNearTheTargetAndWithTime) {
    struct Case {
        float metres;
        // Of the largest error drawn in the first second: within 5 m a quarter to a third of it, as the head rises.
        float least, most;
    };
    for (const auto& [metres, least, most] : {Case{5.0f, 0.15f, 0.4f}, Case{10.0f, 0.6f, 1.0f}}) {
        ProbeBot& bot = InGame(stage.Add<ProbeBot>(R"({"template": "ProbeShooter"})"));
        // Sturdy enough to stand where it is through every shot of the test.
        ProbeBot& enemy = InGame(stage.Add<ProbeBot>(fmt::format(
            R"({{"template": "ProbeShooter", "position": [0, 0, {}], "ProbeBot": {{"health": 5000, "defaultHealth": 5000}}}})",
            metres)));
        stage.Step(2);
        bot.Target().SetTarget(Ref<AvatarBase>(&enemy));
        bot.ChangeState(BotState::Attacking, true);
        float largest = 0.0f;
        for (int frame = 0; frame < 72; ++frame) {
            stage.Step();
            // The bot may leave the attack by its own decision, so it is sent back; the error is
            // to be measured while it attacks.
            if (bot.CurrentState() != BotState::Attacking) bot.ChangeState(BotState::Attacking, true);
            // Single errors are random and may be small, so the largest of the 72 frames is
            // compared with the limits: up to 0.4 at 5 m, but at least 0.6 at 10 m.
            largest = std::max(largest, Length(bot.aimRandomTarget));
        }
        EXPECT_GT(largest, least) << metres << " m";
        EXPECT_LE(largest, most) << metres << " m";
        EXPECT_GT(bot.reprojectBlendWeight, 0.5f) << "an attacking bot bends its frames toward the target";

        // Ten seconds on one target take the error away.
        for (int frame = 0; frame < 10 * 72; ++frame) {
            stage.Step();
            if (bot.CurrentState() != BotState::Attacking) bot.ChangeState(BotState::Attacking, true);
        }
        // Exactly zero, not merely close to it: the error has to run out completely, at either
        // distance.
        EXPECT_EQ(bot.aimRandomTarget, kZero) << metres << " m";
        // Removes both bots, so that those of the next distance do not meet them.
        Destroy(&bot.GetObject());
        Destroy(&enemy.GetObject());
        stage.Step();
    }
}

}  // namespace
}  // namespace qh
