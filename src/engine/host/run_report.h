#pragma once

#include <filesystem>
#include <vector>

namespace qh {

/// The figures of one run, for scripts and tests.
class RunReport {
public:
    void AddFrame(float milliseconds) { frameMilliseconds.push_back(milliseconds); }

    /// Writes them as JSON. False, with a line in the log, if it cannot.
    bool Save(const std::filesystem::path& path, double seconds);

private:
    float Percentile(float fraction);

    std::vector<float> frameMilliseconds;
};

}  // namespace qh
