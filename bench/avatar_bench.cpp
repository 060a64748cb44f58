#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "engine/base/system/files.h"
#include "engine/host/engine.h"
#include "engine/net/backend.h"
#include "engine/net/internal/replicator.h"
#include "engine/net/network.h"
#include "engine/scene/frame.h"
#include "engine/scene/loading/content.h"
#include "engine/scene/loading/scenes.h"
#include "game/avatar/avatar_base.h"
#include "game/avatar/avatar_player.h"
#include "game/body/avatar_body.h"
#include "game/game.h"
#include "protocol/connection.h"
#include "protocol/room_messages.h"
#include "support/allocations.h"

namespace qh {
namespace {

/// Lets the benchmark hand an avatar a stream, as the network would.
struct RemoteAvatar : AvatarBase {};

void Install() {
    [[maybe_unused]] static const bool installed =
        (InstallEngine(), InstallGame(), Types::Register<RemoteAvatar>(), true);
}

/// An owner's update: health, bits, height, running weight, then head and hands.
NetStream Update(Vec3 at, float sway) {
    NetStream stream;
    const int bits = int(AvatarBase::NetworkBits::HasBody) | int(AvatarBase::NetworkBits::EnableIK);
    stream.Write(80.0f);
    stream.Write(bits);
    stream.Write(at.y);
    stream.Write(at + Vec3(sway, 1.7f, 0.0f));
    stream.Write(Euler(0.0f, sway * 10.0f, 0.0f));
    stream.Write(at + Vec3(-0.3f, 1.2f, 0.3f));
    stream.Write(kIdentity);
    stream.Write(at + Vec3(0.3f, 1.2f, 0.3f));
    stream.Write(kIdentity);
    return NetStream(stream.Values());
}

/// Ten avatars that another client runs, in the figure that players wear: each frame every one of them leans and
/// moves its hands, as received poses make it, and its body eases toward them, solves and steps its legs.
void FrameOf10RemoteAvatars(benchmark::State& state) {
    Install();
    const std::string avatar = R"({"template": "Humanoid/Body", "RemoteAvatar": {}})";
    Content::AddText("scenes/Bench.json",
                     fmt::format(R"({{"objects": [{}]}})", fmt::join(std::vector(10, avatar), ",")));
    Scenes::LoadNow("Bench");
    std::vector<Ref<AvatarBody>> bodies;
    for (int i = 0; i < 10; ++i) {
        const Ref<AvatarBase> each = AvatarBase::allAvatars[i];
        each->GetObject().SetPosition(Vec3(float(i), 0.0f, 0.0f));
        NetStream update = Update(each->Position(), 0.1f);
        each->OnStream(update);
        each->Body()->Spawn(nullptr, 1.78f, false);
        bodies.push_back(each->Body());
    }
    int frame = 0;
    const auto step = [&] {
        const float t = float(frame++) * Time::kFrameStep;
        for (const Ref<AvatarBody>& body : bodies) {
            const Vec3 at = body->Position();
            const float sway = 0.15f * std::sin(2.0f * t);
            body->SetProxyAnchor(Anchor::CenterEye, at + Vec3(sway, 1.65f, 0.1f * std::cos(t)),
                                 Euler(0.0f, 40.0f * sway, 0.0f));
            body->SetProxyAnchor(Anchor::LeftHand, at + Vec3(-0.3f, 1.2f + sway, 0.35f), kIdentity);
            body->SetProxyAnchor(Anchor::RightHand, at + Vec3(0.3f, 1.2f - sway, 0.35f), kIdentity);
        }
        Frame::Step(Time::kFrameStep);
    };
    for (int i = 0; i < 200; ++i) step();
    int solving = 0;
    for (const Ref<AvatarBody>& body : bodies) solving += body->IsVisible() && body->IKWeight() == 1.0f;
    state.counters["solving"] = float(solving);
    const AllocationCounter counter(state);
    for (auto _ : state) step();
}
BENCHMARK(FrameOf10RemoteAvatars)->Unit(benchmark::kMicrosecond);

/// Open ground, the camera rig of this client, which has no player of its own here, and a point to spawn at.
constexpr const char* kStreet = R"({"objects": [
    {"name": "GameManager", "NetView": {}, "GameManager": {"inactivitySeconds": -1}},
    {"template": "Player/DefaultPlayerCamera"},
    {"name": "Spawns", "children": [{"template": "Match/SpawnPoint", "SpawnPoint": {"pointType": "Lobby"}}]},
    {"name": "SpawnManager", "NetView": {}, "SpawnManager": {}},
    {"name": "Ground", "position": [0, -0.5, 0], "BoxCollider": {"size": [400, 1, 400], "walkable": true}}]})";

/// Another client of the room, on a connection of its own, that owns ten players: it creates them through the server
/// and their guns, holsters them and streams each player's pose every frame, as its own game would.
class Owner {
public:
    Owner()
        : connection(
              {.server = Backend::ServerAddress(), .key = protocol::SigningKey::Generate(), .backgroundTimeout = 0}) {
        Send(protocol::JoinRoom{
            protocol::JoinMode::JoinOrCreate, Network::Client().gameVersion, "remote", {}, {}, Scenes::ActiveName()});
    }

    /// Creates the template's object as its own, with ids for so many views, and gives the id of its root.
    int Create(int actor, const std::string& templateName, int parts, Vec3 at) {
        const int rootId = actor * protocol::kViewsPerActor + nextId;
        nextId += parts;
        const Bytes recipe = protocol::Encode(Replicator::Recipe{templateName, at, kIdentity, {}});
        protocol::Create create{
            .owner = actor, .views = std::vector(size_t(parts), protocol::Ownership::Fixed), .payload = recipe};
        Send(protocol::RoomRequest{protocol::ViewRequest{rootId, false, std::move(create)}});
        return rootId;
    }

    void Call(int viewId, const std::string& method, const Value::List& arguments) {
        const Bytes call = protocol::Encode(method, arguments);
        Send(protocol::RoomRequest{protocol::ViewRequest{viewId, false, protocol::Call{.payload = call}}});
    }

    /// A player at the place, spawned there, with a gun in each holster.
    void AddPlayer(int actor, int parts, int gunParts, Vec3 at) {
        const int root = Create(actor, "Player/Player_Male", parts, at);
        Call(root, "SendSpawnPosition", {Value(0), Value(at), Value(kIdentity)});
        for (const AttachPointType holster :
             {AttachPointType::ThirdPersonRightHolster, AttachPointType::ThirdPersonLeftHolster}) {
            const int gun = Create(actor, "Weapons/SixShooter", gunParts, at);
            Call(gun, "OnNetworkAttach", {Value(root), Value(true), Value(int(holster)), Value(false)});
        }
        roots.push_back(root);
    }

    /// One frame of the owner: each player's stream, its avatar's values alone, then what the server has sent.
    void Stream(const std::function<void(int index, NetStream&)>& pose) {
        ++tick;
        for (int i = 0; i < int(roots.size()); ++i) {
            stream.StartWriting();
            pose(i, stream);
            payload.clear();
            protocol::Encoder(payload).Put(stream.Values());
            Send(protocol::RoomRequest{protocol::ViewRequest{roots[size_t(i)], false, protocol::Stream{tick, payload}}},
                 protocol::Delivery::Unreliable);
        }
        connection.Flush();
        connection.Poll();
        while (connection.Receive()) {
        }
    }

private:
    void Send(const protocol::Request& request, protocol::Delivery delivery = protocol::Delivery::Reliable) {
        encoded.clear();
        protocol::Encoder(encoded).Put(request);
        connection.Send(encoded, delivery);
    }

    protocol::Connection connection;
    std::vector<int> roots;
    int nextId = 1;
    uint32_t tick = 0;
    NetStream stream;
    Bytes payload;
    Bytes encoded;
};

int NetViewsIn(const Object& object) {
    int count = object.GetComponent<NetView>() ? 1 : 0;
    for (const Object& child : object.Children()) count += NetViewsIn(child);
    return count;
}

/// Ten players of another client, each a copy of the players' template that the network layer made from the owner's
/// creation, with the owner's two guns in its holsters, on this client of a room of the in-process server. Every frame
/// the owner streams, through the server, each one's head leaning and turning and its hands swinging; this client
/// receives and applies the streams and runs the players' whole frame: the remote body's following, easing, solving and
/// stepping. The owner's own work, its sending and receiving, is outside the time and the count of "allocations"; "all
/// allocations" has it too. The in-process server steps inside this client's frame, so its relaying is in both.
void FrameOf10RemotePlayers(benchmark::State& state) {
    const std::filesystem::path dataDir = std::filesystem::temp_directory_path() / "quillhaven-remote-bench";
    std::filesystem::create_directories(dataDir);
    Files::SetDataDir(dataDir);
    Install();
    Content::AddText("scenes/RemoteStreet.json", kStreet);
    Scenes::LoadNow("RemoteStreet");
    std::optional<Owner> owner;
    const auto step = [&] {
        if (owner) owner->Stream([](int, NetStream&) {});
        Frame::Step(Time::kFrameStep);
    };
    const auto until = [&](const std::function<bool()>& done) {
        for (float t = 0.0f; t < 10.0f && !done(); t += Time::kFrameStep) step();
        return done();
    };
    RoomClient& net = Network::Client();
    net.Connect();
    if (!until([&] { return net.IsConnectedAndReady(); })) return state.SkipWithError("cannot connect");
    net.JoinOrCreateRoom("remote");
    if (!until(Network::InRoom)) return state.SkipWithError("cannot join");
    owner.emplace();
    if (!until([&] { return net.Players().size() == 2; })) return state.SkipWithError("the owner does not join");
    int ownerActor = 0;
    for (const Ref<NetPlayer>& player : net.Players()) {
        if (!player->IsLocal()) ownerActor = player->ActorNumber();
    }

    const auto partsOf = [](const std::string& templateName) {
        const Ref<Object> sample = Network::Pool()->Instantiate(templateName, kZero, kIdentity);
        const int parts = NetViewsIn(*sample);
        Network::Pool()->Destroy(*sample);
        return parts;
    };
    const int parts = partsOf("Player/Player_Male");
    const int gunParts = partsOf("Weapons/SixShooter");
    for (int i = 0; i < 10; ++i) owner->AddPlayer(ownerActor, parts, gunParts, Vec3(float(i), 0.0f, 0.0f));
    std::vector<Ref<AvatarPlayer>> players;
    const auto gather = [&] {
        players.clear();
        for (const Ref<AvatarBase>& avatar : AvatarBase::allAvatars) {
            const Ref<AvatarPlayer> player = avatar->GetObject().GetComponent<AvatarPlayer>();
            if (player && !avatar->IsMine()) players.push_back(player);
        }
        return players.size() == 10;
    };
    if (!until(gather)) return state.SkipWithError("the ten players do not arrive");

    int frame = 0;
    const auto pose = [&](int i, NetStream& stream) {
        const float t = float(frame) * Time::kFrameStep;
        const Vec3 at(float(i), 0.0f, 0.0f);
        const float sway = 0.15f * std::sin(2.0f * t + float(i));
        const int bits = int(AvatarBase::NetworkBits::HasBody) | int(AvatarBase::NetworkBits::EnableIK);
        stream.Write(100.0f);
        stream.Write(bits);
        stream.Write(at.y);
        stream.Write(at + Vec3(sway, 1.65f, 0.1f * std::cos(t)));
        stream.Write(Euler(0.0f, 40.0f * sway, 0.0f));
        stream.Write(at + Vec3(-0.3f, 1.2f + sway, 0.35f));
        stream.Write(Euler(30.0f * std::sin(t), 0.0f, 0.0f));
        stream.Write(at + Vec3(0.3f, 1.2f - sway, 0.35f));
        stream.Write(Euler(0.0f, 30.0f * std::cos(t), 0.0f));
    };
    int64_t ownerAllocations = 0;
    const auto measured = [&] {
        ++frame;
        state.PauseTiming();
        const int64_t before = Allocations();
        owner->Stream(pose);
        ownerAllocations += Allocations() - before;
        state.ResumeTiming();
        Frame::Step(Time::kFrameStep);
    };
    // Long enough in real time for the connection's pings, once a second, to have sized their buffers.
    const auto warmUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    for (int i = 0; i < 200 || std::chrono::steady_clock::now() < warmUntil; ++i, ++frame) {
        owner->Stream(pose);
        Frame::Step(Time::kFrameStep);
    }
    int solving = 0;
    for (const Ref<AvatarPlayer>& player : players) {
        solving += player->Body() && player->Body()->IsVisible() && player->Body()->IKWeight() == 1.0f;
    }
    state.counters["solving"] = float(solving);
    int holstered = 0;
    for (const Ref<AvatarPlayer>& player : players) {
        for (const AttachPointType holster :
             {AttachPointType::ThirdPersonRightHolster, AttachPointType::ThirdPersonLeftHolster}) {
            holstered += player->GetWeapon(holster) != nullptr;
        }
    }
    state.counters["holstered"] = float(holstered);

    const int64_t start = Allocations();
    ownerAllocations = 0;
    for (auto _ : state) measured();
    const auto perFrame = [&](int64_t count) {
        return benchmark::Counter(double(count), benchmark::Counter::kAvgIterations);
    };
    state.counters["allocations"] = perFrame(Allocations() - start - ownerAllocations);
    state.counters["all allocations"] = perFrame(Allocations() - start);
    owner.reset();
    Application::Shutdown();
    std::filesystem::remove_all(dataDir);
}
// Once, since the room and its players last the whole run.
BENCHMARK(FrameOf10RemotePlayers)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qh
