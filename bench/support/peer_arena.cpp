/*
 * Starts an arena server as a child process, installing it through apt when it is missing, and
 * measures it from outside through /proc. PeerArena's constructor goes through the install, a
 * temporary home folder and the fork in turn, and leaves the reason in `problem` when one of them
 * fails. PeerStretch notes both clocks at its start and later divides the wall time by the
 * processor time spent since.
 */
#include "peer_arena.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace qh {
namespace {

constexpr const char* kProgram = "/usr/games/openarena-server";
constexpr const char* kBots[] = {"sarge", "grism", "kyonshi", "major", "merman", "sorlag", "tony", "gargoyle"};

double WallSecs() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool Installed() {
    return access(kProgram, X_OK) == 0;
}

/// Through apt, as root or through sudo; quietly, since a machine without the network simply has no yardstick.
void Install() {
    // With -n, sudo fails at once where it would otherwise wait for a password.
    const std::string asRoot = geteuid() == 0 ? "" : "sudo -n ";
    const std::string command = "DEBIAN_FRONTEND=noninteractive " + asRoot +
                                "apt-get install -y --no-install-recommends openarena-server >/dev/null 2>&1";
    // Stale package lists can make the first try fail, so they are fetched before the second;
    // Installed() decides in the end, not an exit code.
    if (std::system(command.c_str()) != 0) std::system((asRoot + "apt-get update >/dev/null 2>&1").c_str());
    if (!Installed()) std::system(command.c_str());
}

}  // namespace

PeerArena::PeerArena() {
    if (!Installed()) Install();
    if (!Installed()) {
        problem = "the arena server is not installed and apt could not install it";
        return;
    }
    std::string made = std::filesystem::temp_directory_path() / "quillhaven-peer-XXXXXX";
    if (!mkdtemp(made.data())) {
        problem = "no folder for the arena server";
        return;
    }
    home = made;

    // For this machine alone, with no limit to end its match.
    const std::pair<const char*, const char*> settings[] = {{"dedicated", "1"}, {"net_port", "27999"},
                                                            {"sv_fps", "90"},   {"fraglimit", "0"},
                                                            {"timelimit", "0"}, {"bot_enable", "1"}};
    std::vector<std::string> words = {kProgram};
    for (const auto& [name, value] : settings) words.insert(words.end(), {"+set", name, value});
    words.insert(words.end(), {"+map", "oa_dm1"});
    for (const char* bot : kBots) words.insert(words.end(), {"+addbot", bot, "3"});
    process = fork();
    // The parent gets the child's id, or a negative number on failure; only the child goes on
    // below.
    if (process != 0) {
        if (process < 0) problem = "could not start the arena server";
        return;
    }
    setenv("HOME", home.c_str(), 1);
    if (chdir(home.c_str()) != 0) _exit(127);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    std::vector<char*> arguments;
    for (std::string& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);
    execv(kProgram, arguments.data());
    // Reached only when execv fails. _exit runs no destructors, so the child never goes back into
    // the benchmark's code.
    _exit(127);
}

PeerArena::~PeerArena() {
    if (process > 0) {
        kill(process, SIGTERM);
        // Waits for the server to be gone before its home folder is removed.
        waitpid(process, nullptr, 0);
    }
    if (!home.empty()) std::filesystem::remove_all(home);
}

double PeerArena::CpuSecs() const {
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The program's name, in brackets, may hold spaces; the fields after it are the 14th and 15th.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    // The text starts at the 3rd field, so `i` does too; the 14th and 15th are user and system
    // time. At 100 ticks a second, 150 and 50 give 2.0 seconds.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i >= 14) ticks += std::stol(field);
    }
    return double(ticks) / double(sysconf(_SC_CLK_TCK));
}

double PeerArena::PeakResidentMegabytes() const {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024.0;
    }
    return 0.0;
}

PeerStretch::PeerStretch(const PeerArena& peer) : peer(peer), wallStart(WallSecs()), cpuStart(peer.CpuSecs()) {}

double PeerStretch::SimSecsPerCpuSec() const {
    const double cpu = peer.CpuSecs() - cpuStart;
    // 10 seconds on the wall for 2.5 of processor time give 4. Processor time moves in whole
    // ticks, so a very short stretch may show none and gives 0.
    return cpu > 0.0 ? (WallSecs() - wallStart) / cpu : 0.0;
}

}  // namespace qh
