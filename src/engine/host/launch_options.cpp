/*
 * Keeps one set of launch options, made on first use.
 */
#include "engine/host/launch_options.h"

namespace qh {

LaunchOptions& LaunchOptions::Get() {
    static LaunchOptions options;
    return options;
}

}  // namespace qh
