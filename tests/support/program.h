#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace qh {

/// Another program, started by a test. It is killed if it is still running when this goes.
class Program {
public:
    /// The first word is looked up on the PATH. With `typed`, what `Type` gives is its input, as from a terminal that
    /// it runs in; else it has the test's input.
    explicit Program(std::vector<std::string> command, bool typed = false);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    /// Reads stdout and stderr until they hold the text. False if they end first.
    bool ReadUntil(std::string_view text);
    /// The same, for what comes from `from` on, for `seconds` of the real clock at most.
    bool ReadUntil(std::string_view text, double seconds, size_t from = 0);
    /// A line of input; only with `typed`.
    void Type(std::string_view line);
    void Signal(int signal) const;
    /// Reads the rest, and gives the exit code, or 128 plus the signal that ended it.
    int Finish();

    std::string output;

private:
    bool ReadMore();
    /// False when the output ends, or when nothing comes within the time.
    bool ReadMore(std::chrono::steady_clock::time_point limit);

    pid_t id = 0;
    int pipe = -1;
    int input = -1;
};

/// An X server without a monitor, which is this process's display for as long as it lives.
class VirtualDisplay {
public:
    VirtualDisplay();
    ~VirtualDisplay();

private:
    Program server;
};

}  // namespace qh
