#include "game/hands/handles/immobile_grabbable.h"
#include "game/hands/handles/string_handle.h"
#include "game/weapons/guns/bow.h"
#include "game/weapons/guns/rifle.h"
#include "game/weapons/range.h"
#include "support/desk.h"

namespace qh {
namespace {

using namespace testing;

/// The long guns' bench, with keys and a mouse.
class AtTheLongBench : public Test {
protected:
    void SetUp() override {
        EnterRange(stage);
        Weapon::OnWeaponFired.Subscribe(&stage, [this](Weapon&, Vec3, Vec3) { ++shots; });
        desk.StepTo({-2.6f, 0.0f, 0.2f});
    }
    void Take(const Weapon& gun) {
        desk.Grab(gun.Position());
        desk.input.Release(KeyCode::F);
        desk.LookAt(kStoneWall);
    }
    /// Slides the left hand along the gun by so many metres, forward or back.
    void Slide(float metres) {
        desk.input.wheel = metres / Desk::kMetresPerNotch;
        desk.Run(0.5f);
    }

    Stage stage;
    Player player;
    Desk desk{stage, player};
    int shots = 0;
};

TEST_F(AtTheLongBench, BTakesTheRiflesForeEndWithTheLeftHandAndQGripsIt) {
    Rifle& rifle = dynamic_cast<Rifle&>(GunOnBench("Rifle"));
    Take(rifle);
    ASSERT_TRUE(rifle.CurrentHand());
    desk.Tap(KeyCode::B, 0.5f);
    desk.Tap(KeyCode::Q, 0.5f);
    EXPECT_TRUE(rifle.supportHandGripped());
    desk.Tap(KeyCode::MouseLeft, 0.3f);
    EXPECT_EQ(shots, 1);
    desk.Tap(KeyCode::Q, 0.3f);
    EXPECT_FALSE(rifle.supportHandGripped());
}

TEST_F(AtTheLongBench, VBreaksThePunisherOpenAndShutAgain) {
    Weapon& gun = GunOnBench("Punisher");
    Take(gun);
    for (int click = 0; click < 3; ++click) desk.Tap(KeyCode::MouseLeft, 0.3f);
    EXPECT_EQ(shots, 2);
    desk.Tap(KeyCode::V, 2.0f);
    EXPECT_EQ(gun.bullets, 2);
    EXPECT_EQ(gun.GetChamberState(), ChamberState::Closed);
    desk.Tap(KeyCode::MouseLeft, 0.3f);
    EXPECT_EQ(shots, 3);
}

// However long the frames, the flick that V makes comes whole: out in one and back in a later one, at its own speed.
TEST_F(AtTheLongBench, VBreaksThePunisherOpenAndShutAtAFewFramesASecond) {
    Weapon& gun = GunOnBench("Punisher");
    Take(gun);
    for (const float frameSecs : {0.15f, 0.3f, 0.6f}) {
        desk.frameSecs = Time::kFrameStep;
        for (int click = 0; click < 2; ++click) desk.Tap(KeyCode::MouseLeft, 0.3f);
        ASSERT_EQ(gun.bullets, 0) << "the clicks did not fire the Punisher empty";
        desk.frameSecs = frameSecs;
        desk.Tap(KeyCode::V, 3.0f);
        EXPECT_EQ(gun.bullets, 2) << "V did not reload at frames of " << frameSecs << " s";
        EXPECT_EQ(gun.GetChamberState(), ChamberState::Closed) << "left open at frames of " << frameSecs << " s";
    }
}

TEST_F(AtTheLongBench, TheLeftHandDrawsTheBowBackAlongTheWheelAndQLoosesIt) {
    Bow& bow = dynamic_cast<Bow&>(GunOnBench("Bow"));
    Take(bow);
    ASSERT_TRUE(bow.CurrentHand());
    desk.Run(0.6f);
    desk.Tap(KeyCode::B, 0.5f);
    Slide(-(0.28f + 0.1f));  // from the fore-end of a long gun back to the string
    desk.Tap(KeyCode::Q, 0.3f);
    ASSERT_TRUE(HandOf(Controller::Left).CurrentItem().As<StringHandle>());
    Slide(-0.35f);
    EXPECT_GT(bow.PullProgress(), 0.5f);
    desk.Tap(KeyCode::Q, 0.3f);
    EXPECT_EQ(shots, 1);
}

}  // namespace
}  // namespace qh
