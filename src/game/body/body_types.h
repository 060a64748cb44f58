#pragma once

#include <string_view>

namespace qh {

/// How the head target follows the centre-eye proxy. There is no 0.
enum class HeadIKTarget { HeadTarget3DOF = 1, HeadTarget6DOF = 2, HeadTargetAnimated = 3 };

/// The two-handed aiming modes. Travels as one byte.
enum class IKMode { Normal, RifleLeft, RifleRight, BowLeft, BowRight };

/// A body gesture: the animator state to play is the member's name.
enum class Gesture {
    TauntGoingDown,
    TauntYouStink,
    TauntChestPound,
    TauntDance,
    CelebrationNumberOne,
    CelebrationFistPump,
    CelebrationVictory,
    CelebrationTheZQV,
    SocialWave,
    SocialBow,
    SocialFacePalm,
    SocialLaugh,
};

/// The proxies that a driver moves, in the order in which a body keeps them.
enum class Anchor { CenterEye, LeftHand, RightHand };

}  // namespace qh
