/*
 * Registers the current metrics object; a second Init logs an error, then replaces the first.
 */
#include "game/app/game_metrics.h"

#include "engine/base/text/log.h"

namespace qh {

void GameMetrics::Init() {
    if (theGameMetrics) Log::Error("[GameMetrics] - Previous instance defined; replacing ...");
    theGameMetrics = this;
    Log::Info("[GameMetrics] Analytics disabled");
}

}  // namespace qh
