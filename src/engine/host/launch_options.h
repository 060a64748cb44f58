#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace qh {

/// How this run was started. A text or path that was not given is empty.
struct LaunchOptions {
    /// This process's own; a test may write to them.
    static LaunchOptions& Get();

    /// Frames follow each other at full speed, each 1/72 s later than the last.
    bool RunsOnSimulatedTime() const { return headless && server.empty(); }

    std::string server;  ///< "HOST:PORT"; without one, a server runs inside the process
    std::string scene;   ///< where to go after start-up in place of the hub; it exists
    std::string link;    ///< the launch link
    bool headless = false;
    std::optional<double> seconds;
    std::optional<int64_t> seed;
    std::filesystem::path screenshot;
    std::filesystem::path report;
};

}  // namespace qh
