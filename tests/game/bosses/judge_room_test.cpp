#include "engine/base/math/random.h"
#include "engine/net/network.h"
#include "engine/physics/collider.h"
#include "engine/scene/loading/scenes.h"
#include "engine/scene/loading/templates.h"
#include "engine/scene/time.h"
#include "game/ai/monsters/monster_base.h"
#include "game/ai/monsters/monster_spawn.h"
#include "game/avatar/avatar_base.h"
#include "game/bosses/boss_behavior.h"
#include "game/bosses/court.h"
#include "game/bosses/judge/judge_boss_behavior.h"
#include "game/flow/action_flow.h"

namespace qh {
namespace {

using EState = JudgeBossBehavior::EState;

TEST_F(TheCourt, TheJudgeHidesStrikesTakesAHitOnBothCopiesOnceAndDiesOnTheLastDay) {
    Open({EBossMetaState::Phase3});
    const float full = room.On(0, [] { return JudgeHealth(); });
    EXPECT_GT(full, 0.0f);
    room.Each([this] {
        EXPECT_FALSE(Judge()->IsVisible()) << "hidden as he arrives, on client " << room.Me();
        EXPECT_FALSE(JudgeBoss()->CanBeTargeted());
    });
    room.On(0, [] { EXPECT_EQ(Judge()->State(), EState::Default); });
    room.Each([this] {
        const Ref<BossHealthBar> bar = CourtMode()->GetComponentInChildren<BossHealthBar>(Inactive::Include);
        EXPECT_TRUE(bar && bar->GetObject().IsActive())
            << "his health bar hangs over the square on client " << room.Me();
    });

    // Shots while he is hidden do nothing.
    room.Each([] { Shoot(40.0f); });
    room.Run(0.5f);
    EXPECT_EQ(room.Each([] { return JudgeHealth(); }), (std::vector<float>{full, full}));

    // He shows himself to strike, and a shot then takes a quarter of its damage off both copies, once.
    ASSERT_TRUE(UntilOpen(20.0f)) << "he never came out to fight";
    room.On(0, [] {
        const EState state = Judge()->State();
        EXPECT_TRUE(state == EState::FrontGavelAttack || state == EState::DirectGavelAttack ||
                    state == EState::JudgmentAppear)
            << EnumName(state);
    });
    room.Each([] { Shoot(40.0f); });
    EXPECT_TRUE(room.Until([&] { return JudgeHealth() == full - 10.0f; }));
    room.Run(0.5f);
    EXPECT_EQ(room.Each([] { return JudgeHealth(); }), (std::vector<float>{full - 10.0f, full - 10.0f}));

    // Shot to death when next he is out: the last phase ends in his death, he goes, and so does the wave.
    for (int i = 0; i < 200 && room.On(0, [] { return JudgeHealth() > 0.0f; }); ++i) {
        ASSERT_TRUE(UntilOpen(20.0f));
        room.Each([] { Shoot(400.0f); });
        room.Step(3);
    }
    EXPECT_TRUE(room.Until([] { return JudgeBoss() == nullptr || JudgeBoss()->IsDead(); }));
    room.On(0, [] { EXPECT_EQ(Judge() ? Judge()->State() : EState::Death, EState::Death); });
    EXPECT_TRUE(room.Until([] { return Judge() == nullptr; }, 10.0f)) << "the dead Judge left the square";
    EXPECT_TRUE(room.Until(0, [] { return CourtMode()->wavesEnded == 1; }, 5.0f)) << "and his wave is over";
}

TEST_F(TheCourt, TheJudgeTakesAPlayerToTheStageCallsTheFiringSquadAndReturnsHim) {
    Open({EBossMetaState::Phase1});
    Harden();
    ASSERT_TRUE(UntilState(EState::JudgmentAppear, 60.0f)) << "no judgment while two players live";
    const int judged = room.On(0, [] { return Judge()->JudgedPlayer()->ViewID(); });
    EXPECT_TRUE(room.Until([&] { return Judge()->JudgedPlayer() && Judge()->JudgedPlayer()->ViewID() == judged; }))
        << "both clients know whom he judges";
    room.On(0, [&] { EXPECT_FALSE(AvatarBase::FindAvatar(judged)->CanBeTargeted()); });

    // Taken to the stage, and faced by the squad, which spawns on both clients and aims at him alone.
    EXPECT_TRUE(
        room.Until([&] { return Distance(AvatarBase::FindAvatar(judged)->Position(), DockPosition()) < 0.5f; }, 15.0f))
        << "the judged player stands on the stage";
    ASSERT_TRUE(UntilState(EState::JudgmentLoop, 5.0f));
    EXPECT_TRUE(room.Until(0, [] { return Judge()->FiringSquadCount() == 2; }, 6.0f)) << "both places filled";
    EXPECT_TRUE(room.Until([] { return MonsterBase::ActiveMonsters.Count() == 2; }, 5.0f));
    EXPECT_TRUE(room.Until(0, [&] {
        const Object& player = AvatarBase::FindAvatar(judged)->GetObject();
        return std::ranges::all_of(Judge()->FiringSquad(), [&](const Ref<MonsterBase>& member) {
            return member->Target() && member->Target()->IsWithin(player);
        });
    })) << "the squad aims at the judged alone";

    // Sentence served: he is brought back among the others, and the squad goes.
    EXPECT_TRUE(room.Until([] { return Judge()->JudgedPlayer() == nullptr; }, 25.0f)) << "the judged came back";
    EXPECT_TRUE(
        room.Until([&] { return Distance(AvatarBase::FindAvatar(judged)->Position(), DockPosition()) > 3.0f; }, 5.0f))
        << "off the stage";
    room.Each([&] { EXPECT_TRUE(AvatarBase::FindAvatar(judged)->IsAlive()); });
    room.On(0, [&] {
        EXPECT_TRUE(AvatarBase::FindAvatar(judged)->CanBeTargeted());
        EXPECT_EQ(Judge()->FiringSquadCount(), 0);
        EXPECT_EQ(Judge()->State(), EState::Default);
        EXPECT_GE(Judge()->JudgmentAttackTimeout(), Judge()->JudgedPlayerTimeout() + 20.0f) << "a pause till the next";
    });
    EXPECT_TRUE(room.Until([] { return MonsterBase::ActiveMonsters.Count() == 0; }, 5.0f));
}

TEST_F(TheCourt, AShotBreaksHisGavelWithoutHurtingHimAndABrokenGavelLeavesAJudgmentToRunItsCourse) {
    Open({EBossMetaState::Phase3});
    Harden();
    const auto gavelOut = [] {
        const Ref<JudgeBossBehavior> judge = Judge();
        return judge && judge->GavelCollider->IsActiveAndEnabled() && !judge->Invulnerable();
    };
    ASSERT_TRUE(room.Until(gavelOut, 40.0f)) << "he never raised his gavel";
    const float before = room.On(0, [] { return JudgeHealth(); });
    room.Each([] { Shoot(400.0f, Judge()->GavelCollider); });
    EXPECT_TRUE(room.Until([] {
        return JudgeBoss()->GetStateMachine()->GetCurrentState()->Name == "GavelInterrupted";
    })) << "the gavel broke and he reels";
    room.On(0, [] { EXPECT_EQ(Judge()->State(), EState::GavelInterrupted); });
    room.Run(0.5f);
    EXPECT_EQ(room.Each([] { return JudgeHealth(); }), (std::vector<float>{before, before})) << "no harm to him";
    ASSERT_TRUE(UntilState(EState::Default, 10.0f)) << "and he goes back into hiding";

    // During a judgment he comes out to strike at the other player; a broken gavel ends that blow, not the judgment.
    ASSERT_TRUE(UntilState(EState::JudgmentLoop, 60.0f));
    const int judged = room.On(0, [] { return Judge()->JudgedPlayer()->ViewID(); });
    ASSERT_TRUE(room.Until(gavelOut, 15.0f)) << "no blow during the judgment";
    room.Each([] { Shoot(400.0f, Judge()->GavelCollider); });
    EXPECT_TRUE(
        room.Until(0, [] { return JudgeBoss()->GetStateMachine()->GetCurrentState()->Name == "GavelInterrupted"; }));
    room.On(0, [] { EXPECT_EQ(Judge()->State(), EState::JudgmentLoop); });

    // A member of the squad shot down comes back at its place once, some seconds later, and not at once when it falls
    // again.
    const auto standing = [] {
        return std::ranges::count_if(Judge()->FiringSquad(),
                                     [](const Ref<MonsterBase>& m) { return m->IsActiveAndEnabled() && !m->IsDead(); });
    };
    ASSERT_TRUE(room.Until(0, [&] { return standing() == 3; }, 5.0f)) << "three places in the last phase";
    room.On(0, [] { Judge()->FiringSquad().front()->KillMonster(false, false); });
    room.Run(4.0f);
    room.On(0, [&] { EXPECT_EQ(standing(), 2) << "no return before five seconds"; });
    ASSERT_TRUE(room.Until(0, [&] { return standing() == 3; }, 12.0f)) << "it came back";
    room.On(0, [] { Judge()->FiringSquad().back()->KillMonster(false, false); });
    room.Run(2.0f);
    room.On(0, [&] {
        EXPECT_EQ(Judge()->State(), EState::JudgmentLoop);
        EXPECT_EQ(standing(), 2) << "the second fall waits its own time";
    });

    // The judgment runs out, the judged comes back, and the squad with what it had pending is gone for good.
    EXPECT_TRUE(room.Until(0, [] { return Judge()->JudgedPlayer() == nullptr; }, 25.0f)) << "the judged came back";
    EXPECT_TRUE(
        room.Until([&] { return Distance(AvatarBase::FindAvatar(judged)->Position(), DockPosition()) > 3.0f; }, 5.0f))
        << "off the stage";
    room.Run(10.0f);
    room.Each([] { EXPECT_EQ(MonsterBase::ActiveMonsters.Count(), 0) << "no squad after its judgment"; });
}

TEST_F(TheCourt, OverManySeedsTheJudgeNeverHidesForGoodNorHangsInAState) {
    Open({EBossMetaState::Phase2});
    Harden();
    for (int seed = 1; seed <= 6; ++seed) {
        room.On(0, [&] { Random::Seed(seed); });
        // On the master: the longest stretch in which he could not be hurt (hidden, or out of reach in a transition),
        // and in one boss state other than ready; hidden in ready for good would count as the first.
        float closed = 0.0f, longestClosed = 0.0f, inState = 0.0f, longestInState = 0.0f;
        const BossState* last = nullptr;
        for (int frame = 0; frame < 40 * 72; ++frame) {
            room.On(0, [&] {
                const Ref<JudgeBossBehavior> judge = Judge();
                if (!judge) return;
                closed = judge->Invulnerable() || !judge->IsVisible() ? closed + Time::Delta() : 0.0f;
                longestClosed = std::max(longestClosed, closed);
                const BossState* state = JudgeBoss()->GetStateMachine()->GetCurrentState();
                inState = state == last && state->Name != "Ready" ? inState + Time::Delta() : 0.0f;
                last = state;
                longestInState = std::max(longestInState, inState);
            });
            room.Step();
        }
        room.On(0, [&] {
            EXPECT_LT(longestClosed, 25.0f) << "seed " << seed;
            EXPECT_LT(longestInState, 8.0f) << "seed " << seed;
        });
    }

    // Beaten in a phase before the last, he is defeated rather than killed, goes, and ends his wave.
    for (int i = 0; i < 50 && room.On(0, [] { return JudgeHealth() > 0.0f; }); ++i) {
        ASSERT_TRUE(UntilOpen(25.0f));
        room.Each([] { Shoot(400.0f); });
        room.Step(3);
    }
    EXPECT_TRUE(room.Until(0, [] { return Judge() == nullptr || Judge()->State() == EState::Defeated; }));
    EXPECT_TRUE(room.Until([] { return Judge() == nullptr; }, 10.0f));
    EXPECT_TRUE(room.Until(0, [] { return CourtMode()->wavesEnded == 1; }, 5.0f));
}

TEST_F(TheCourt, HeShowsHimselfInTheFirstWaveWithoutHoldingItUpAndComesBackToFightInHisOwn) {
    Open({EBossMetaState::Intro, EBossMetaState::Phase1}, 12.0f);
    room.On(0, [] { EXPECT_EQ(Judge()->State(), EState::Intro); });
    EXPECT_TRUE(room.Until([] { return Judge() && Judge()->IsVisible(); }, 3.0f)) << "he rises at the bench";
    room.Each([] {
        Shoot(400.0f);
        EXPECT_EQ(JudgeHealth(), JudgeBoss()->defaultHealth) << "no harm to him before his own wave";
    });
    EXPECT_TRUE(room.Until([] { return Judge() == nullptr; }, 8.0f)) << "and is gone";
    room.On(0, [] { EXPECT_EQ(HordeSurvivalBase::WaveIndex(), 0) << "while the wave goes on"; });
    ASSERT_TRUE(room.Until([] { return HordeSurvivalBase::WaveIndex() == 1 && Judge() != nullptr; }, 20.0f));
    room.On(0, [] { EXPECT_EQ(Judge()->State(), EState::Default) << "back from the pool, ready to fight"; });
    EXPECT_TRUE(UntilOpen(20.0f)) << "and he comes out to strike";
}

TEST_F(TheCourt, HisGavelStrikesThePlayerHeStandsBesideOnceABlow) {
    Open({EBossMetaState::Phase3});
    const auto striking = [] {
        return Judge() && JudgeBoss()->GetStateMachine()->GetCurrentState() == Judge()->GavelAttackTargetState.State();
    };
    ASSERT_TRUE(room.Until(0, striking, 60.0f)) << "he never struck at a player";
    const int victim = room.On(0, [] { return JudgeBoss()->GetTarget()->ViewID(); });
    const std::vector<float> before = room.Each([&] { return AvatarBase::FindAvatar(victim)->health; });
    ASSERT_TRUE(room.Until(0, [&] { return !striking(); }, 5.0f));
    const float blow = room.On(0, [] { return Judge()->GavelDamage; });
    // Players heal slowly, a point in a tenth of a second.
    room.Each([&] {
        const float after = AvatarBase::FindAvatar(victim)->health;
        EXPECT_LE(after, before[0] - blow + 5.0f) << "the blow landed";
        EXPECT_GT(after, before[0] - 2.0f * blow) << "once, and alike on both clients";
    });
}

// He looks at the player whom he comes to strike, down at him as well as round, and both copies stand so.
TEST_F(TheCourt, HeLooksStraightAtThePlayerHeComesToStrike) {
    Open({EBossMetaState::Phase3});
    // His places to strike from, raised above the square, so that a look at a player's feet is a look down.
    room.Each([] {
        for (const Ref<Object>& point : Scenes::FindObject("Judge")->Children()) {
            if (point->Name().starts_with("Direct")) point->SetPosition(point->Position() + Vec3(0, 2.5f, 0));
        }
    });
    ASSERT_TRUE(UntilState(EState::DirectGavelAttack, 120.0f)) << "he never came to strike a player";
    const auto looksDown = [] { return JudgeBoss() && JudgeBoss()->GetObject().Forward().y < -0.3f; };
    room.On(0, [&] {
        EXPECT_TRUE(looksDown()) << "he looks along " << fmt::format("{}", JudgeBoss()->GetObject().Forward())
                                 << " from " << fmt::format("{}", JudgeBoss()->Position()) << " at "
                                 << fmt::format("{}", JudgeBoss()->GetTarget()->Position());
    });
    EXPECT_TRUE(room.Until(1, looksDown, 2.0f)) << "not so on the other client";
}

TEST_F(TheCourt, PeersCannotForgeWhatOnlyTheCourtDecides) {
    Open({EBossMetaState::Phase1});
    room.On(1, [] {
        const Ref<NetView> view = JudgeBoss()->GetView();
        view->Call(&JudgeBossBehavior::net_SetJudgedPlayer, To::Others, PlayerOf(1)->ViewID());
        view->Call(&JudgeBossBehavior::net_SetSpawnTransform, To::Others, Vec3(50.0f, 0.0f, 50.0f), kIdentity);
        view->Call(&JudgeBossBehavior::net_SetState, To::Others, 99);
        view->Call(&JudgeBossBehavior::net_SetCurrentSpawnPoint, To::Others, 999);
    });
    room.Run(0.5f);
    room.On(0, [] {
        EXPECT_EQ(Judge()->JudgedPlayer(), nullptr);
        EXPECT_LT(Length(JudgeBoss()->Position()), 30.0f);
        EXPECT_TRUE(IsEnumMember(Judge()->State()));
    });
}

}  // namespace
}  // namespace qh
