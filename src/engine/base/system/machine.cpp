/*
 * Asks uname for the node name, giving empty text on failure.
 */
#include "engine/base/system/machine.h"

#include <sys/utsname.h>

namespace qh {

std::string MachineName() {
    utsname system{};
    return uname(&system) == 0 ? system.nodename : "";
}

}  // namespace qh
