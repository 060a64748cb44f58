#pragma once

#include <string>

#include "engine/scene/types/type.h"

namespace qh {

class Reader;

/// Where the model turns: about its root, or about a planted foot.
enum class EPivot { Root = 0, LeftFoot = 1, RightFoot = 2 };
enum class EDissolveDirection { In = 0, Out = 1 };
/// How a boss chooses the yaw of its pivot.
enum class EFacingType { Heading = 0, Current = 1, Target = 2 };
/// Constant: the program moves or turns it; Animation: the animation's root motion does.
enum class EMotionType { Constant = 0, Animation = 1 };
/// Navigation avoidance priority; `StateDependent` takes the current state's.
enum class EMovementPriority {
    StateDependent = -1,
    Immovable = 0,
    Highest = 1,
    High = 33,
    Medium = 66,
    Low = 98,
    Lowest = 99,
};
enum class EStateBoolean { Inherit = 0, Yes = 1, No = 2 };

/// The ids of the behaviour types. Undefined means "no change" wherever a reference is followed; None names no
/// behaviour, so following it leaves the boss without one.
enum class EBossBehaviorType {
    None = -1,
    Undefined = 0,
    HordeBonus = 1,
    HordeMineCart = 2,
    HordeMineBarrel = 3,
    WraithBehavior = 1000,
    NightmareWitchBehavior = 2000,
    BartenderBehavior = 2001,
    PestilenceHorsemanBehavior = 2002,
    FamineHorsemanBehavior = 2003,
    DeathHorsemanBehavior = 2004,
    WarHorsemanBehavior = 2005,
    ArmoredBossBehavior = 2006,
    DandyBossBehavior = 2007,
    JudgeBossBehavior = 2008,
    ArmoredBossTargetBehavior = 2009,
    DandyBossCloneBehavior = 2010,
    SkeletonBruteBehavior = 2011,
};

/// An authored reference to a behaviour type, written as its name or its number.
struct BossBehaviorRef {
    BossBehaviorRef() = default;
    BossBehaviorRef(EBossBehaviorType type) : m_BehaviorType(type) {}  // NOLINT: converts as the type does
    static BossBehaviorRef Read(const Reader& reader);

    operator EBossBehaviorType() const { return m_BehaviorType; }  // NOLINT
    bool operator==(const BossBehaviorRef&) const = default;
    bool operator==(EBossBehaviorType type) const { return m_BehaviorType == type; }

    EBossBehaviorType m_BehaviorType = EBossBehaviorType::Undefined;
};

/// One authored animator state to play.
struct AnimData {
    static void Describe(Type<AnimData>& type);

    std::string Animation;  ///< animator state name
    float Ease = 0.1f;      ///< cross-fade; also how long a state waits for its primary animation before retrying
    float NormalizedTime = 0.0f;
    int Layer = 0;
    float LayerWeight = 1.0f;
    bool Restart = false;  ///< play even when it already plays or is being faded to
};

/// The animator parameters that every boss sets, as ids; -1 until the first boss is created.
struct AnimParams {
    static inline int Speed = -1;
    static inline int TurnSpeed = -1;
    static inline int TurnSpeedMag = -1;
    static inline int BehaviorType = -1;
    static inline int OnGround = -1;
    static inline int AimPitch = -1;
    static inline int AimYaw = -1;
};

/// What scales a boss's gravity.
struct MotionModifiers {
    static void Describe(Type<MotionModifiers>& type);
    static const MotionModifiers Default;

    float GravityScalar = 1.0f;
};

}  // namespace qh
