#pragma once

#include <array>
#include <memory>
#include <mutex>

#include "engine/scene/component.h"
#include "game/motion/cloth_thread.h"

namespace qh {

class Material;
class Mesh;
class MeshCollider;
class Texture;

/// One point mass of a cloth, stepped by damped Verlet integration. Positions are in the cloth's own space.
struct ClothParticle {
    ClothParticle() = default;
    ClothParticle(Vec3 pos, Vec2 uv) : movable(true), mass(1.0f), pos(pos), old_pos(pos), uv(uv) {}

    void AddForce(Vec3 f) { acceleration += mass == 1.0f ? f : f / mass; }
    /// Moves a movable particle by its last motion, less `damping`, and its acceleration; gives the new position.
    Vec3 Update(const class DynamicCloth& cloth);
    void ResetAcceleration() { acceleration = kZero; }
    void MakeUnmovable() { movable = false; }

    bool movable = false;
    float mass = 0.0f;
    Vec3 pos = kZero;
    Vec3 old_pos = kZero;
    Vec3 acceleration = kZero;
    Vec2 uv{0.0f};
    Vec3 fixedDistance = kZero;  ///< from the neck, once anchored to it
};

/// Keeps two particles at the distance they had when it was made.
struct ClothConstraint {
    ClothConstraint(ClothParticle& p1, ClothParticle& p2) : rest_distance(Distance(p1.pos, p2.pos)), p1(&p1), p2(&p2) {}

    /// Each side moves half the error, when it may move.
    void SatisfyConstraint();

    float rest_distance;
    ClothParticle* p1;
    ClothParticle* p2;
};

/// A rectangular cloth for scenery (a hanging cloth, a tarp, a flag): a grid of particles under gravity and a gusting
/// wind, pinned at chosen corners and stepped on a thread of its own. A shot punches a hole in its mask texture and
/// pushes the whole cloth. The object is normally scaled down by `scale`.
class DynamicCloth : public Component {
public:
    enum class UpdateRate { Undefined = -1, FPS90 = 90, FPS60 = 60, FPS30 = 30, FPS20 = 20, FPS15 = 15, FPS10 = 10 };

    static void Describe(Type<DynamicCloth>& type);

    ~DynamicCloth() override;

    /// Makes a bullet hole there, and pushes the cloth along `dir` (not normalised: a far shot pushes harder).
    void hit(Vec2 uv, Vec3 dir);
    void addHole(Vec2 uv);

    void BuildCloth();
    void BuildMeshData();
    void ResetClothData();
    void UpdateAnchorList();
    ClothParticle& GetParticle(int x, int y) { return particles[GetParticleIndex(x, y)]; }
    int GetParticleIndex(int x, int y) const { return x + y * numParticlesWide; }
    bool NeedsRebuild() const;

    // Presets for authoring tools.
    void SetupHanging(std::shared_ptr<Material> material);
    void SetupTarp(std::shared_ptr<Material> material);
    void SetupFlag(std::shared_ptr<Material> material);

    /// Whether this cloth has a worker stepping it.
    bool Simulates() const;

    float scale = 0.05f;
    bool master = true;
    std::vector<std::shared_ptr<Texture>> bulletHole;
    std::shared_ptr<Material> clothMaterial;
    std::array<Vec3, 4> points{};  ///< the corners P0 to P3, in the object's space
    std::array<bool, 4> anchors{};
    float clothWidth = 1.0f;
    float clothHeight = 1.0f;
    int numParticlesWide = 8;
    int numParticlesHigh = 8;
    Vec3 windDirection{0.5f, 0.0f, 0.2f};
    float windSpeed = 1.0f;
    float gravity = 1.0f;
    float damping = 0.1f;
    float timeStep = 0.04f;  ///< seconds a step, and between uploads
    UpdateRate updateRate = UpdateRate::FPS60;
    int constraintIterations = 6;
    bool limitUpdateFrameRate = true;
    bool showStats = false;
    Vec2 clothSize{0.0f};
    Vec3 gravityConstant{0.0f, -0.2f, 0.0f};
    std::vector<ClothParticle> particles;
    std::vector<ClothConstraint> constraints;
    std::vector<Vec3> verts;
    std::shared_ptr<Mesh> clothMesh;
    std::int64_t lastUpdate = 0;
    float firstUpdate = 0.0f;
    Vec3 prevPos = kZero;
    float timeSinceLastUpdate = 0.0f;
    int midpoint = 0;
    std::vector<std::uint32_t> allTriangles;
    std::vector<int> anchorList;
    Ref<Object> neck;
    std::shared_ptr<Texture> maskTexture;
    std::vector<Color> bulletHoleColors;
    std::unique_ptr<ClothThread> clothThread;
    Ref<MeshCollider> meshCollider;
    std::vector<bool> completed;

    /// Held by the worker for each step and by the main thread for each write to the particles.
    std::mutex particleLock;

private:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

    void StopThread();
    int PickHole();
    void Upload();

    std::minstd_rand holePicker{unsigned(std::chrono::steady_clock::now().time_since_epoch().count())};
};

}  // namespace qh
