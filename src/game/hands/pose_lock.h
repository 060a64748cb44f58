#pragma once

#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "game/body/ik_lock_mode.h"
#include "game/core/types/game_types.h"

namespace qh {

/// How a hand model is held to a fixed handle. Locked in two of the handle's axes, it stays free in the third.
enum class PoseLock { Unlocked, LockedInXZ, LockedInYZ, LockedInXY, Locked };

struct PoseLocks {
    static void Describe(Type<PoseLocks>& type);

    bool isUnlocked() const { return linear == PoseLock::Unlocked && angular == PoseLock::Unlocked; }
    /// The free axis in the handle's space: zero when locked, and all ones when unlocked.
    Vec3 linearAxis() const;
    Vec3 angularAxis() const;

    PoseLock linear = PoseLock::Unlocked;
    PoseLock angular = PoseLock::Unlocked;
    bool updateLinear = false;  ///< every frame, not only at the grab
    bool updateAngular = false;
    IKLockMode lockMode = IKLockMode::Normal;
    bool remoteDisabled = false;  ///< other clients do not lock the holder's body
};

enum class HandOffsetType { Position, Rotation };
enum class HandOffsetSpace { Handle, Hand, World };

/// A nudge to a locked hand model.
struct HandOffset {
    static void Describe(Type<HandOffset>& type);

    std::string name;  ///< for the author
    HandOffsetType offset = HandOffsetType::Position;
    HandOffsetSpace space = HandOffsetSpace::Handle;
    HandID handID = HandID::Undefined;  ///< both hands, unless one is named
    Vec3 value = kZero;                 ///< metres or degrees
};

/// Holds one hand's model to one handle.
struct HandModelLock {
    /// The sum of a hand's offsets of one type, in each space.
    struct Offsets {
        static Offsets Sum(std::span<const HandOffset> offsets, HandOffsetType type, HandID hand);

        Vec3 handle = kZero;
        Vec3 hand = kZero;
        Vec3 world = kZero;
    };

    /// Poses the model once.
    void Apply() const;
    void ApplyAngularPoseLock() const;
    void ApplyLinearPoseLock() const;

    Ref<Object> model;
    Ref<Object> grip;    ///< the model's point that goes on the handle
    Ref<Object> hand;    ///< the tracked one
    Ref<Object> anchor;  ///< what the model hung from before
    Ref<Object> handle;
    PoseLocks locks;
    Offsets position;
    Offsets rotation;

private:
    Quat Offset(Quat rotated) const;
    void MoveGripBy(Vec3 distance) const;
};

}  // namespace qh
