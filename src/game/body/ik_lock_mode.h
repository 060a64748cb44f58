#pragma once

namespace qh {

/// How a body's hand follows what it is locked to.
enum class IKLockMode {
    Normal,          ///< onto the anchor, with the hand's authored offsets
    AnchorInPlace,   ///< held where it was on the anchor when the lock began
    HighFive,        ///< toward the anchor, letting go with distance
    AvatarRelative,  ///< as Normal, onto a lock point under the avatar's own body
};

}  // namespace qh
