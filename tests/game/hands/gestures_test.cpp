#include "game/hands/gestures.h"

#include "game/hands/orientation_tracker.h"
#include "support/stage.h"

namespace qh {
namespace {

using enum GestureDir;

TEST(HandGestures, ALaterAxisWinsAndTheDeadZoneHidesAJolt) {
    const HandGesture move = Gestures::DetectPosition({.localVel = {0, -0.006f, 0}, .localAvgVel = {-0.5f, -0.5f, 0}});
    EXPECT_EQ(move.dir, Down);
    EXPECT_FLOAT_EQ(move.strength, -0.02f);
    EXPECT_FALSE(Gestures::DetectPosition({.localVel = kOne, .localAvgVel = Vec3(0.02f)}));
    EXPECT_EQ(Gestures::DetectRotation({.localAvgRotVel = {600, 0, 100}}).dir, PitchDown);
    EXPECT_EQ(Gestures::DetectRotation({.localAvgRotVel = {600, 0, -600}}).dir, RollRight);
}

TEST(HandGestures, AnEmptyGunNeedsLessOfAFlickAndLeftComesBeforeDown) {
    const PositionalInfo nineTenths{.localAvgVel = {-3, 0, 0}, .localAvgRotVel = {0, -195, 0}};
    EXPECT_FALSE(Gestures::DetectReload(nineTenths, false));
    EXPECT_EQ(Gestures::DetectReload(nineTenths, true).dir, ReloadLeft);
    EXPECT_NEAR(Gestures::DetectReload(nineTenths, true).strength, 0.035f, 1e-4f);
    EXPECT_EQ(Gestures::DetectReload({.localAvgVel = {-3, -3, 0}, .localAvgRotVel = {600, 0, 600}}, false).dir,
              ReloadLeft);
}

TEST(HandGestures, ARemoteMustTurnForThreeFramesAndFurtherForAReload) {
    Stage stage;
    const auto rollBy = [&](float degreesAFrame, int frames) {
        OrientationTracker tracker(5, 0.0f);
        OrientationGestures gestures;
        HandGesture last;
        for (int frame = 1; frame <= frames; ++frame) {
            stage.Step();
            tracker.UpdateOrientation(Euler(0.0f, 0.0f, degreesAFrame * float(frame)));
            last = gestures.Detect(tracker.GetAveragedRotationalVelocity(), tracker.GetOrientationDisplacement())[1];
        }
        return last.dir;
    };
    EXPECT_EQ(rollBy(12.0f, 2), Invalid);
    EXPECT_EQ(rollBy(2.0f, 10), Invalid);
    EXPECT_EQ(rollBy(-8.0f, 10), RollRight);
    EXPECT_EQ(rollBy(12.0f, 10), ReloadLeft);
}

}  // namespace
}  // namespace qh
