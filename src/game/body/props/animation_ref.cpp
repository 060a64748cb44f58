#include "game/body/props/animation_ref.h"

namespace qh {

void AnimationRef::Describe(Type<AnimationRef>& type) {
    type.Field("ID", &AnimationRef::ID).Field("Layer", &AnimationRef::Layer);
}

}  // namespace qh
