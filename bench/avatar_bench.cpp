#include <benchmark/benchmark.h>

#include "engine/host/engine.h"
#include "engine/scene/content.h"
#include "engine/scene/frame.h"
#include "engine/scene/scenes.h"
#include "game/avatar/avatar_base.h"
#include "game/body/avatar_body.h"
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

}  // namespace
}  // namespace qh
