#include "game/body/first_person/hand_bones.h"

namespace qh {

void HandBones::Describe(Type<HandBones>& type) {
    type.Field("hand", &HandBones::hand);
}

}  // namespace qh
