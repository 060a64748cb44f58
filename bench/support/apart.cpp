/*
 * Runs a benchmark's work in a forked child and carries its figures back through a pipe as text,
 * one "name value" line each, or a line starting "! " for a failure. Apart() forks and reads;
 * RunApart() turns the text into counters and judges the exit status.
 */
#include "apart.h"

#include <sys/wait.h>
#include <unistd.h>
#include <locale>
#include <optional>
#include <sstream>

namespace qh {

namespace {

/// Runs the work in a child process and gives what it wrote, or nothing when it could not be started.
std::optional<std::string> Apart(const std::function<Figures()>& work, int& status) {
    int ends[2];
    if (pipe(ends) != 0) return {};
    // Empties the stdio buffers first, or the child would inherit pending output and print it
    // again.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return {};
    if (child == 0) {
        close(ends[0]);
        std::ostringstream out;
        out.imbue(std::locale::classic());
        // Seventeen significant digits bring a double back unchanged.
        out.precision(17);
        int code = 0;
        try {
            for (const auto& [name, value] : work()) out << name << ' ' << value << '\n';
        } catch (const std::exception& error) {
            out << "! " << error.what() << '\n';
            code = 1;
        }
        const std::string text = out.str();
        for (size_t written = 0; written < text.size();) {
            const ssize_t count = write(ends[1], text.data() + written, text.size() - written);
            if (count <= 0) break;
            written += size_t(count);
        }
        std::fflush(nullptr);
        _exit(code);  // the world is left as it stands: nothing of it is the parent's to tidy
    }
    // While the parent held this end open, its reads would never meet the end of the data.
    close(ends[1]);
    std::string text;
    char buffer[4096];
    // Reads to the end before waiting: a child blocked on a full pipe could not exit.
    for (ssize_t count; (count = read(ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(count));
    close(ends[0]);
    waitpid(child, &status, 0);
    return text;
}

}  // namespace

void RunApart(benchmark::State& state, const std::function<Figures()>& work) {
    std::optional<std::string> text;
    int status = 0;
    for (auto _ : state) text = Apart(work, status);
    if (!text) return state.SkipWithError("cannot start a process");
    std::istringstream in(*text);
    in.imbue(std::locale::classic());
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("! ")) return state.SkipWithError(line.substr(2).c_str());
        std::istringstream fields(line);
        fields.imbue(std::locale::classic());
        std::string name;
        double value = 0.0;
        if (fields >> name >> value) state.counters[name] = value;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the process did not finish");
}

}  // namespace qh
