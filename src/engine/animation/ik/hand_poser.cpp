/*
 * Copies local rotations to the bones below this object from bones below poseRoot. The pairs are
 * searched by name once for each new poseRoot and kept, so that a solve only walks a list.
 */
#include "engine/animation/ik/hand_poser.h"

namespace qh {
namespace {

std::string OtherSide(const std::string& name) {
    if (name.starts_with("Left")) return "Right" + name.substr(4);
    if (name.starts_with("Right")) return "Left" + name.substr(5);
    return {};
}

/// The same turn seen in a mirror across the bone's yz plane.
Quat Mirrored(Quat rotation) {
    return Quat(rotation.w, rotation.x, -rotation.y, -rotation.z);
}

}  // namespace

void HandPoser::Describe(Type<HandPoser>& type) {
    QH_FIELDS(type.Base<Solver>(), poseRoot);
}

void HandPoser::Pose() {
    if (!poseRoot) return;
    // Bones added or renamed below the same root are not matched until poseRoot changes.
    if (poseRoot != matchedRoot) {
        matchedRoot = poseRoot;
        matches.clear();
        MatchBelow(GetObject());
    }
    for (const auto& [bone, source, mirrored] : matches) {
        if (!bone || !source) continue;
        // Borrowed before the write, so that the loan holds the animated rotation for Restore and
        // for a partial weight.
        Borrow(bone);
        bone->SetLocalRotation(mirrored ? Mirrored(source->LocalRotation()) : source->LocalRotation());
    }
}

void HandPoser::MatchBelow(const Object& parent) {
    for (Object& bone : parent.Children()) {
        if (const Ref<Object> source = poseRoot->FindDescendant(bone.Name())) {
            matches.push_back({bone, source, false});
        } else if (const std::string other = OtherSide(bone.Name()); !other.empty()) {
            if (const Ref<Object> mirror = poseRoot->FindDescendant(other)) matches.push_back({bone, mirror, true});
        }
        MatchBelow(bone);
    }
}

}  // namespace qh
