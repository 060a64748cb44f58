// What a hostile or careless user costs the others: connects flooding from one address, the most bots that a level
// is asked for, and a stop by signal. Each runs the real server or the real program in processes of their own.

#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <stdexcept>
#include <thread>

#include "engine/base/system/files.h"
#include "engine/base/text/log.h"
#include "engine/base/text/text.h"
#include "engine/host/engine.h"
#include "engine/host/launch_options.h"
#include "engine/net/backend.h"
#include "engine/net/network.h"
#include "engine/scene/frame.h"
#include "engine/scene/loading/scenes.h"
#include "game/app/startup.h"
#include "game/avatar/avatar_player.h"
#include "game/game.h"
#include "support/apart.h"
#include "support/figures.h"
#include "support/level.h"
#include "support/server_process.h"

namespace qh {
namespace {

using Clock = std::chrono::steady_clock;

double SecsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

/// One UDP socket on another loopback address than the players' with a slot for every connection that a server can
/// hold.
class OtherAddress {
public:
    explicit OtherAddress(const std::string& from = "127.0.0.2") {
        ENetAddress local{.port = 0};
        enet_address_set_host_ip(&local, from.c_str());
        host = enet_host_create(&local, protocol::Transport::kMostPeers, 2, 0, 0);
        if (!host) throw std::runtime_error("no socket on " + from);
    }
    ~OtherAddress() { enet_host_destroy(host); }
    OtherAddress(const OtherAddress&) = delete;
    OtherAddress& operator=(const OtherAddress&) = delete;

    /// Sends `count` connects at once, each from a fresh slot, and forgets the earlier ones, never answering.
    void Flood(uint16_t port, int count) {
        const ENetAddress server = Server(port);
        for (int sent = 0; sent < count;) {
            for (size_t id = 0; id < host->peerCount; ++id) enet_peer_reset(&host->peers[id]);
            for (size_t id = 0; id < host->peerCount && sent < count; ++id, ++sent) {
                enet_host_connect(host, &server, 2, 0);
            }
            enet_host_flush(host);
        }
    }

    /// Dials `count` connections as a client would, and gives how many the server has taken within `secs`.
    int Dial(uint16_t port, int count, double secs) {
        const ENetAddress server = Server(port);
        for (int i = 0; i < count; ++i) enet_host_connect(host, &server, 2, 0);
        int taken = 0;
        ENetEvent event;
        for (const Clock::time_point start = Clock::now(); SecsSince(start) < secs;) {
            while (enet_host_service(host, &event, 10) > 0) taken += event.type == ENET_EVENT_TYPE_CONNECT;
        }
        return taken;
    }

private:
    static ENetAddress Server(uint16_t port) {
        ENetAddress server{.port = port};
        enet_address_set_host_ip(&server, "127.0.0.1");
        return server;
    }

    ENetHost* host = nullptr;
};

/// A flood of connects a second from 127.0.0.2, or shared among `addresses` from 127.0.1.1 on, in a process of its
/// own, sent each frame's worth at once; it goes on until this ends.
class FloodProcess {
public:
    FloodProcess(uint16_t port, int perSec, int addresses = 1) {
        if (perSec <= 0) return;
        std::fflush(nullptr);
        process = fork();
        if (process != 0) return;
        std::vector<std::unique_ptr<OtherAddress>> floods;
        if (addresses <= 1) floods.push_back(std::make_unique<OtherAddress>());
        for (int from = 1; addresses > 1 && from <= addresses; ++from) {
            floods.push_back(std::make_unique<OtherAddress>(fmt::format("127.0.1.{}", from)));
        }
        for (double owed = 0;;) {
            owed += perSec / 72.0 / double(floods.size());
            for (const auto& flood : floods) flood->Flood(port, int(owed));
            owed -= int(owed);
            std::this_thread::sleep_for(std::chrono::microseconds(1'000'000 / 72));
        }
    }
    ~FloodProcess() {
        if (process > 0) kill(process, SIGKILL), waitpid(process, nullptr, 0);
    }
    FloodProcess(const FloodProcess&) = delete;
    FloodProcess& operator=(const FloodProcess&) = delete;

private:
    pid_t process = -1;
};

/// How many connections one address gets from the real `quillhaven-server` before it refuses the rest: 1,000 dialled
/// at once, as from a client that never lets go, and those answered within 3 s counted.
void ConnectsTakenFromOneAddress(benchmark::State& state) {
    ServerProcess server(protocol::Transport::kMostPerAddress);
    RunApart(state, [&] {
        OtherAddress address;
        const int taken = address.Dial(server.address.port, 1000, 3.0);
        return Figures{{"dialled", 1000.0}, {"taken", double(taken)}};
    });
    server.Stop();
}
BENCHMARK(ConnectsTakenFromOneAddress)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

/// Seconds from the start-up scene to the first frame in which the hub holds the player, in its room, as `./play
/// --headless --server HOST:PORT --scene townhub` plays on real time, in a process of its own with a data folder of its
/// own; none if that takes over a minute.
std::optional<double> PlaceInTheHub(const protocol::Address& server) {
    const DataFolder folder;
    int ends[2];
    if (folder.path.empty() || pipe(ends) != 0) return {};
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        Files::SetDataDir(folder.path);
        InstallEngine();
        InstallGame();
        Log::SetLevel(Log::Level::Off);
        Backend::Configure({.server = server.ToString(), .realTime = true});
        LaunchOptions::Get().scene = "townhub";
        const Clock::time_point start = Clock::now();
        Scenes::LoadNow("startup");
        double secs = -1;
        for (Clock::time_point last = start; secs < 0 && SecsSince(start) < 60.0;) {
            std::this_thread::sleep_for(std::chrono::microseconds(1'000'000 / 72));
            const Clock::time_point now = Clock::now();
            Frame::Step(std::chrono::duration<float>(now - last).count());
            last = now;
            if (EqualsIgnoreCase(Scenes::ActiveName(), "townhub") && !Startup::IsLoading() && Network::InRoom() &&
                AvatarPlayer::LocalPlayerHasSpawned()) {
                secs = SecsSince(start);
            }
        }
        _exit(write(ends[1], &secs, sizeof secs) == sizeof secs ? 0 : 1);
    }
    close(ends[1]);
    double secs = -1;
    const bool told = read(ends[0], &secs, sizeof secs) == sizeof secs;
    close(ends[0]);
    waitpid(child, nullptr, 0);
    if (!told || secs < 0) return {};
    return secs;
}

/// How long a player from 127.0.0.1 waits to be placed in the hub (`PlaceInTheHub`) while another address floods the
/// real server with the first argument's connects a second (none for the wait without a flood), or as many addresses as
/// the second argument says, which fill the half-open places of all. Five players start one after another, the first
/// 2 s into the flood.
void HubWaitDuringAFlood(benchmark::State& state) {
    ServerProcess server(protocol::Transport::kMostPerAddress);
    const FloodProcess flood(server.address.port, int(state.range(0)), int(state.range(1)));
    std::vector<double> waits;
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        for (int player = 0; player < 5; ++player) {
            const std::optional<double> wait = PlaceInTheHub(server.address);
            if (!wait) return state.SkipWithError("a player was not placed in the hub within a minute");
            waits.push_back(*wait);
        }
    }
    state.counters["median_s"] = Percentile(waits, 0.5);
    state.counters["max_s"] = Percentile(waits, 1.0);
    state.counters["flood_per_s"] = double(state.range(0));
    state.counters["addresses"] = double(state.range(1));
}
BENCHMARK(HubWaitDuringAFlood)
    ->Args({0, 1})
    ->Args({500, 1})
    ->Args({5000, 1})
    ->Args({5000, 16})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

/// The real program, beside this one, in a data folder of its own.
std::filesystem::path Program() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "quillhaven";
}

pid_t StartProgram(const std::filesystem::path& folder, const std::vector<std::string>& options) {
    std::vector<std::string> words{Program(), "--headless", "--data-dir", folder};
    words.insert(words.end(), options.begin(), options.end());
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child != 0) return child;
    std::vector<char*> arguments;
    for (std::string& word : words) arguments.push_back(word.data());
    arguments.push_back(nullptr);
    if (FILE* quiet = std::fopen("/dev/null", "w")) dup2(fileno(quiet), STDOUT_FILENO), dup2(fileno(quiet), 2);
    execv(arguments[0], arguments.data());
    _exit(127);
}

constexpr std::string_view kMostPlayers = "fast_path true\nnum_players 32\n";

/// The longest frame of the mining camp with the most players that a level is asked for, the player and 31 bots:
/// `quillhaven --headless --scene alpine_dm --seconds 12 --report FILE`, whose `frame_ms.max` is taken; it counts
/// the start-up scene's frame in which the level is built, and the one in which the round starts and the bots come.
/// Three runs one after another.
void LongestFrameWithTheMostPlayers(benchmark::State& state) {
    std::vector<double> longest;
    for (auto _ : state) {
        for (int run = 0; run < 3; ++run) {
            const DataFolder folder;
            Files::Write(folder.path / "GameConfig.txt", kMostPlayers);
            const std::filesystem::path report = folder.path / "report.json";
            int status = 0;
            waitpid(StartProgram(folder.path, {"--scene", "alpine_dm", "--seconds", "12", "--report", report}), &status,
                    0);
            std::ifstream file(report);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !file) {
                return state.SkipWithError("the program failed");
            }
            longest.push_back(nlohmann::json::parse(file)["frame_ms"]["max"].get<double>());
        }
    }
    state.counters["least_ms"] = Percentile(longest, 0.0);
    state.counters["most_ms"] = Percentile(longest, 1.0);
}
BENCHMARK(LongestFrameWithTheMostPlayers)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

/// From SIGTERM to the end of the program, headless in the mining camp with 32 players, the signal sent at a random
/// moment of play between 4 and 10 s after the start, the round's start with its bots among them; 20 signals. An end
/// in good order has the code 0 and the report written; `orderly` counts them.
void SigtermToExit(benchmark::State& state) {
    std::mt19937 chance(1);
    std::vector<double> secs;
    int orderly = 0;
    for (auto _ : state) {
        for (int run = 0; run < 20; ++run) {
            const DataFolder folder;
            Files::Write(folder.path / "GameConfig.txt", kMostPlayers);
            const std::filesystem::path report = folder.path / "report.json";
            const pid_t child =
                StartProgram(folder.path, {"--scene", "alpine_dm", "--seconds", "600", "--report", report});
            std::this_thread::sleep_for(
                std::chrono::duration<double>(std::uniform_real_distribution<double>(4.0, 10.0)(chance)));
            const Clock::time_point signalled = Clock::now();
            kill(child, SIGTERM);
            int status = 0;
            waitpid(child, &status, 0);
            secs.push_back(SecsSince(signalled));
            orderly += WIFEXITED(status) && WEXITSTATUS(status) == 0 && std::filesystem::exists(report);
        }
    }
    state.counters["orderly"] = orderly;
    state.counters["signals"] = double(secs.size());
    state.counters["median_s"] = Percentile(secs, 0.5);
    state.counters["max_s"] = Percentile(secs, 1.0);
}
BENCHMARK(SigtermToExit)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace qh
