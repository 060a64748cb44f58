#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "engine/base/ref.h"

namespace qh {

class Object;

/// The bones of a human figure, parents before their children. A bone's object bears the bone's name.
///
/// At rest a humanoid stands in a T, facing +z with its left hand towards -x and its palms down, and every bone has
/// the identity rotation.
enum class HumanoidBone {
    Hips,
    Spine,
    Chest,
    Neck,
    Head,
    LeftEye,
    RightEye,
    Jaw,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    LeftToes,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
    RightToes,
    LeftShoulder,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    RightShoulder,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    LeftThumbProximal,
    LeftThumbIntermediate,
    LeftThumbDistal,
    LeftIndexProximal,
    LeftIndexIntermediate,
    LeftIndexDistal,
    LeftMiddleProximal,
    LeftMiddleIntermediate,
    LeftMiddleDistal,
    LeftRingProximal,
    LeftRingIntermediate,
    LeftRingDistal,
    LeftLittleProximal,
    LeftLittleIntermediate,
    LeftLittleDistal,
    RightThumbProximal,
    RightThumbIntermediate,
    RightThumbDistal,
    RightIndexProximal,
    RightIndexIntermediate,
    RightIndexDistal,
    RightMiddleProximal,
    RightMiddleIntermediate,
    RightMiddleDistal,
    RightRingProximal,
    RightRingIntermediate,
    RightRingDistal,
    RightLittleProximal,
    RightLittleIntermediate,
    RightLittleDistal,
};

inline constexpr std::size_t kHumanoidBoneCount = std::size_t(HumanoidBone::RightLittleDistal) + 1;

/// The bones of one model, found by name.
class Humanoid {
public:
    Humanoid() = default;
    explicit Humanoid(Object& model);

    /// Null when the model lacks that bone.
    Ref<Object> operator[](HumanoidBone bone) const { return bones[std::size_t(bone)]; }

    /// Which bone an object is, if any.
    std::optional<HumanoidBone> BoneOf(const Object& object) const;

    /// Whether hips, spine, head and all four limbs are there. Every other bone is optional.
    bool IsComplete() const;

private:
    std::array<Ref<Object>, kHumanoidBoneCount> bones;
};

}  // namespace qh
