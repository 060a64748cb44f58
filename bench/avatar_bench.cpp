#include <benchmark/benchmark.h>

#include "engine/host/engine.h"
#include "engine/scene/content.h"
#include "engine/scene/frame.h"
#include "engine/scene/scenes.h"
#include "game/avatar/avatar_base.h"
#include "game/game.h"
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

/// Ten avatars that another client runs: each frame they follow what was last received.
void FrameOf10RemoteAvatars(benchmark::State& state) {
    Install();
    const std::string avatar = R"({"RemoteAvatar": {}, "children": [{"name": "Body", "AvatarBody": {}}]})";
    Content::AddText("scenes/Bench.json",
                     fmt::format(R"({{"objects": [{}]}})", fmt::join(std::vector(10, avatar), ",")));
    Scenes::LoadNow("Bench");
    for (int i = 0; i < 10; ++i) {
        const Ref<AvatarBase> each = AvatarBase::allAvatars[i];
        NetStream update = Update(Vec3(float(i), 0.0f, 0.0f), 0.1f);
        each->OnStream(update);
    }
    for (int i = 0; i < 200; ++i) Frame::Step(Time::kFrameStep);
    const AllocationCounter counter(state);
    for (auto _ : state) Frame::Step(Time::kFrameStep);
}
BENCHMARK(FrameOf10RemoteAvatars)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qh
