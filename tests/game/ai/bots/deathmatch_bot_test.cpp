#include "game/ai/bots/deathmatch_bot.h"

#include <map>
#include <set>

#include "engine/navigation/nav_agent.h"
#include "game/ai/bots/bot_rig.h"
#include "game/ai/bots/combat_goal.h"
#include "game/app/game_manager.h"
#include "game/body/avatar_body.h"
#include "game/match/spawning/item_spawner.h"
#include "support/hands.h"

namespace qh {
namespace {

using BotState = AvatarBot::BotState;

/// A walled yard with waypoints at its corners and sides, a wall across the middle that blocks sight, and a stand
/// with a better gun on it.
constexpr const char* kYard = R"({"name": "Yard", "NavSurface": {"size": [44, 6, 44]}, "children": [
    {"name": "Ground", "position": [0, -0.5, 0], "layer": "Ground", "BoxCollider": {"size": [40, 1, 40]}},
    {"name": "Wall", "position": [0, 1.5, 0], "layer": "PlayerClip", "BoxCollider": {"size": [12, 3, 0.4]}},
    {"name": "NW", "position": [-15, 0, 15], "BotNode": {}},
    {"name": "NE", "position": [15, 0, 15], "BotNode": {}},
    {"name": "SW", "position": [-15, 0, -15], "BotNode": {}},
    {"name": "SE", "position": [15, 0, -15], "BotNode": {}},
    {"name": "N", "position": [0, 0, 12], "BotNode": {}},
    {"name": "S", "position": [0, 0, -12], "BotNode": {}},
    {"name": "E", "position": [15, 0, 0], "BotNode": {}},
    {"name": "W", "position": [-15, 0, 0], "BotNode": {}}]})";

class Deathmatch : public BotRig {
protected:
    /// A whole bot, with body, pistols and agent.
    DeathmatchBot& Fighter(Vec3 position, float yaw = 0.0f) {
        return InGame(stage.Add<DeathmatchBot>(
            fmt::format(R"({{"template": "Bots/DeathmatchBot", "position": [{}, {}, {}], "rotation": [0, {}, 0]}})",
                        position.x, position.y, position.z, yaw)));
    }
};

TEST_F(Deathmatch, GoalsWithoutABrainOfTheirOwnAreSkipped) {
    ProbeDeathmatchBot& bot = AddBot<ProbeDeathmatchBot>();
    bot.isInitialized = true;
    struct Case {
        AvatarBot::Mode mode;
        std::vector<BotGoal> longTerm;
        BotGoal nearTerm;
    };
    for (const auto& [mode, longTerm, nearTerm] : {
             Case{AvatarBot::Mode::Guard, {BotGoal::Guard, BotGoal::UpgradeWeapon}, BotGoal::UpgradeWeapon},
             Case{AvatarBot::Mode::NPC, {BotGoal::StandAround}, BotGoal::Undefined},
             Case{AvatarBot::Mode::Deathmatch, {BotGoal::UpgradeWeapon, BotGoal::Roam}, BotGoal::UpgradeWeapon},
         }) {
        bot.mode = mode;
        bot.SetupDefaultGoals();
        ASSERT_EQ(bot.LongTermGoals().Count(), static_cast<int>(longTerm.size()));
        for (int i = 0; i < bot.LongTermGoals().Count(); ++i) EXPECT_EQ(bot.LongTermGoals()[i], longTerm[i]);
        bot.UpdateBrain();
        EXPECT_EQ(bot.NearTermGoals().Current(), nearTerm) << EnumName(mode);
    }
    EXPECT_EQ(bot.CurrentState(), BotState::Roam) << "the upgrade goal sends the bot walking";
}

TEST_F(Deathmatch, AttackersCloseEnoughOrWeakEnoughTakeThePlaceOfTheTarget) {
    ProbeDeathmatchBot& bot = AddBot<ProbeDeathmatchBot>();
    ProbeBot& target = InGame(AddBot({0, 0, 20}));
    bot.Target().SetTarget(Ref<AvatarBase>(&target));
    struct Case {
        float metres;
        float health;
        int wins;  // of 400
        int slack;
    };
    for (const auto& [metres, health, wins, slack] : {
             Case{11.0f, 100.0f, 400, 0},   // nearer than 0.6 of the distance: always
             Case{13.0f, 100.0f, 160, 45},  // only on the 40 % branch, where 0.7 of the distance counts
             Case{13.0f, 40.0f, 400, 0},    // weaker than half the target: also on the other branch
             Case{15.0f, 100.0f, 0, 0},
         }) {
        ProbeBot& attacker = InGame(AddBot({metres, 0, 0}));
        attacker.health = health;
        int won = 0;
        for (int i = 0; i < 400; ++i) won += bot.CheckHigherPriorityTarget(&attacker);
        EXPECT_NEAR(won, wins, slack) << metres << " m with health " << health;
    }
    EXPECT_FALSE(bot.CheckHigherPriorityTarget(&target)) << "the target itself";
    EXPECT_FALSE(bot.CheckHigherPriorityTarget(nullptr));
}

TEST_F(Deathmatch, SeeTheEnemiesThatTheyFaceAndThatNoWallHides) {
    stage.Add(kYard);
    DeathmatchBot& bot = Fighter({0, 0, -5}, 90.0f);  // facing +x, toward the one in view
    DeathmatchBot& behindWall = Fighter({0, 0, 5}, 180.0f);
    DeathmatchBot& inView = Fighter({8, 0, -5}, 270.0f);
    DeathmatchBot& behindBot = Fighter({-8, 0, -5}, 90.0f);
    stage.Run(0.5f);
    EXPECT_TRUE(bot.PotentialTargets().Contains(&inView));
    EXPECT_FALSE(bot.PotentialTargets().Contains(&behindWall)) << "the wall blocks the ray";
    EXPECT_FALSE(bot.PotentialTargets().Contains(&behindBot)) << "behind the bot";
    EXPECT_TRUE(bot.Target() == &inView);
}

// The rays are cast when they are submitted and read a frame later, with the view of then: an enemy whose ray was
// not cast at once, as it lay behind, is seen all the same when the view has come round to it by then, and one that
// was in view is not seen once the view has turned away.
TEST_F(Deathmatch, SeeWithTheViewOfWhenTheRaysAreReadNotOfWhenTheyWereCast) {
    stage.Add(
        R"({"name": "Ground", "position": [0, -0.5, 0], "layer": "Ground", "BoxCollider": {"size": [60, 1, 60]}})");
    ProbeDeathmatchBot& bot =
        InGame(stage.Add<ProbeDeathmatchBot>(R"({"template": "ProbeFighter", "rotation": [0, 90, 0]})"));
    DeathmatchBot& ahead = Fighter({8, 0, 0}, 270.0f);
    DeathmatchBot& behind = Fighter({-8, 0, 0}, 90.0f);
    stage.Run(0.5f);
    const Ref<Object> rig = bot.Body()->cameraRigProxy;
    ASSERT_TRUE(rig);
    for (const bool turned : {false, true}) {
        rig->SetRotation(LookRotation(kRight));
        bot.SubmitVisTraces();
        if (turned) rig->SetRotation(LookRotation(-kRight));
        ASSERT_TRUE(bot.ReadVisTraces());
        EXPECT_EQ(bot.PotentialTargets().Contains(&ahead), !turned) << "turned " << turned;
        EXPECT_EQ(bot.PotentialTargets().Contains(&behind), turned) << "turned " << turned;
    }
}

// A ray that stops short of its enemy still sees it when it went nearly all the way: nine tenths, or seven tenths
// and within a metre.
TEST_F(Deathmatch, SeeAnEnemyBehindSomethingOnlyWhenTheRayStopsNearlyThere) {
    stage.Add(
        R"({"name": "Ground", "position": [0, -0.5, 0], "layer": "Ground", "BoxCollider": {"size": [60, 1, 60]}})");
    struct Case {
        float metres;  // to the enemy
        float share;   // of the way to its chest that the ray gets
        bool seen;
    };
    const Case cases[] = {{10.0f, 0.95f, true}, {10.0f, 0.8f, false}, {3.0f, 0.73f, true}, {2.0f, 0.6f, false}};
    std::vector<std::pair<DeathmatchBot*, DeathmatchBot*>> pairs;
    for (int i = 0; i < std::ssize(cases); ++i) {
        const float z = -20.0f + 8.0f * float(i);
        pairs.emplace_back(&Fighter({-12, 0, z}, 90.0f), &Fighter({-12 + cases[i].metres, 0, z}, 270.0f));
    }
    stage.Step(2);
    for (int i = 0; i < std::ssize(cases); ++i) {
        const auto [bot, enemy] = pairs[i];
        // A board across the ray, square to it along x, so that the share along x is the share along the ray.
        const float from = bot->Body()->cameraRigProxy->Position().x;
        const Ref<Object> chest = enemy->GetVisTestTransform(false);
        ASSERT_TRUE(chest);
        const float to = chest->Position().x;
        const float board = from + cases[i].share * (to - from);
        stage.Add(fmt::format(
            R"({{"position": [{}, 1.5, {}], "layer": "PlayerClip", "BoxCollider": {{"size": [0.1, 5, 2]}}}})",
            board + 0.05f, enemy->Position().z));
    }
    stage.Run(0.3f);
    for (int i = 0; i < std::ssize(cases); ++i) {
        const auto [bot, enemy] = pairs[i];
        EXPECT_EQ(bot->PotentialTargets().Contains(enemy), cases[i].seen)
            << cases[i].share << " of the way to an enemy " << cases[i].metres << " m off";
    }

    // Nor does a bot see another while bots are hidden from bots.
    GameManager::NoTargetBots = true;
    DeathmatchBot& looker = Fighter({-12, 0, 16}, 90.0f);
    DeathmatchBot& inClearView = Fighter({-6, 0, 16}, 270.0f);
    stage.Run(0.5f);
    EXPECT_FALSE(looker.PotentialTargets().Contains(&inClearView));
    GameManager::NoTargetBots = false;
    stage.Run(0.5f);
    EXPECT_TRUE(looker.PotentialTargets().Contains(&inClearView));
}

TEST_F(Deathmatch, BotsRoamTheYardFetchABetterGunAndTakeEachOtherOnWithoutStickingAnywhere) {
    stage.Add(kYard);
    ItemSpawner& stand = stage.Add<ItemSpawner>(R"({"template": "Match/WeaponStand", "position": [-6, 0, -8]})");
    DeathmatchBot& first = Fighter({-10, 0, -10});
    DeathmatchBot& second = Fighter({10, 0, 10}, 180.0f);
    const std::array<DeathmatchBot*, 2> bots{&first, &second};

    // A roaming bot keeps going: in any 5 s that it roams it gets somewhere.
    std::array<Vec3, 2> roamFrom{};
    std::array<float, 2> roamSince{-1.0f, -1.0f};
    std::array<std::set<BotState>, 2> states;
    std::array<float, 2> travelled{};       // metres walked
    std::array<std::set<int>, 2> quarters;  // of the yard, that each was in
    std::array<Vec3, 2> last{first.Position(), second.Position()};
    std::array<bool, 2> hit{};
    Ref<DeathmatchBot> upgraded;
    bool standEmptied = false;
    for (int frame = 0; frame < 60 * 72; ++frame) {
        stage.Step();
        for (int i = 0; i < 2; ++i) {
            DeathmatchBot& bot = *bots[i];
            hit[i] |= bot.health < bot.defaultHealth;
            if (!upgraded && bot.CurrentWeaponRating() == ItemRating::Good) {
                upgraded = &bot;
                standEmptied = !stand.IsAvailable();
            }
            // A respawn puts the bot back at its point: no walk.
            const float step = Distance(bot.Position(), last[i]);
            if (step < 1.0f) travelled[i] += step;
            last[i] = bot.Position();
            quarters[i].insert((bot.Position().x > 0.0f ? 1 : 0) + (bot.Position().z > 0.0f ? 2 : 0));
            states[i].insert(bot.CurrentState());
            if (bot.CurrentState() != BotState::Roam) {
                roamSince[i] = -1.0f;
            } else if (roamSince[i] < 0.0f) {
                roamSince[i] = Time::Now();
                roamFrom[i] = bot.Position();
            } else if (Time::Now() - roamSince[i] >= 5.0f) {
                EXPECT_GT(Distance(bot.Position(), roamFrom[i]), 1.0f) << "bot " << i << " stuck at " << Time::Now();
                roamSince[i] = Time::Now();
                roamFrom[i] = bot.Position();
            }
        }
    }
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(states[i].contains(BotState::Roam)) << i;
        EXPECT_TRUE(states[i].contains(BotState::Combat)) << i;
        EXPECT_TRUE(hit[1 - i]) << "bot " << i << " hits the other";
    }
    // At 5.5 m/s a minute is 330 m: most of it is spent on the move, fights included.
    for (int i = 0; i < 2; ++i) {
        EXPECT_GT(travelled[i], 150.0f) << "bot " << i << " keeps on the move";
        EXPECT_GE(quarters[i].size(), 3u) << "bot " << i << " roams the yard";
    }
    quarters[0].merge(quarters[1]);
    EXPECT_EQ(quarters[0].size(), 4u) << "between them, the whole yard";
    ASSERT_TRUE(upgraded) << "the stand holds a better gun than the pistols";
    EXPECT_TRUE(standEmptied) << "the gun came off the stand";
}

TEST_F(Deathmatch, BotsHuntThePlayerAsTheyHuntEachOther) {
    // The yard without its wall, and the player in the middle of it.
    std::string open = kYard;
    open.erase(open.find(R"({"name": "Wall")"), open.find(R"({"name": "NW")") - open.find(R"({"name": "Wall")"));
    stage.Add(open);
    AddHands(stage);
    AvatarPlayer& player = SpawnLocalPlayer(stage);
    ASSERT_THAT(player.GetVisTestTransform(false)->Position(), IsNear({0, 1.78f, 0}, 0.5f)) << "where it stands";
    const float full = player.health;
    std::array<DeathmatchBot*, 2> bots{&Fighter({-12, 0, -4}, 90.0f), &Fighter({12, 0, -4}, 270.0f)};

    std::array<bool, 2> huntedPlayer{};
    float lowest = full;
    for (int frame = 0; frame < 30 * 72 && !player.IsDead(); ++frame) {
        stage.Step();
        lowest = std::min(lowest, player.health);
        for (int i = 0; i < 2; ++i) huntedPlayer[i] |= bots[i]->Target() == &player;
    }
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(huntedPlayer[i]) << "bot " << i << " takes the player on";
    EXPECT_TRUE(player.IsDead() || lowest < full) << "and hits";
}

TEST_F(Deathmatch, AFightStartsAfterAMomentAndMovesByTheDistanceToTheTarget) {
    using Tactic = CombatGoal::CombatTactic;
    ProbeDeathmatchBot& bot = AddBot<ProbeDeathmatchBot>();
    DestroyImmediate(bot.GetNavAgent());
    ProbeBot& enemy = InGame(AddBot({0, 0, 10}));
    stage.Step();
    bot.isInitialized = false;  // this test thinks for the bot, with what it sees held still
    bot.Target().SetTarget(Ref<AvatarBase>(&enemy));
    bot.targetIsVisible = true;
    bot.targetIsAttacking = true;
    CombatGoal goal(bot);

    goal.Think();
    EXPECT_EQ(goal.GetCombatState(), CombatGoal::CombatState::Engage);
    EXPECT_EQ(bot.CurrentState(), BotState::Combat);
    stage.Run(0.3f);
    goal.Think();
    EXPECT_EQ(goal.GetCombatState(), CombatGoal::CombatState::Engage) << "the bot takes a moment to react";
    stage.Run(0.1f);
    goal.Think();
    EXPECT_EQ(goal.GetCombatState(), CombatGoal::CombatState::Attack);

    // While the target shoots, a charge is rethought at every think, a strafe once its five points are walked and a
    // dodge once its one point is reached; with no agent to walk, each point counts as reached at once.
    struct Case {
        float metres;
        int charges;  // of every 100 choices
        int slack;
    };
    for (const auto& [metres, charges, slack] :
         {Case{0.5f, 100, 0}, Case{10.0f, 40, 8}, Case{20.0f, 40, 8}, Case{30.0f, 100, 0}}) {
        enemy.GetObject().SetPosition(Vec3(0.0f, 0.0f, metres));
        const Vec3 target = enemy.Position();
        for (int i = 0; i < 12; ++i) goal.Think();  // to the end of what was chosen before
        std::map<Tactic, int> thinks;
        Tactic last = goal.GetCombatTactic();
        int run = 0;
        for (int i = 0; i < 3000; ++i) {
            goal.Think();
            const Tactic now = goal.GetCombatTactic();
            ++thinks[now];
            run = now == last ? run + 1 : 1;
            const bool dodge = now == Tactic::DodgeLeft || now == Tactic::DodgeRight;
            if (dodge) {
                ASSERT_LE(run, 2) << "a second dodge goes the other way";
                ASSERT_EQ(goal.CombatPoints().size(), 1u);
                const Vec3 step = goal.CombatPoints()[0] - bot.Position();
                EXPECT_THAT(Length(Vec3(step.x, 0.0f, 0.0f)), testing::AllOf(testing::Ge(1.25f), testing::Le(3.0f)));
                EXPECT_EQ(step.x > 0.0f, now == Tactic::DodgeRight) << "the bot's right, facing the target";
                EXPECT_THAT(step.z, testing::AllOf(testing::Ge(0.3124f), testing::Le(0.6251f)));
            }
            if (now == Tactic::StrafeLeft || now == Tactic::StrafeRight) {
                ASSERT_EQ(goal.CombatPoints().size(), 5u);
                for (const Vec3 point : goal.CombatPoints()) EXPECT_NEAR(Distance(point, target), 4.2426f, 0.01f);
            }
            last = now;
        }
        const int strafes = thinks[Tactic::StrafeLeft] + thinks[Tactic::StrafeRight];
        const int dodges = thinks[Tactic::DodgeLeft] + thinks[Tactic::DodgeRight];
        EXPECT_EQ(strafes > 0, metres == 10.0f) << metres << " m";
        EXPECT_EQ(dodges > 0, metres == 20.0f) << metres << " m";
        const float choices = float(thinks[Tactic::Charge]) + float(strafes) / 6.0f + float(dodges) / 2.0f;
        EXPECT_NEAR(100.0f * float(thinks[Tactic::Charge]) / choices, float(charges), float(slack)) << metres << " m";
    }
}

TEST_F(Deathmatch, AChaseGivesUpOnlyWhenTheTargetHasBeenGoneAWhileAndNobodyElseIsNear) {
    using State = CombatGoal::CombatState;
    ProbeDeathmatchBot& bot = AddBot<ProbeDeathmatchBot>();
    DestroyImmediate(bot.GetNavAgent());
    ProbeBot& enemy = InGame(AddBot({0, 0, 20}));
    ProbeBot& other = InGame(AddBot({0, 0, 8}));
    stage.Step();
    bot.isInitialized = false;  // this test thinks for the bot, with what it sees held still
    const auto fight = [&](CombatGoal& goal) {
        bot.Target().ClearTarget();
        bot.Target().SetTarget(Ref<AvatarBase>(&enemy));
        bot.NearTermGoals().Push(BotGoal::Combat);
        bot.targetIsVisible = true;
        goal.Think();
        stage.Run(0.4f);
        goal.Think();
        ASSERT_EQ(goal.GetCombatState(), State::Attack);
        goal.Think();
        ASSERT_TRUE(bot.IsAttackPlaying());
        bot.targetIsVisible = false;
        goal.Think();
        ASSERT_EQ(goal.GetCombatState(), State::Chase);
    };

    CombatGoal alone(bot);
    fight(alone);
    float chased = 0.0f;
    for (const float at : {0.3f, 1.0f, 1.9f}) {
        stage.Run(at - chased);
        chased = at;
        alone.Think();
        EXPECT_EQ(alone.GetCombatState(), State::Chase) << at << " s into the chase";
    }
    stage.Run(0.2f);
    alone.Think();
    EXPECT_EQ(alone.GetCombatState(), State::Engage) << "two seconds, and out of sight for more than half of one";
    EXPECT_FALSE(bot.Target().IsValid());
    EXPECT_FALSE(bot.NearTermGoals().CheckForGoal(BotGoal::Combat));
    EXPECT_EQ(bot.CurrentState(), BotState::Roam);

    // Someone else in sight within 10 m takes the target's place instead.
    CombatGoal nearby(bot);
    fight(nearby);
    bot.potentialTargets.Add(&other);
    stage.Run(2.1f);
    nearby.Think();
    EXPECT_EQ(nearby.GetCombatState(), State::Attack);
    EXPECT_TRUE(bot.Target() == &other);
}

}  // namespace
}  // namespace qh
