/*
 * Tells the type system the two fields of an animation reference.
 */
#include "game/body/props/animation_ref.h"

namespace qh {

void AnimationRef::Describe(Type<AnimationRef>& type) {
    QH_FIELDS(type, ID, Layer);
}

}  // namespace qh
