#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>

#include "engine/base/math/math.h"
#include "engine/base/system/stopwatch.h"
#include "game/core/threaded_job.h"

namespace qh {

class DynamicCloth;

/// Steps one cloth on a thread of its own and hands finished vertex positions to the main thread. After each take
/// it computes the step it hands over and one step ahead, then sleeps until the next take.
class ClothThread : public ThreadedJob {
public:
    ClothThread();
    ~ClothThread() override;

    void Start() override;
    /// Ends the loop at its next turn and waits for it.
    void Stop();

    /// Binds the cloth and takes its vertices as the first hand-over.
    void setData(DynamicCloth& cloth);
    bool VertsReady();
    /// Whether the worker sleeps with a hand-over waiting: until the next take it turns no more.
    bool Asleep();
    /// Takes the hand-over: `use` reads the newest finished vertices while the worker cannot touch them.
    void TakeVerts(const std::function<void(const std::vector<Vec3>&)>& use);
    /// Hands vertices over as if the worker had made them.
    void SetVerts(const std::vector<Vec3>& value);

    void UpdateCloth();
    void AddForce(Vec3 f);
    void AddWindForce(Vec3 dir);
    void AddWindForcesForTriangle(int p1, int p2, int p3, Vec3 dir);
    static Vec3 CalcTriangleNormal(Vec3 p1, Vec3 p2, Vec3 p3) { return Cross(p2 - p1, p3 - p1); }
    int GetParticleIndex(int x, int y) const;
    float RandomRange(float low, float high);

    std::atomic<bool> shouldStop = false;
    std::mutex vertLock;
    DynamicCloth* dynamicCloth = nullptr;
    std::vector<Vec3>* verts = nullptr;
    std::vector<Vec3> verts2;
    bool vertsReady = false;
    bool aheadByOne = false;
    /// Turns done, for tests: a sleeping worker turns no more.
    std::atomic<int> turns = 0;
    Stopwatch sw;

protected:
    void ThreadFunction() override;
    void Finished() override {}

private:
    std::condition_variable wake;
    bool waiting = false;  ///< in the wait below, guarded by `vertLock`
    std::minstd_rand random;
};

}  // namespace qh
