/*
 * Maps each humanoid bone to a model's object by name, once, on construction, and answers lookups
 * from that array.
 */
#include "engine/animation/humanoid.h"

#include <algorithm>

#include "engine/scene/object.h"

namespace qh {

Humanoid::Humanoid(Object& model) {
    // The enum value is the array index, and BoneOf relies on that to get back from a position to
    // a bone.
    for (const EnumMember& bone : EnumMembers<HumanoidBone>()) bones[bone.value] = model.FindDescendant(bone.name);
}

std::optional<HumanoidBone> Humanoid::BoneOf(const Object& object) const {
    // Bones that the model lacks are null and cannot equal an object's address.
    const auto found = std::ranges::find(bones, &object, &Ref<Object>::Get);
    if (found == bones.end()) return std::nullopt;
    return HumanoidBone(found - bones.begin());
}

bool Humanoid::IsComplete() const {
    using enum HumanoidBone;
    constexpr std::array kRequired{Hips,         Spine,         Head,          LeftUpperLeg,  LeftLowerLeg,
                                   LeftFoot,     RightUpperLeg, RightLowerLeg, RightFoot,     LeftUpperArm,
                                   LeftLowerArm, LeftHand,      RightUpperArm, RightLowerArm, RightHand};
    return std::ranges::all_of(kRequired, [&](HumanoidBone bone) { return bool((*this)[bone]); });
}

}  // namespace qh
