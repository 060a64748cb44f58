/*
 * Turns the gathered frame times and the engine's own counters into one indented JSON file.
 */
#include "engine/host/run_report.h"

#include <nlohmann/json.hpp>

#include "engine/audio/play_counts.h"
#include "engine/base/system/files.h"
#include "engine/net/backend.h"
#include "engine/net/network.h"
#include "engine/scene/loading/scenes.h"

namespace qh {

float RunReport::Percentile(float fraction) {
    if (frameMilliseconds.empty()) return 0.0f;
    // The nearest rank, counted from 1: of 10 frames, 0.5 gives the 5th shortest and 0.99 the
    // 10th. The fraction must be above 0.
    const auto nth = frameMilliseconds.begin() + CeilToInt(fraction * float(frameMilliseconds.size())) - 1;
    // This reorders the frame times, which does not matter to later calls.
    std::ranges::nth_element(frameMilliseconds, nth);
    return *nth;
}

bool RunReport::Save(const std::filesystem::path& path, double seconds) {
    const nlohmann::ordered_json report = {
        {"scene", Scenes::ActiveName()},
        {"seconds", seconds},
        {"frames", frameMilliseconds.size()},
        {"faults", FaultCount()},
        {"frame_ms", {{"median", Percentile(0.5f)}, {"p99", Percentile(0.99f)}, {"max", Percentile(1.0f)}}},
        {"remote_calls", Network::CallCounts()},
        {"sounds", Sounds::PlayCounts()},
        {"sent_bytes", Backend::SentBytes()},
    };
    return Files::Write(path, report.dump(4) + "\n");
}

}  // namespace qh
