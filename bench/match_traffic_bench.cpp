#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "engine/base/system/files.h"
#include "engine/base/text/text.h"
#include "engine/console/console.h"
#include "engine/host/engine.h"
#include "engine/host/launch_options.h"
#include "engine/net/backend.h"
#include "engine/net/network.h"
#include "engine/scene/frame.h"
#include "engine/scene/loading/scenes.h"
#include "engine/xr/simulated_devices.h"
#include "game/app/startup.h"
#include "game/avatar/avatar_player.h"
#include "game/game.h"
#include "game/match/game_mode.h"
#include "game/match/modes/horde_survival_base.h"
#include "support/apart.h"
#include "support/figures.h"
#include "support/level.h"
#include "support/server_process.h"
#include "support/sway.h"

namespace qh {
namespace {

using Clock = std::chrono::steady_clock;

constexpr float kMeasuredSecs = 30.0f;

/// A client of the real server, as `./play --headless --server HOST:PORT --scene LEVEL` starts it, with the fast path
/// on and its frames on real time.
class Client {
public:
    Client(const protocol::Address& server, std::string_view level, const DataFolder& folder) {
        if (folder.path.empty()) throw std::runtime_error("no data folder");
        Files::SetDataDir(folder.path);
        Files::Write(Files::DataDir() / "GameConfig.txt", "fast_path true");
        InstallEngine();
        InstallGame();
        Backend::Configure({.server = server.ToString(), .realTime = true});
        LaunchOptions::Get().scene = level;
        Scenes::LoadNow("startup");
    }

    /// One frame, when it is due.
    void Step() {
        std::this_thread::sleep_until(due);
        const Clock::time_point now = Clock::now();
        Frame::Step(std::chrono::duration<float>(now - last).count());
        last = now;
        due = std::max(due + std::chrono::microseconds(1'000'000 / 72), now);
    }

    /// Steps until `done`; false if it has not come true within the seconds given.
    bool StepUntil(const std::function<bool()>& done, float limitSecs) {
        const auto end =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<float>(limitSecs));
        for (; !done(); Step()) {
            if (Clock::now() > end) return false;
        }
        return true;
    }

    static bool Arrived(std::string_view level) {
        return EqualsIgnoreCase(Scenes::ActiveName(), level) && !Startup::IsLoading() && Network::InRoom() &&
               AvatarPlayer::LocalPlayerHasSpawned();
    }

private:
    Clock::time_point last = Clock::now();
    Clock::time_point due = last;
};

/// Players of the wave modes are kept alive, since the wave ends for good once the team's lives are gone.
void KeepAlive() {
    const Ref<AvatarPlayer> player = AvatarPlayer::GetLocalAvatar();
    if (player && !player->IsDead() && !player->IsAvatarInvulnerable()) player->SetInvulnerable(true);
}

/// The master: it arrives first, says so through `arrived`, and fills the match with bots or fights the dead and the
/// boss through the game's own auto player. It plays until it is ended.
[[noreturn]] void PlayMaster(const protocol::Address& server, std::string_view level, const DataFolder& folder,
                             int arrived, bool waves) {
    Client client(server, level, folder);
    if (client.StepUntil([&] { return Client::Arrived(level); }, 60.0f)) {
        const char word = 1;
        if (write(arrived, &word, 1) != 1) _exit(1);
    }
    close(arrived);
    if (waves) Console::Run("enable_auto_player true");
    for (;; client.Step()) {
        if (waves) KeepAlive();
    }
}

/// The second player, who is not master: it waits for the master's word, joins, sways and looks about, and through the
/// game's own auto player fires at the dead and the boss in reach. Measured, once the round is on (and in a wave level
/// once the boss fights), is what its connections send through the real streams and batches, in kilobytes (1024
/// bytes) a second: the messages, and all that goes on the wire for them.
Figures PlaySecond(const protocol::Address& server, std::string_view level, int arrived, bool waves) {
    char word = 0;
    if (read(arrived, &word, 1) != 1) throw std::runtime_error("the master did not arrive");
    close(arrived);
    const DataFolder folder;
    Client client(server, level, folder);
    if (!client.StepUntil([&] { return Client::Arrived(level); }, 60.0f)) throw std::runtime_error("no arrival");
    if (!client.StepUntil(GameMode::MatchInProgress, 30.0f)) throw std::runtime_error("the round did not start");
    Console::Run("enable_auto_player true");
    if (waves && !client.StepUntil(
                     [] {
                         KeepAlive();
                         return BossFights();
                     },
                     240.0f)) {
        throw std::runtime_error("the boss did not fight");
    }
    Sway sway(SimulatedDevices::Get().state);
    const uint64_t sentBefore = Backend::SentBytes();
    const uint64_t datagramsBefore = Backend::SentDatagramBytes();
    const Clock::time_point start = Clock::now();
    float t = 0.0f;
    int frames = 0;
    int framesFighting = 0;
    for (; t < kMeasuredSecs; t = std::chrono::duration<float>(Clock::now() - start).count(), ++frames) {
        if (waves) KeepAlive();
        framesFighting += BossFights();
        sway.At(t);
        client.Step();
    }
    return {{"KB/s", double(Backend::SentBytes() - sentBefore) / 1024.0 / double(t)},
            {"wire_KB/s", double(Backend::SentDatagramBytes() - datagramsBefore) / 1024.0 / double(t)},
            {"frames_a_sec", double(frames) / double(t)},
            {"players", double(Network::Client().Players().size())},
            {"boss_fights_share", double(framesFighting) / double(std::max(frames, 1))},
            {"master", Network::IsMasterClient() ? 1.0 : 0.0},
            {"peak_resident_mb", PeakResidentMegabytes()}};
}

void NonMasterTraffic(benchmark::State& state, std::string_view level, bool waves) {
    ServerProcess server;
    const DataFolder masterFolder;
    int arrived[2];
    if (pipe(arrived) != 0) return state.SkipWithError("no pipe");
    std::fflush(nullptr);
    const pid_t master = fork();
    if (master == 0) {
        close(arrived[0]);
        PlayMaster(server.address, level, masterFolder, arrived[1], waves);
    }
    close(arrived[1]);
    RunApart(state, [&] { return PlaySecond(server.address, level, arrived[0], waves); });
    close(arrived[0]);
    if (master > 0) kill(master, SIGKILL), waitpid(master, nullptr, 0);
    state.counters["server_MB"] = server.Stop();
}

void NonMasterInADeathmatch(benchmark::State& state) {
    NonMasterTraffic(state, "alpine_dm", false);
}
void NonMasterInABossWave(benchmark::State& state) {
    NonMasterTraffic(state, "saloon_horde", true);
}
BENCHMARK(NonMasterInADeathmatch)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(NonMasterInABossWave)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace qh
