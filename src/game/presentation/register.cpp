#include "game/registration.h"

namespace qh {

void RegisterPresentationTypes() {}

}  // namespace qh
