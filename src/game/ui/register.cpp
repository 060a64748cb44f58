#include "game/registration.h"
#include "game/ui/ui_next_map.h"

namespace qh {

void RegisterUITypes() {
    Types::Register<UINextMap>();
}

}  // namespace qh
