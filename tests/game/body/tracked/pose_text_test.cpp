/*
 * Pins the text form of a tracked pose: positions to two places, rotations to three, and a word in
 * place of an identity rotation.
 */
#include <gtest/gtest.h>

#include "game/body/tracked/tracked_pose_extensions.h"

namespace qh {
namespace {

TEST(TrackedPoseText, NamesAnUnturnedPoseIdentifyAndPrintsOthersToFixedPlaces) {
    EXPECT_EQ(TrackedPoseExtensions::ToString({}), "Pos: (0.00, 0.00, 0.00) Rot: Identify");
    const TrackedPose pose{{1.5f, -0.25f, 2.0f}, Quat(0.5f, 0.5f, 0.5f, 0.5f)};
    EXPECT_EQ(TrackedPoseExtensions::ToString(pose), "Pos: (1.50, -0.25, 2.00) Rot: (0.500, 0.500, 0.500, 0.500)");
}

}  // namespace
}  // namespace qh
