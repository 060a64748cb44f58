#include "game/registration.h"

namespace qh {

void RegisterAppTypes() {}

}  // namespace qh
