/*
 * Checks how motion is read as gestures, at three depths: velocities handed straight to Gestures,
 * poses sampled through HandMotion at several frame rates, and orientations fed through
 * OrientationTracker to OrientationGestures. The inputs lie on either side of the thresholds, so a
 * change to a limit or to the order in which directions are tried shows up here.
 */
#include "game/hands/gestures.h"

#include "engine/xr/hand_motions.h"
#include "game/hands/orientation_tracker.h"
#include "support/stage.h"

namespace qh {
namespace {

using enum GestureDir;

TEST(HandGestures, ALaterAxisWinsAndTheDeadZoneHidesAJolt) {
    // x and y average the same -0.5, and y wins because it is looked at later.
    const HandGesture move = Gestures::DetectPosition({.localVel = {0, -0.006f, 0}, .localAvgVel = {-0.5f, -0.5f, 0}});
    EXPECT_EQ(move.dir, Down);
    EXPECT_FLOAT_EQ(move.strength, -0.02f);
    // The momentary velocity is large but the average is 0.02, inside the dead zone, so nothing is
    // reported.
    EXPECT_FALSE(Gestures::DetectPosition({.localVel = kOne, .localAvgVel = Vec3(0.02f)}));
    // 100 about z is too little to displace the pitch; -600 does so, as z comes after x.
    EXPECT_EQ(Gestures::DetectRotation({.localAvgRotVel = {600, 0, 100}}).dir, PitchDown);
    EXPECT_EQ(Gestures::DetectRotation({.localAvgRotVel = {600, 0, -600}}).dir, RollRight);
}

TEST(HandGestures, AnEmptyGunNeedsLessOfAFlickAndLeftComesBeforeDown) {
    // One motion, read twice: it is refused for a loaded gun and accepted once the second argument
    // says that the gun is empty.
    const PositionalInfo nineTenths{.localAvgVel = {-3, 0, 0}, .localAvgRotVel = {0, -195, 0}};
    EXPECT_FALSE(Gestures::DetectReload(nineTenths, false));
    EXPECT_EQ(Gestures::DetectReload(nineTenths, true).dir, ReloadLeft);
    EXPECT_NEAR(Gestures::DetectReload(nineTenths, true).strength, 0.035f, 1e-4f);
    // This motion is fast enough for left and for down, and left is tried first.
    EXPECT_EQ(Gestures::DetectReload({.localAvgVel = {-3, -3, 0}, .localAvgRotVel = {600, 0, 600}}, false).dir,
              ReloadLeft);
}

// The desk's reload flick, at frame rates from a software renderer's to a headset's: below twenty frames a second its
// stroke takes a single frame, longer than the motion window. A hand merely going somewhere is no flick at any of them.
TEST(HandGestures, AFlickIsReadAtTenFramesASecondAsAtNinetyAndAMoveIsNot) {
    Stage stage;
    Object& rig = Object::Create("Rig");
    for (const float rate : {10.0f, 12.0f, 30.0f, 90.0f}) {
        const float delta = 1.0f / rate;
        const auto readsAFlick = [&](const std::function<TrackedPose(float)>& poseAt) {
            // A new hand and a new motion for each call, so that no sample carries over from the
            // rate or the move before.
            Object& hand = Object::Create("Hand", rig);
            HandMotion motion;
            motion.Reset(hand);
            bool read = false;
            for (float secs = delta; secs < 0.3f; secs += delta) {
                const TrackedPose pose = poseAt(secs);
                hand.SetLocalPose(pose.position, pose.rotation);
                // Track must see every frame, so it stands before the earlier result: with read
                // first, the || would skip it once a flick had been found.
                read = (motion.Track(hand, kIdentity, delta) &&
                        Gestures::DetectReload(motion.Info(), false).dir == ReloadLeft) ||
                       read;
            }
            return read;
        };
        // Clamp01 keeps the hand at the end of its stroke for whatever is left of the 0.3 s.
        EXPECT_TRUE(readsAFlick([](float secs) { return Flicked(FlickDirection::Left, Clamp01(secs / kFlickSecs)); }))
            << rate << " frames a second";
        EXPECT_FALSE(readsAFlick([](float secs) { return TrackedPose{kLeft * (kHandSpeed * secs), kIdentity}; }))
            << rate << " frames a second";
    }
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
            // Entry 1 of the result is where a roll is reported.
            last = gestures.Detect(tracker.GetAveragedRotationalVelocity(), tracker.GetOrientationDisplacement())[1];
        }
        return last.dir;
    };
    // 24 degrees in two frames are too few frames, and 20 degrees over ten frames are too little
    // turn. 80 degrees make a roll, and 120 make a reload.
    EXPECT_EQ(rollBy(12.0f, 2), Invalid);
    EXPECT_EQ(rollBy(2.0f, 10), Invalid);
    EXPECT_EQ(rollBy(-8.0f, 10), RollRight);
    EXPECT_EQ(rollBy(12.0f, 10), ReloadLeft);
}

}  // namespace
}  // namespace qh
