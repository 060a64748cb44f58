#include "engine/host/engine.h"
#include "engine/physics/collider.h"
#include "engine/render/components/camera.h"
#include "engine/scene/frame.h"
#include "engine/scene/loading/templates.h"
#include "game/core/pools/object_pool.h"
#include "game/game.h"
#include "game/weapons/bullets/bullet.h"
#include "support/allocations.h"

namespace qh {
namespace {

void BuildRange() {
    InstallEngine();
    InstallGame();
    Instantiate(*Templates::Find("Game/Effects"));
    Object::Create("Eye").AddComponent<Camera>();
    Object& wall = Object::Create("Wall");
    wall.SetPosition({0.0f, 0.0f, 30.0f});
    wall.SetLayer(Layer::Wood);
    wall.AddComponent<BoxCollider>();
    Object::Create("Pool").AddComponent<ObjectPool>([](ObjectPool& pool) {
        ObjectCache& cache = pool.objectCaches.list.emplace_back();
        cache.prefab = Templates::Find("Bullets/Bullet");
        cache.cacheSize = 8;
    });
}

/// One frame of ten shots a second at a wooden wall: bullets, trails, impacts, sounds and decals, all from their pools.
void ShootAtWood(benchmark::State& state) {
    [[maybe_unused]] static const bool built = (BuildRange(), true);
    const Ref<Object> bullet = Templates::Find("Bullets/Bullet");
    const auto step = [&] {
        Frame::Step(Time::kFrameStep);
        if (Time::FrameCount() % 7 != 0) return;
        ObjectPool::Instantiate<Bullet>(bullet)->Launch({nullptr, WeaponType::Punisher, 10.0f, kZero, kForward});
    };
    for (int frame = 0; frame < 1000; ++frame) step();

    const AllocationCounter allocations(state);
    for (auto _ : state) step();
}
BENCHMARK(ShootAtWood)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qh
