#pragma once

#include <array>
#include <string_view>

#include "engine/base/enum.h"
#include "game/core/types/game_types.h"

namespace qh {

enum class AttachPointType {
    Undefined = -1,
    RightHolster,  ///< of the local player, as is the left one
    RightHand,
    Muzzle,  ///< a marker, which holds nothing
    LeftHolster,
    LeftHand,
    RightHandAnchor,  ///< on an avatar's body, as is the left one
    LeftHandAnchor,
    FirstPersonRightHand,
    FirstPersonLeftHand,
    ThirdPersonRightHolster,
    ThirdPersonLeftHolster,
    Muzzle2,
};

/// Where a hand is: anywhere, in its holster's box, or deep inside that.
enum class HandBounds { None, NearHolster, Holstering, Hat };

/// Which hands a pointing test uses.
enum class HandSelect { Either, Right, Left };

/// Which hands an operation applies to.
enum class HandOption { Both, Left, Right };

/// A hand wears the mesh whose name starts with one of these.
enum class HandModel { Undefined = -1, Outlaw, Sheriff, Skeleton };

enum class HandModelChange { SelectedCharacter = -3, Nothing = -2, Skeleton = 2 };

template <>
struct EnumRange<HandModelChange> {
    static constexpr int kFirst = -3;
    static constexpr int kLast = 2;
};

enum class GestureDir {
    Invalid = -1,
    Left,
    Right,
    Up,
    Down,
    Forward,
    Back,
    YawRight,
    YawLeft,
    PitchUp,
    PitchDown,
    RollLeft,
    RollRight,
    SwipeLeft,  ///< no hand raises a swipe: it is a move and a yaw the same way
    SwipeRight,
    ReloadLeft,
    ReloadRight,
    ReloadUp,
    ReloadDown,
};

enum class HandPose {
    Undefined = -1,
    Open,
    ClosedFist,
    PointingFist,
    PointingThumbsUp,
    ThumbsUp,
    MiddleFinger,
    HangLoose,
    GunGrip,
    ItchyFingers,
    DynamiteGrip,
    BottleGrip,
    CardGrip,
    OKSign,
    SafeGrip,
    RifleMain,
    RifleSupport,
    ThumbsDown,
    Inactive,
    Trap,
};

/// The animator state of each pose. Thumbs down is thumbs up, turned over by the wrist.
inline constexpr std::array<std::string_view, 19> handPoseStateStr{
    "Open",      "ClosedFist",   "PointingFist", "PointingThumbsUp", "ThumbsUp", "MiddleFinger", "HangLoose",
    "GunGrip",   "ItchyFingers", "DynamiteGrip", "BottleGrip",       "CardGrip", "OKSign",       "SafeGrip",
    "RifleMain", "RifleSupport", "ThumbsUp",     "Inactive",         "Trap"};

/// Empty for what is no pose.
constexpr std::string_view StateOf(HandPose pose) {
    return size_t(pose) < handPoseStateStr.size() ? handPoseStateStr[size_t(pose)] : std::string_view();
}

/// One thing for each hand. It tests true when either is there.
template <class T>
struct BothHands {
    explicit operator bool() const { return left || right; }
    /// Any hand but the left is the right.
    T& operator[](HandID hand) { return hand == HandID::Left ? left : right; }
    const T& operator[](HandID hand) const { return hand == HandID::Left ? left : right; }

    T left{};
    T right{};
};

}  // namespace qh
