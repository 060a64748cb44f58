#pragma once

#include <string>

namespace qh {

class Reader;

/// Writes a stored performance from a few key poses, so that content need not hold every frame:
///
///     {"recipe": "performance", "animPoseHint": "Crouched", "frameRate": "Fps30", "seconds": 2,
///      "keys": [{"at": 0, "campos": [0, -0.6, 0], "rhp": [0.2, -0.8, 0.3], "rhpose": "GunGrip"},
///               {"at": 1, "campos": [0.4, 0, 0], "camrot": [0, 20, 0]}],
///      "events": [{"at": 1, "fbits": ["RightShotFired"]}]}
///
/// Between keys, positions and Euler rotations move evenly; what a key leaves out holds from the key before, and hand
/// poses change at the key. An event's bits go on the frame at its time.
std::string MakePerformance(const Reader& recipe);

}  // namespace qh
