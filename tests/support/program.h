#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace qh {

/// Another program, started by a test. It is killed if it is still running when this goes.
class Program {
public:
    /// The first word is looked up on the PATH.
    explicit Program(std::vector<std::string> command);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    /// Reads stdout and stderr until they hold the text. False if they end first.
    bool ReadUntil(std::string_view text);
    void Signal(int signal) const;
    /// Reads the rest, and gives the exit code, or 128 plus the signal that ended it.
    int Finish();

    std::string output;

private:
    bool ReadMore();

    pid_t id = 0;
    int pipe = -1;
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
