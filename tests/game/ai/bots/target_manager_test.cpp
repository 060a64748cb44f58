/*
 * Puts bots, players and monsters at known distances, has TargetManager scan, and checks whom each
 * bot then aims at. The fixture registers two bare game modes and adds the manager; StartRound
 * then activates a mode and raises the round event, after which the manager scans if it serves
 * that mode. The bots that get a target are those in the mode's readyPlayers, and in the shootout
 * modes they pick from their own otherTeam, so a test fills both lists before it calls
 * UpdateTargets. The last test works on an AvatarTarget alone, without a round.
 */
#include "game/ai/bots/target_manager.h"

#include "game/ai/bots/bot_rig.h"
#include "game/match/modes/horde_survival_base.h"
#include "support/hands.h"

namespace qh {
namespace {

using CoverState = AvatarBot::CoverState;
using BotState = AvatarBot::BotState;

struct ShootoutMode : GameMode {
    using GameMode::data;
};
struct WaveMode : HordeSurvivalBase {
    using GameMode::data;
};
class Targets : public BotRig {
protected:
    // The modes are registered before a round starts because StartRound uses these names as keys
    // in its JSON, and the stage has to find the types by them.
    Targets() {
        Types::RegisterAs<ShootoutMode>("ShootoutMode");
        Types::RegisterAs<WaveMode>("WaveMode");
        manager = &stage.Add<TargetManager>(R"({"TargetManager": {}})");
    }

    // Mode picks the class and type the game it plays, so ShootoutMode also serves for deathmatch
    // and robbery. Activation comes before the event, whose listeners are handed the mode.
    template <class Mode>
    Mode& StartRound(std::string_view type) {
        Mode& mode = stage.Add<Mode>(fmt::format(R"({{"NetView": {{}}, "{}": {{"currentType": "{}"}}}})",
                                                 std::is_same_v<Mode, WaveMode> ? "WaveMode" : "ShootoutMode", type));
        mode.ActivateGameMode();
        GameMode::OnRoundStarted.Raise(&mode);
        return mode;
    }
    // Unlike a plain AddBot, this enters the bot in readyPlayers, so the manager finds a target
    // for it.
    ProbeBot& Bot(GameMode::GameModeData& data, Vec3 position) {
        ProbeBot& bot = InGame(AddBot(position));
        data.readyPlayers.Add(&bot);
        return bot;
    }
    AvatarBase& Player(Vec3 position) {
        AvatarBase& player = AddStranger();
        player.GetObject().SetPosition(position);
        return InGame(player);
    }
    Ref<TargetManager> manager;
};

TEST_F(Targets, ShootoutBotsPreferPeopleAtAboutTheSameRangeToBots) {
    ShootoutMode& mode = StartRound<ShootoutMode>("Shootout");
    struct Case {
        float playerMetres, botMetres;
        bool takesPlayer;
    };
    // Distances are compared squared, and a player's square is cut by 25. At 20 m a player counts
    // as 400 - 25 = 375, well under the 900 of a bot at 30 m.
    for (const auto& [playerMetres, botMetres, takesPlayer] : {
             Case{3.0f, 2.0f, true},     // 9 - 25 against 4
             Case{11.5f, 10.0f, false},  // 107.25 against 100
             Case{20.0f, 30.0f, true},
         }) {
        mode.data->readyPlayers.Clear();
        ProbeBot& bot = Bot(*mode.data, kZero);
        AvatarBase& player = Player({playerMetres, 0, 0});
        ProbeBot& enemyBot = InGame(AddBot({0, 0, botMetres}));
        bot.otherTeam.Add(&enemyBot);
        bot.otherTeam.Add(&player);
        manager->UpdateTargets();
        EXPECT_TRUE(bot.Target() == (takesPlayer ? &player : static_cast<AvatarBase*>(&enemyBot)))
            << playerMetres << " m against " << botMetres << " m";
    }
}

TEST_F(Targets, AShootoutBotRethinksOnlyInCoverAndNotWhileItsTargetHolds) {
    ShootoutMode& mode = StartRound<ShootoutMode>("Shootout");
    ProbeBot& bot = Bot(*mode.data, kZero);
    bot.isInitialized = false;  // its states stay as the test sets them
    ProbeBot& far = InGame(AddBot({0, 0, 12}));
    ProbeBot& near = InGame(AddBot({0, 0, 4}));
    bot.otherTeam.Add(&far);
    manager->UpdateTargets();
    ASSERT_TRUE(bot.Target() == &far);

    bot.otherTeam.Add(&near);
    bot.ChangeState(BotState::Attacking, true);
    // Dating the target back makes it 2.5 s old without running the stage, past the two seconds
    // that a target holds. What keeps far is therefore the Attacking state, not the hold.
    bot.Target().timeSet -= 2.5f;
    manager->UpdateTargets();
    EXPECT_TRUE(bot.Target() == &far) << "an attacking bot keeps a valid target";

    bot.ChangeState(BotState::InCover);
    // Clearing first gives far a new timeSet. From here its age goes to 1.5 s, inside the hold,
    // and then to 2.5 s, when near wins with 16 against 144.
    bot.Target().ClearTarget();
    bot.Target().SetTarget(Ref<AvatarBase>(&far));
    bot.Target().timeSet -= 1.5f;
    manager->UpdateTargets();
    EXPECT_TRUE(bot.Target() == &far) << "1.5 s is within the hold";
    bot.Target().timeSet -= 1.0f;
    manager->UpdateTargets();
    EXPECT_TRUE(bot.Target() == &near);

    // With every enemy dead there is nobody to shoot.
    far.isDead = true;
    near.isDead = true;
    // The scan just before chose near, so its hold is still running; death ends a target all the
    // same.
    manager->UpdateTargets();
    EXPECT_FALSE(bot.Target().IsValid());
}

TEST_F(Targets, ScanOnTheirOwnOnlyInTheModesTheyServe) {
    ShootoutMode& deathmatch = StartRound<ShootoutMode>("Deathmatch");
    EXPECT_TRUE(stage.log.Contains(
        "[TargetManager] Warning, OnRoundStarted called on TargetManager for non Shootout game mode!"));
    ProbeBot& bot = Bot(*deathmatch.data, kZero);
    ProbeBot& enemy = InGame(AddBot({0, 0, 5}));
    bot.otherTeam.Add(&enemy);
    stage.Step();
    EXPECT_FALSE(bot.Target().IsValid()) << "deathmatch bots choose for themselves";

    deathmatch.SetEnabled(false);
    ShootoutMode& shootout = StartRound<ShootoutMode>("Shootout");
    shootout.data->readyPlayers.Add(&bot);
    bot.otherTeam.Add(&enemy);
    manager->UpdateTargets();
    EXPECT_TRUE(bot.Target() == &enemy);

    GameMode::OnRoundFinished.Raise(&shootout);
    // Any target left from the scan above is cleared, so that the check below tells whether the
    // next scan sets one.
    bot.Target().ClearTarget();
    manager->UpdateTargets();
    EXPECT_FALSE(bot.Target().IsValid()) << "no scans between rounds";

    // The robbers and the lawmen fight as two sides too.
    shootout.SetEnabled(false);
    ShootoutMode& robbery = StartRound<ShootoutMode>("Robbery");
    robbery.data->readyPlayers.Add(&bot);
    manager->UpdateTargets();
    EXPECT_TRUE(bot.Target() == &enemy);
}

TEST_F(Targets, WaveBotsShootTheNearestMonsterOrTheOneThatHitThemAndCrouchUnderHighOnes) {
    WaveMode& mode = StartRound<WaveMode>("Horde");
    ProbeBot& bot = Bot(*mode.data, kZero);
    manager->UpdateTargets();
    EXPECT_FALSE(bot.Target().IsValid()) << "no monster, no boss";
    EXPECT_EQ(bot.CurrentCoverState(), CoverState::Standing);

    StillMonster& far = Monster({0, 0, 9});
    StillMonster& near = Monster({6, 0, 0}, 2.5f);
    manager->UpdateTargets();
    EXPECT_TRUE(bot.Target().monsterTarget == &near);
    EXPECT_EQ(bot.Target().GetAimingTransform(), near.aim);
    manager->UpdateTargets();
    EXPECT_EQ(bot.CurrentCoverState(), CoverState::Crouched) << "its aim is 2.5 m above the bot's";

    near.aim->SetLocalPosition({0, 1.5f, 0});
    manager->UpdateTargets();
    EXPECT_EQ(bot.CurrentCoverState(), CoverState::Standing);

    // A stale target gives way to the monster that hit the bot.
    bot.lastMonsterAttacker = &far;
    // Runs past the hold. By distance near would win again with 6 m against 9 m, so far can only
    // be chosen as the last attacker.
    stage.Run(2.1f);
    manager->UpdateTargets();
    EXPECT_TRUE(bot.Target().monsterTarget == &far);

    far.health = 0.0f;
    near.health = 0.0f;
    manager->UpdateTargets();
    EXPECT_FALSE(bot.Target().IsValid());
}

TEST_F(Targets, HoldAgainstTheirOwnKindOnlyAndMeasureOnTheLevel) {
    AvatarBase& first = Player({0, 0, 1});
    AvatarBase& second = Player({0, 0, 2});
    Object& post = stage.Add(R"({"name": "Post", "position": [3, 10, 4]})");
    Object& me = stage.Add(R"({"name": "Me"})");
    AvatarTarget target;
    EXPECT_FALSE(target.IsValid());
    EXPECT_EQ(target.DistanceTo(me), 99990.0f);
    EXPECT_EQ(target.ToString(&me), "n/a | 0m");

    target.SetTarget(Ref<Object>(&post));
    EXPECT_TRUE(target.IsValid());
    // Seen from above the post is 3 m and 4 m away, so sqrt(9 + 16) = 5; with its 10 m of height
    // it would be about 11.2.
    EXPECT_EQ(target.DistanceTo(me), 5.0f) << "height does not count";
    EXPECT_EQ(target.GetAimingTransform(), &post);

    target.SetTarget(Ref<AvatarBase>(&first));
    EXPECT_TRUE(target == Ref<AvatarBase>(&first)) << "a bare transform gives way at once";
    stage.Run(1.9f);
    // The call leaves first in place, as a target of the same kind is not yet two seconds old. A
    // caller has to look at the target afterwards to learn whether its own was taken.
    target.SetTarget(Ref<AvatarBase>(&second));
    EXPECT_TRUE(target == Ref<AvatarBase>(&first));
    EXPECT_FALSE(target.IsStale());
    stage.Run(0.2f);
    EXPECT_TRUE(target.IsStale());
    target.SetTarget(Ref<AvatarBase>(&second));
    EXPECT_TRUE(target == Ref<AvatarBase>(&second));
    EXPECT_TRUE(target.IsValid());

    // Any other kind takes over at once.
    StillMonster& monster = Monster({0, 0, 3});
    // No time has passed since second was set, so a hold that covered other kinds would refuse the
    // monster here.
    target.SetTarget(Ref<MonsterBase>(&monster));
    EXPECT_TRUE(target.IsMonster());
    EXPECT_EQ(target.GetAimingTransform(), monster.aim);
    target.ClearTarget();
    EXPECT_FALSE(target.IsValid());
}

}  // namespace
}  // namespace qh
