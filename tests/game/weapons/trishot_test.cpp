/*
 * Fires the three-shot gun, first alone on a stage and then in a room of two clients. One pull
 * starts a burst that goes on by itself while frames pass, so the tests record the fired and
 * reload events and read the records once the stage has run. An empty gun is opened by a flick of
 * the hand and fills itself again, which the last test follows on both clients.
 */
#include "game/weapons/guns/special/trishot.h"

#include "ordnance.h"
#include "support/room.h"

namespace qh {
namespace {

using enum Controller;

class TheTriShot : public testing::Test {
protected:
    void SetUp() override {
        GameManager::Instance();
        EnterRange(stage);
        Weapon::OnWeaponFired.Subscribe(&stage, [this](Weapon&, Vec3, Vec3) {
            // Both lists grow together, so an index names the same shot in each. The sound is
            // asked for at the moment of firing, to tell which shot started it.
            times.push_back(Time::Now());
            lastShot.push_back(IsHeard("ordnance/trishot_last"));
        });
        Weapon::OnWeaponReload.Subscribe(
            &stage, [this](Weapon&, ReloadStep step) { opened += step == ReloadStep::ChamberOut; });
    }
    void Take(Controller hand = Right) { gun = TakeFromBench<TriShot>(player, "TriShot", hand); }

    Stage stage;
    Player player;
    Ref<TriShot> gun;
    std::vector<float> times;
    std::vector<bool> lastShot;
    int opened = 0;
};

TEST_F(TheTriShot, OnePullFiresTheWholeLoadAtItsIntervalsTheLastOneLouder) {
    Take();
    const Ref<Dummy> target = AddDummy(stage, 6.0f);
    const float interval = 0.12f;
    player.Pull(Right);
    // With shots at 0, 0.12 and 0.24 s the burst is over well within 0.6 s, and a fourth at 0.36 s
    // would be caught.
    stage.Run(0.6f);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[1] - times[0], interval, Time::kFrameStep);
    EXPECT_NEAR(times[2] - times[1], interval, Time::kFrameStep);
    EXPECT_THAT(lastShot, testing::ElementsAre(false, false, true));
    EXPECT_EQ(gun->bullets, 0);

    ASSERT_EQ(target->hits.size(), 3u);
    for (const DamageParams& hit : target->hits) {
        EXPECT_EQ(hit.damage, 30.0f);
        EXPECT_EQ(hit.weapon, WeaponType::TriShot);
    }
}

TEST_F(TheTriShot, AGunThatIsNotFullDoesNotFire) {
    Take();
    for (const int left : {2, 1}) {
        gun->bullets = left;
        player.Pull(Right);
        stage.Run(0.5f);
        EXPECT_TRUE(times.empty()) << left;
    }
}

TEST_F(TheTriShot, ALongerBurstThanItHasSlotsForSkipsTheMissingSlots) {
    Take();
    // The limit is raised along with the load, because a gun that is not full does not fire.
    gun->maxBullets = gun->bullets = 4;
    player.Pull(Right);
    stage.Run(0.8f);
    EXPECT_EQ(times.size(), 4u);
}

TEST_F(TheTriShot, ABurstStopsWhenTheGunLosesItsOwner) {
    Take();
    // The trigger is set directly to keep it held while single frames pass. Three frames let out
    // the first shot and end before the second, due at 0.12 s, so letting go leaves two rounds
    // unfired.
    player.State()[Right].trigger = 1.0f;
    stage.Step(3);
    ASSERT_EQ(times.size(), 1u);
    player.State()[Right].grip = 0.0f;
    stage.Run(0.6f);
    EXPECT_FALSE(gun->CurrentOwner());
    EXPECT_EQ(times.size(), 1u);
}

class InEitherHand : public TheTriShot, public testing::WithParamInterface<Controller> {};

TEST_P(InEitherHand, AFullGunStaysShutAndAFlickOutwardsOpensAnEmptyOneWhichReloadsItself) {
    const Controller hand = GetParam();
    // The gun opens toward the other hand's side: a right hand flicks left, a left hand right.
    const FlickDirection toward = hand == Left ? FlickDirection::Right : FlickDirection::Left;
    const FlickDirection away = hand == Left ? FlickDirection::Left : FlickDirection::Right;
    Take(hand);
    player.Flick(hand, toward);
    EXPECT_EQ(opened, 0) << "it is full";

    player.Pull(hand);
    stage.Run(0.6f);
    player.Flick(hand, away);
    EXPECT_EQ(opened, 0) << "the wrong way";
    stage.Run(0.6f);
    player.Flick(hand, toward);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(stage.RunUntil([&] { return gun->GetChamberState() == ChamberState::Closed; }, 2.0f));
    EXPECT_EQ(gun->bullets, 3) << "with no further gesture";
}

INSTANTIATE_TEST_SUITE_P(TheTriShot, InEitherHand, testing::Values(Left, Right),
                         [](const auto& hand) { return hand.param == Left ? "Left" : "Right"; });

/// Client 1 fires the burst gun at a target, and client 0 watches.
class TwoWithATriShot : public testing::Test {
protected:
    Room room{2, {.delayMs = 30}};
    Player player;
    Ref<TriShot> gun;
    Ref<Dummy> target;
    int opened = 0;
};

TEST_F(TwoWithATriShot, BothSeeThreeHitsAndTheReload) {
    room.Each([&](Stage& stage) {
        EnterRange(stage);
        gun = OnBench<TriShot>("TriShot");
        target = AddDummy(stage, 6.0f);
    });
    ASSERT_TRUE(room.Until([] { return AvatarBase::allAvatars.Count() == 2; }));
    room.On(1, [&] { TakeFromBench<TriShot>(player, "TriShot"); });
    ASSERT_TRUE(room.Until([&] { return gun->CurrentOwner() != nullptr; }));

    room.On(1, [&] { player.Pull(Right); });
    room.Run(1.0f);
    room.Each([&] {
        ASSERT_EQ(target->hits.size(), 3u);
        EXPECT_EQ(target->Total(), 90.0f);
        EXPECT_EQ(target->hits[0].cause, gun->CurrentOwner());
    });
    room.Each([&](Stage& stage) {
        Weapon::OnWeaponReload.Subscribe(
            &stage, [this](Weapon&, ReloadStep step) { opened += step == ReloadStep::ChamberOut; });
    });
    room.Each([&](Stage& stage) {
        bool sawOpen = false;
        // Opening and closing both fall inside the two seconds, so the state is looked at after
        // every frame. The flicking player gets the same step, so the frames of its gesture are
        // looked at too and count towards the same end time.
        const auto step = [&] {
            stage.Step();
            sawOpen = sawOpen || gun->GetChamberState() != ChamberState::Closed;
        };
        const float end = Time::Now() + 2.0f;
        if (room.Me() == 1) Player(step).Flick(Right, FlickDirection::Left);
        while (Time::Now() < end) step();
        EXPECT_TRUE(sawOpen);
        EXPECT_EQ(gun->GetChamberState(), ChamberState::Closed);
    });
    EXPECT_EQ(room.On(1, [&] { return opened; }), 1);
    // Three more hits on both sides show that the reload filled the gun.
    room.On(1, [&] { player.Pull(Right); });
    room.Run(1.0f);
    room.Each([&] { EXPECT_EQ(target->hits.size(), 6u); });

    room.On(0, [&] {
        const int shooter = gun->CurrentOwner()->ViewID();
        // Client 0 sends the shot itself and names client 1's avatar as the shooter. The gun is
        // not client 0's, so the count must stay at six on both.
        gun->View()->CallByName("OnFireTriShotProjectile", To::All,
                                {gun->MuzzlePosition() + kForward * 9.0f, shooter, 0});
    });
    room.Run(1.0f);
    room.Each([&] { EXPECT_EQ(target->hits.size(), 6u) << "a shot in another's name"; });
}

}  // namespace
}  // namespace qh
