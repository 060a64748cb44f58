#pragma once

#include "engine/animation/ik/solver.h"

namespace qh {

/// Gives the fingers below this hand the rotations of another hand's, matching bones by name. A left hand takes those
/// of a right one mirrored, and the other way round, when the other hand has none of its own side.
class HandPoser : public Solver {
public:
    static void Describe(Type<HandPoser>& type);

    Ref<Object> poseRoot;

private:
    struct Match {
        Ref<Object> bone;
        Ref<Object> source;
        bool mirrored = false;
    };

    void Pose() override;
    void MatchBelow(const Object& parent);

    Ref<Object> matchedRoot;
    std::vector<Match> matches;
};

}  // namespace qh
