#pragma once

namespace qh {

/// How a body's hand follows what it is locked to.
enum class IKLockMode { Normal, AnchorInPlace, HighFive, AvatarRelative };

}  // namespace qh
