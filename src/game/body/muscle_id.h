#pragma once

#include "engine/scene/component.h"

namespace qh {

class Muscle;
class RagdollController;

/// Names one muscle of a ragdoll.
class MuscleID : public Component {
public:
    static void Describe(Type<MuscleID>& type);

    /// Null when the index is outside the puppet's muscles.
    Ref<Muscle> muscle() const;

    Ref<RagdollController> puppet;
    int muscleIndex = 0;
};

}  // namespace qh
