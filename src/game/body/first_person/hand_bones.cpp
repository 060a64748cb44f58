/*
 * Lets content set which object is the hand bone.
 */
#include "game/body/first_person/hand_bones.h"

namespace qh {

void HandBones::Describe(Type<HandBones>& type) {
    QH_FIELDS(type, hand);
}

}  // namespace qh
