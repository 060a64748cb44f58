#include "game/body/prop.h"

namespace qh {

void Prop::Describe(Type<Prop>&) {}

}  // namespace qh
