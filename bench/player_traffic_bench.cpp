#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/base/system/files.h"
#include "engine/host/engine.h"
#include "engine/net/backend.h"
#include "engine/net/network.h"
#include "engine/scene/frame.h"
#include "engine/scene/loading/content.h"
#include "engine/scene/loading/scenes.h"
#include "engine/xr/simulated_devices.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_player.h"
#include "game/game.h"
#include "protocol/connection.h"
#include "protocol/room_messages.h"
#include "support/sway.h"

namespace qh {
namespace {

constexpr float kMeasuredSecs = 10.0f;

/// Open ground, the player's camera rig and the one point where the player appears.
constexpr const char* kStreet = R"({"objects": [
    {"name": "GameManager", "NetView": {}, "GameManager": {"inactivitySeconds": -1}},
    {"template": "Player/DefaultPlayerCamera"},
    {"name": "Spawns", "children": [{"template": "Match/SpawnPoint", "SpawnPoint": {"pointType": "Lobby"}}]},
    {"name": "SpawnManager", "NetView": {}, "SpawnManager": {}},
    {"name": "Ground", "position": [0, -0.5, 0], "BoxCollider": {"size": [400, 1, 400], "walkable": true}}]})";

/// A second player of the room, on a connection of its own, who only listens: nobody streams to an empty room.
class Listener {
public:
    Listener()
        : connection(
              {.server = Backend::ServerAddress(), .key = protocol::SigningKey::Generate(), .backgroundTimeout = 0}) {
        connection.Send(protocol::Encode(protocol::Request{protocol::JoinRoom{protocol::JoinMode::JoinOrCreate,
                                                                              Network::Client().gameVersion,
                                                                              "traffic",
                                                                              {},
                                                                              {},
                                                                              Scenes::ActiveName()}}));
    }

    void Hear() {
        connection.Flush();
        connection.Poll();
        while (connection.Receive()) {
        }
    }

private:
    protocol::Connection connection;
};

std::optional<Listener> listener;

void Step() {
    if (listener) listener->Hear();
    Frame::Step(Time::kFrameStep);
}

bool StepUntil(const std::function<bool()>& done, float limitSecs) {
    for (float t = 0.0f; t < limitSecs && !done(); t += Time::kFrameStep) Step();
    return done();
}

/// The local player in a room of the server that runs in this process, with one other player there: it walks a
/// wavering line on the left stick, turns on the right one, nods and looks about, and swings both hands. Measured is
/// what its connection sends through the real streams and batches, in kilobytes (1024 bytes) a second.
void MovingPlayerTraffic(benchmark::State& state) {
    const std::filesystem::path dataDir = std::filesystem::temp_directory_path() / "quillhaven-traffic-bench";
    std::filesystem::create_directories(dataDir);
    Files::SetDataDir(dataDir);
    InstallEngine();
    InstallGame();
    Content::AddText("scenes/TrafficStreet.json", kStreet);
    Scenes::LoadNow("TrafficStreet");
    Step();

    RoomClient& net = Network::Client();
    net.Connect();
    if (!StepUntil([&] { return net.IsConnectedAndReady(); }, 10.0f)) return state.SkipWithError("cannot connect");
    net.JoinOrCreateRoom("traffic");
    if (!StepUntil(Network::InRoom, 10.0f)) return state.SkipWithError("cannot join");
    listener.emplace();
    if (!StepUntil([&] { return net.Players().size() == 2; }, 10.0f)) return state.SkipWithError("nobody listens");

    AvatarPlayer& avatar = *Network::Instantiate("Player/Player_Male", kZero, kIdentity)->GetComponent<AvatarPlayer>();
    Step();
    if (avatar.SpawnIndex() == -1) avatar.SpawnAt(0, true);
    Step();
    GameManager::Instance()->EnableLocomotion = true;  // the lobby's point has it off
    if (!StepUntil([&] { return avatar.IsLocomotionInitialized(); }, 5.0f)) {
        return state.SkipWithError("the player does not walk");
    }
    for (int i = 0; i < 72; ++i) Step();

    Sway sway(SimulatedDevices::Get().state);
    float travelled = 0.0f;
    double kilobytesPerSec = 0.0;
    for (auto _ : state) {
        const Vec3 from = avatar.Position();
        const uint64_t sentBefore = Backend::SentBytes();
        float t = 0.0f;
        for (; t < kMeasuredSecs; t += Time::kFrameStep) {
            sway.At(t);
            Step();
        }
        kilobytesPerSec = double(Backend::SentBytes() - sentBefore) / 1024.0 / double(t);
        travelled = Distance(from, avatar.Position());
    }
    state.counters["KB/s"] = kilobytesPerSec;
    state.counters["metres"] = travelled;  // that it did walk
    listener.reset();
    Application::Shutdown();
    std::filesystem::remove_all(dataDir);
}
BENCHMARK(MovingPlayerTraffic)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qh
