#include "support/program.h"

#include "engine/base/text/text.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include <csignal>
#include <utility>

namespace qh {

Program::Program(std::vector<std::string> command, bool typed) {
    // A terminal of its own, whose lines the program reads as a person's. The shell that runs the command gives its
    // place to the program: a shell that stayed would take the terminal's Ctrl+C too, and some shells die of it, so
    // that the program's own exit would never be seen.
    if (typed) {
        std::string line = "exec";
        for (const std::string& word : command) line += " '" + ReplaceAll(word, "'", "'\\''") + "'";
        command = {"script", "--quiet", "--flush", "--return", "--command", line, "/dev/null"};
    }
    std::vector<char*> words;
    for (std::string& word : command) words.push_back(word.data());
    words.push_back(nullptr);

    int ends[2];
    int typing[2] = {-1, -1};
    if (pipe2(ends, O_CLOEXEC) != 0 || (typed && pipe2(typing, O_CLOEXEC) != 0) || (id = fork()) < 0) {
        throw std::runtime_error("cannot start " + command[0]);
    }
    if (id == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test that crashes leaves nothing behind
        if (typed) dup2(typing[0], STDIN_FILENO);
        dup2(ends[1], STDOUT_FILENO);
        dup2(ends[1], STDERR_FILENO);
        execvp(words[0], words.data());
        _exit(127);
    }
    close(ends[1]);
    pipe = ends[0];
    if (typed) close(typing[0]);
    input = typing[1];
}

Program::~Program() {
    Signal(SIGKILL);
    if (id != 0) waitpid(id, nullptr, 0);
    close(pipe);
    if (input >= 0) close(input);
}

void Program::Type(std::string_view line) {
    const std::string text = std::string(line) + "\n";
    if (input < 0 || write(input, text.data(), text.size()) != ssize_t(text.size())) {
        throw std::runtime_error("the program takes no input");
    }
}

bool Program::ReadMore() {
    char buffer[4096];
    const ssize_t count = read(pipe, buffer, sizeof buffer);
    if (count > 0) output.append(buffer, size_t(count));
    return count > 0;
}

bool Program::ReadMore(std::chrono::steady_clock::time_point limit) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(limit - std::chrono::steady_clock::now());
    pollfd ready{pipe, POLLIN, 0};
    return left.count() > 0 && poll(&ready, 1, int(left.count())) > 0 && ReadMore();
}

bool Program::ReadUntil(std::string_view text, double seconds, size_t from) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (output.find(text, std::min(from, output.size())) == std::string::npos) {
        if (!ReadMore(std::chrono::time_point_cast<std::chrono::steady_clock::duration>(limit))) return false;
    }
    return true;
}

bool Program::ReadUntil(std::string_view text) {
    while (output.find(text) == std::string::npos) {
        if (!ReadMore()) return false;
    }
    return true;
}

void Program::Signal(int signal) const {
    if (id != 0) kill(id, signal);
}

int Program::Finish() {
    while (ReadMore()) continue;
    int status = 0;
    waitpid(std::exchange(id, 0), &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The server prints the number of a free display once it is ready; its other output would be in the way.
VirtualDisplay::VirtualDisplay()
    : server({"sh", "-c", "exec Xvfb -displayfd 1 -screen 0 1280x720x24 -nolisten tcp -noreset 2>/dev/null"}) {
    if (!server.ReadUntil("\n")) throw std::runtime_error("Xvfb did not start");
    setenv("DISPLAY", fmt::format(":{}", std::stoi(server.output)).c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
}

VirtualDisplay::~VirtualDisplay() {
    server.Signal(SIGTERM);  // lets it remove its socket
    server.Finish();
}

}  // namespace qh
