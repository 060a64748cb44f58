/*
 * Steps a cloth's particles on a worker thread and passes finished vertices to the main thread.
 * The worker writes the cloth's own verts without holding vertLock, then copies them to verts2
 * under it and raises vertsReady; TakeVerts lowers the flag and wakes the worker for the next
 * step. Particles have a separate particleLock, and neither lock is taken here while the other is
 * held. Until setData binds a cloth the worker only sleeps.
 */
#include "game/motion/cloth_thread.h"

#include <pthread.h>

#include "game/motion/dynamic_cloth.h"

namespace qh {

ClothThread::ClothThread() : random(unsigned(std::chrono::steady_clock::now().time_since_epoch().count())) {}

ClothThread::~ClothThread() {
    Stop();
}

void ClothThread::Start() {
    shouldStop = false;
    ThreadedJob::Start();
    sw.Restart();
}

void ClothThread::Stop() {
    {
        const std::scoped_lock lock(vertLock);
        // Set under the lock: a worker that had tested its wait condition but not yet slept would
        // otherwise miss the wake-up, and Join would never return.
        shouldStop = true;
    }
    wake.notify_all();
    Join();
}

void ClothThread::setData(DynamicCloth& cloth) {
    const std::scoped_lock lock(vertLock);
    dynamicCloth = &cloth;
    verts = &cloth.verts;
    verts2 = cloth.verts;
    vertsReady = true;
}

bool ClothThread::VertsReady() {
    const std::scoped_lock lock(vertLock);
    return vertsReady;
}

bool ClothThread::Asleep() {
    const std::scoped_lock lock(vertLock);
    return waiting && vertsReady;
}

// Call it once VertsReady gives true. `use` runs with vertLock held, so calling back into
// VertsReady, SetVerts or TakeVerts from it would deadlock.
void ClothThread::TakeVerts(const std::function<void(const std::vector<Vec3>&)>& use) {
    {
        const std::scoped_lock lock(vertLock);
        vertsReady = false;
        // The worker waits while it is ahead, so its buffer holds still.
        if (aheadByOne) {
            verts2 = *verts;
            aheadByOne = false;
        }
        use(verts2);
    }
    wake.notify_all();
}

void ClothThread::SetVerts(const std::vector<Vec3>& value) {
    const std::scoped_lock lock(vertLock);
    verts2 = value;
    vertsReady = true;
}

void ClothThread::ThreadFunction() {
    // Named so that a profiler, a debugger or a test can tell the cloth workers apart.
    pthread_setname_np(pthread_self(), "cloth");
    while (!shouldStop) {
        ++turns;
        std::unique_lock lock(vertLock);
        if (vertsReady || !dynamicCloth) {
            // Nothing to do until the main thread takes what is waiting: sleep rather than spin.
            waiting = true;
            wake.wait(lock, [this] { return shouldStop || (!vertsReady && dynamicCloth); });
            waiting = false;
            continue;
        }
        lock.unlock();
        UpdateCloth();
        lock.lock();
        verts2 = *verts;
        vertsReady = true;
        // Still set when the main thread took one step while the worker was computing the next.
        // The step just handed over then already lies beyond that one, so no further step is made.
        if (aheadByOne) continue;
        lock.unlock();
        if (shouldStop) break;
        UpdateCloth();
        lock.lock();
        aheadByOne = true;
    }
}

void ClothThread::UpdateCloth() {
    DynamicCloth& cloth = *dynamicCloth;
    if (!cloth.master || cloth.particles.empty()) return;
    const std::scoped_lock lock(cloth.particleLock);
    cloth.lastUpdate = sw.ElapsedMilliseconds();
    // The step time enters here and again in ClothParticle::Update, so gravity moves a particle by
    // its square: 0.2 / 3600, about 0.000056 units, at 60 steps a second.
    AddForce(cloth.gravityConstant * cloth.timeStep * cloth.gravity);
    if (cloth.windSpeed != 0.0f) {
        const Vec3 w =
            cloth.windDirection * cloth.timeStep * RandomRange(cloth.windSpeed * 0.8f, cloth.windSpeed * 1.2f);
        AddWindForce(w);
    }
    for (int i = 0; i < cloth.constraintIterations; ++i) {
        for (ClothConstraint& constraint : cloth.constraints) constraint.SatisfyConstraint();
    }
    for (size_t i = 0; i < cloth.particles.size(); ++i) (*verts)[i] = cloth.particles[i].Update(cloth);
}

// Called with the particles locked.
void ClothThread::AddForce(Vec3 f) {
    for (ClothParticle& particle : dynamicCloth->particles) particle.AddForce(f);
}

void ClothThread::AddWindForce(Vec3 dir) {
    const int w = dynamicCloth->numParticlesWide;
    const int h = dynamicCloth->numParticlesHigh;
    for (int y = 0; y < h - 1; ++y) {
        for (int x = 0; x < w - 1; ++x) {
            AddWindForcesForTriangle(GetParticleIndex(x + 1, y), GetParticleIndex(x, y), GetParticleIndex(x, y + 1),
                                     dir);
            AddWindForcesForTriangle(GetParticleIndex(x + 1, y + 1), GetParticleIndex(x + 1, y),
                                     GetParticleIndex(x, y + 1), dir);
        }
    }
}

void ClothThread::AddWindForcesForTriangle(int p1, int p2, int p3, Vec3 dir) {
    std::vector<ClothParticle>& p = dynamicCloth->particles;
    const Vec3 n = CalcTriangleNormal(p[p1].pos, p[p2].pos, p[p3].pos);
    // n is as long as twice the triangle's area, so larger triangles catch more wind. Reversing
    // the corners flips both n and the dot product, which leaves the force unchanged.
    const Vec3 f = n * Dot(Normalized(n), dir);
    p[p1].AddForce(f);
    p[p2].AddForce(f);
    p[p3].AddForce(f);
}

int ClothThread::GetParticleIndex(int x, int y) const {
    return dynamicCloth->GetParticleIndex(x, y);
}

float ClothThread::RandomRange(float low, float high) {
    return low + (high - low) * std::uniform_real_distribution<float>(0.0f, 1.0f)(random);
}

}  // namespace qh
