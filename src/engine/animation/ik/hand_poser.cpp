#include "engine/animation/ik/hand_poser.h"

namespace qh {

void HandPoser::Describe(Type<HandPoser>& type) {
    type.Base<Solver>().Field("poseRoot", &HandPoser::poseRoot);
}

void HandPoser::Pose() {
    if (!poseRoot) return;
    if (poseRoot != matchedRoot) {
        matchedRoot = poseRoot;
        matches.clear();
        MatchBelow(GetObject());
    }
    for (const auto& [bone, source] : matches) {
        if (!bone || !source) continue;
        Borrow(bone);
        bone->SetLocalRotation(source->LocalRotation());
    }
}

void HandPoser::MatchBelow(const Object& parent) {
    for (Object& bone : parent.Children()) {
        if (const Ref<Object> source = poseRoot->FindDescendant(bone.Name())) matches.push_back({bone, source});
        MatchBelow(bone);
    }
}

}  // namespace qh
