/*
 * Builds a cloth as a grid of particles between four corner points, shows it through a mesh and
 * cuts holes into a private copy of its mask texture. OnStart creates the worker, builds the cloth
 * and then starts stepping; from there OnFrame uploads finished vertices and moves the pinned
 * corners. Each upload also releases the worker for its next step, so the frame loop sets the pace
 * of the simulation. Once the worker runs, particles are touched only under particleLock, and
 * BuildCloth stops the worker before it replaces them.
 */
#include "game/motion/dynamic_cloth.h"

#include "engine/window/keys.h"

#include "engine/net/net_view.h"
#include "engine/physics/mesh_collider.h"
#include "engine/render/assets/material.h"
#include "engine/render/assets/texture.h"
#include "engine/render/components/renderer.h"
#include "engine/scene/time.h"
#include "game/motion/cloth_thread.h"
#include "game/weapons/props/reactive_surfaces.h"

namespace qh {

Vec3 ClothParticle::Update(const DynamicCloth& cloth) {
    if (!movable) return pos;
    const Vec3 former = pos;
    // Velocity is not stored but read from the last two positions: with pos 1.0, old_pos 0.9,
    // damping 0.1 and no force, the particle moves on by 0.09 to 1.09.
    pos = pos + (pos - old_pos) * (1.0f - cloth.damping) + acceleration * cloth.timeStep;
    old_pos = former;
    acceleration = kZero;
    return pos;
}

// With a rest distance of 1 and a length of 1.5, each end moves 0.25 and the pair is exact again.
// If one end is pinned only half the error goes, and later passes close the rest. A pair that is
// too close gets a negative factor and is pushed apart. Coincident particles have no direction to
// move in and are skipped, which also avoids dividing by zero.
void ClothConstraint::SatisfyConstraint() {
    const Vec3 d = p2->pos - p1->pos;
    const float length = Length(d);
    if (length <= 0.0f) return;
    const Vec3 c = d * (1.0f - rest_distance / length) * 0.5f;
    if (p1->movable) p1->pos += c;
    if (p2->movable) p2->pos -= c;
}

void DynamicCloth::Describe(Type<DynamicCloth>& type) {
    QH_FIELDS(type, scale, master, bulletHole, clothMaterial, points, anchors, clothWidth, clothHeight,
              numParticlesWide, numParticlesHigh, windDirection, windSpeed, gravity, damping, updateRate,
              constraintIterations, limitUpdateFrameRate, showStats, gravityConstant, neck);
}

DynamicCloth::~DynamicCloth() {
    // particleLock is declared after clothThread and so is destroyed before it. Without this stop
    // the worker could still be locking it when clothThread's own destructor came to join.
    StopThread();
}

// Its own generator, so that a cloth leaves the game's random sequence, and so a seeded run, as it was.
int DynamicCloth::PickHole() {
    // Needs at least one texture, since an empty list would make the range 0 to -1; both callers
    // test for that first.
    return std::uniform_int_distribution<int>(0, int(bulletHole.size()) - 1)(holePicker);
}

bool DynamicCloth::Simulates() const {
    return clothThread && clothThread->Started() && master && !particles.empty();
}

// An undefined rate would give a negative step.
void DynamicCloth::OnCreate() {
    const int rate = updateRate == UpdateRate::Undefined ? 60 : int(updateRate);
    timeStep = 1.0f / float(rate);
    prevPos = Position();
}

void DynamicCloth::OnStart() {
    // Created before BuildCloth, which binds the cloth to it, but started only afterwards, because
    // BuildCloth stops the worker and leaves it stopped.
    clothThread = std::make_unique<ClothThread>();
    GetObject().SetTag("Cloth");
    Ref<MeshRenderer> renderer = GetComponent<MeshRenderer>();
    if (!renderer) renderer = &GetObject().AddComponent<MeshRenderer>();
    if (clothMaterial) renderer->SetSharedMaterial(clothMaterial);
    // The mask may come with the renderer's own material as well as with the cloth's.
    const std::shared_ptr<Material>& own = renderer->OwnMaterial();
    if (const std::shared_ptr<Texture> mask = own ? own->GetTexture("_MaskTex") : nullptr) {
        // Holes go into a copy of our own, so other cloths with this material stay whole.
        maskTexture = std::make_shared<Texture>(*mask);
        own->SetTexture("_MaskTex", maskTexture);
        Log::Info("{}", maskTexture->name);
    } else {
        Log::Error("cloth material has no _MaskTex property!");
        Log::Error("e: no texture named _MaskTex");
    }
    if (const std::shared_ptr<Texture> picked = bulletHole.empty() ? nullptr : bulletHole[PickHole()]) {
        const Texture& image = *picked;
        bulletHoleColors.clear();
        for (int y = 0; y < image.Height(); ++y) {
            for (int x = 0; x < image.Width(); ++x) bulletHoleColors.push_back(image.GetPixel(x, y));
        }
    }
    if (!renderer->mesh) renderer->mesh = std::make_shared<Mesh>();
    clothMesh = renderer->mesh;
    // A cloth that is not master gets no particles and no running worker. Its mask was copied
    // above, so it can still take holes.
    if (!master) {
        SetEnabled(false);
        return;
    }
    BuildCloth();
    if (!particles.empty()) clothThread->Start();
}

void DynamicCloth::BuildCloth() {
    const int w = numParticlesWide;
    const int h = numParticlesHigh;
    // The spacing below divides by w - 1 and h - 1. Returning here leaves an earlier cloth and its
    // worker as they were.
    if (w < 2 || h < 2) {
        Log::Warning("Invalid cloth parameters.  Width and height have to be > 1!");
        return;
    }
    // The worker must not step what is being rebuilt.
    if (clothThread) clothThread->Stop();
    ResetClothData();
    clothSize = {clothWidth, clothHeight};
    particles.reserve(size_t(w * h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float u = float(x) / float(w - 1);
            const float v = float(y) / float(h - 1);
            // Particle (0, 0) lands on P0, (w - 1, 0) on P1, (w - 1, h - 1) on P2 and (0, h - 1)
            // on P3, the order in which the anchors are read below.
            const Vec3 position = Lerp(Lerp(points[0], points[3], v), Lerp(points[1], points[2], v), u);
            particles.emplace_back(position,
                                   Vec2(std::lerp(0.025f, 0.975f, 1.0f - u), std::lerp(0.025f, 0.975f, 1.0f - v)));
        }
    }
    // Reach 1 ties each particle to its neighbours along rows, columns and both diagonals; reach 2
    // skips one particle, which resists folding. A grid of 4 by 8 gets 94 + 64 = 158 constraints.
    // They keep pointers into `particles`, so that vector must not grow from here on.
    for (const int reach : {1, 2}) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (x < w - reach) constraints.emplace_back(GetParticle(x, y), GetParticle(x + reach, y));
                if (y < h - reach) constraints.emplace_back(GetParticle(x, y), GetParticle(x, y + reach));
                if (x < w - reach && y < h - reach) {
                    constraints.emplace_back(GetParticle(x, y), GetParticle(x + reach, y + reach));
                    constraints.emplace_back(GetParticle(x + reach, y), GetParticle(x, y + reach));
                }
            }
        }
    }
    if (anchors[0]) GetParticle(0, 0).MakeUnmovable();
    if (anchors[1]) GetParticle(w - 1, 0).MakeUnmovable();
    if (anchors[2]) GetParticle(w - 1, h - 1).MakeUnmovable();
    if (anchors[3]) GetParticle(0, h - 1).MakeUnmovable();
    UpdateAnchorList();
    // Only an object at unit scale is shrunk, so a scale set by hand, or by an earlier build, is
    // kept.
    if (GetObject().LocalScale() == kOne) GetObject().SetLocalScale(Vec3(scale));
    verts.resize(particles.size());
    for (size_t i = 0; i < particles.size(); ++i) verts[i] = particles[i].pos;
    if (clothMesh) BuildMeshData();
    // Comes after verts are sized and filled: setData copies them as the first hand-over, and the
    // worker later writes them by index.
    if (clothThread) clothThread->setData(*this);
    if (!GetComponent<NetView>()) GetObject().AddComponent<NetView>();
    if (!GetComponent<ClothDamageable>()) GetObject().AddComponent<ClothDamageable>();
}

void DynamicCloth::ResetClothData() {
    particles.clear();
    constraints.clear();
    if (clothMesh) clothMesh->Clear();
}

void DynamicCloth::UpdateAnchorList() {
    anchorList.clear();
    const int n = numParticlesWide * numParticlesHigh;
    // For 4 by 8 these are 0, 3, 28 and 31. Clearing `completed` below makes OnFrame measure the
    // offsets from the neck afresh.
    for (const int index : {0, numParticlesWide - 1, n - numParticlesWide, n - 1}) {
        if (!particles[index].movable) anchorList.push_back(index);
    }
    completed.assign(anchorList.size(), false);
}

void DynamicCloth::BuildMeshData() {
    const int w = numParticlesWide;
    const int h = numParticlesHigh;
    Mesh& mesh = *clothMesh;
    mesh.Clear();
    mesh.positions = verts;
    for (const ClothParticle& particle : particles) mesh.uvs.push_back(particle.uv);
    for (int x = 0; x < w - 1; ++x) {
        for (int y = 0; y < h - 1; ++y) {
            const auto i = [w](int px, int py) { return std::uint32_t(py * w + px); };
            for (const std::uint32_t index :
                 {i(x + 1, y), i(x, y), i(x, y + 1), i(x + 1, y + 1), i(x + 1, y), i(x, y + 1)})
                mesh.indices.push_back(index);
        }
    }
    firstUpdate = Time::Now();
    // A collider already on the object, made here before or placed with it, is left as it is.
    if (GetComponent<MeshCollider>()) {
        mesh.Changed();
        return;
    }
    Log::Info("mesh collider is null, creating new one");
    meshCollider = &GetObject().AddComponent<MeshCollider>();
    midpoint = int(mesh.indices.size());
    allTriangles = mesh.indices;
    // Appends each triangle again with its corners reversed, so the cloth has faces on both sides.
    // The indices before `midpoint` are the front.
    for (int t = 0; t < midpoint; t += 3) {
        allTriangles.insert(allTriangles.end(), {mesh.indices[t + 2], mesh.indices[t + 1], mesh.indices[t]});
    }
    mesh.indices = allTriangles;
    mesh.RecalculateNormals();
    mesh.Changed();
    meshCollider->SetMesh(clothMesh);
}

bool DynamicCloth::NeedsRebuild() const {
    return Vec2(clothWidth, clothHeight) != clothSize ||
           std::ssize(particles) != std::ptrdiff_t(numParticlesWide) * numParticlesHigh;
}

void DynamicCloth::Upload() {
    if (!clothMesh) {
        Log::Warning("clothMesh is null for {}", Name());
        return;
    }
    clothThread->TakeVerts([&](const std::vector<Vec3>& finished) {
        clothMesh->positions = finished;
        clothMesh->RecalculateNormals();
        clothMesh->Changed();
    });
    // Done after TakeVerts has released its lock, so the worker can already step while the
    // collider is refreshed.
    if (meshCollider) {
        meshCollider->SetMesh(nullptr);
        meshCollider->SetMesh(clothMesh);
    }
}

void DynamicCloth::OnFrame() {
    if (clothThread) {
        // The excess time is dropped, not carried over. With a step of 1/60 s and frames of 1/90
        // s, every second frame uploads, 45 times a second.
        if (timeSinceLastUpdate > timeStep && clothThread->VertsReady()) {
            Upload();
            timeSinceLastUpdate = 0.0f;
        }
        timeSinceLastUpdate += Time::Delta();
    }
    const std::scoped_lock lock(particleLock);
    if (neck) {
        // Dividing by the scale turns the neck's position into cloth units: at 0.05, a height of
        // 1.5 becomes 30.
        const Vec3 n = neck->Position() * (1.0f / scale);
        Log::Info("{}", n);
        for (size_t i = 0; i < anchorList.size(); ++i) {
            ClothParticle& particle = particles[anchorList[i]];
            if (!completed[i]) {
                Log::Info("finding distance");
                particle.fixedDistance = particle.pos - n;
                completed[i] = true;
            }
            particle.pos = n + particle.fixedDistance;
        }
    }
    // At a desk, the other mouse button lifts the pinned corners.
    if (Keys::WentDown(KeyCode::MouseRight)) {
        for (ClothParticle& particle : particles) {
            if (!particle.movable) particle.pos += Vec3(1.0f) / scale;
        }
    }
    if (Position() != prevPos) {
        Log::Info("moved");
        for (ClothParticle& particle : particles) {
            // Undoes the last step and leaves no difference between the two positions, so the next
            // step starts from rest.
            if (particle.movable) particle.pos = particle.old_pos;
        }
    }
    prevPos = Position();
}

void DynamicCloth::hit(Vec2 uv, Vec3 dir) {
    addHole(uv);
    if (!Simulates()) return;
    const std::scoped_lock lock(particleLock);
    // The force waits in each particle until the next step, which multiplies it by the step time:
    // a `dir` of length 3 shifts movable particles by 60 / 60 = 1 unit at 60 steps a second.
    clothThread->AddForce(dir * 20.0f);
}

void DynamicCloth::addHole(Vec2 uv) {
    if (bulletHole.empty()) {
        Log::Error("[Error] bullethole textures not set for {}", Name());
        return;
    }
    if (!maskTexture) return;
    const std::shared_ptr<Texture>& image = bulletHole[PickHole()];
    if (!image) return;
    const int hw = image->Width();
    const int hh = image->Height();
    bulletHoleColors.clear();
    for (int y = 0; y < hh; ++y) {
        for (int x = 0; x < hw; ++x) bulletHoleColors.push_back(image->GetPixel(x, y));
    }
    // Clamping does not remove a NaN, and converting one to int is undefined.
    if (!IsFinite(uv.x) || !IsFinite(uv.y)) return;
    Texture& mask = *maskTexture;
    // A coordinate outside [0, 1] would start the block outside the mask.
    const int cx = std::clamp(int(std::clamp(uv.x, 0.0f, 1.0f) * float(mask.Width())), 0, mask.Width() - 1);
    const int cy = std::clamp(int(std::clamp(uv.y, 0.0f, 1.0f) * float(mask.Height())), 0, mask.Height() - 1);
    Log::Info("cooreds: {}", uv);
    Log::Info("uv_x: {}", cx);
    Log::Info("uv_y: {}", cy);
    // A hole that overhangs an edge is cut off there, each of its pixels kept at its own place.
    const int left = cx - hw / 2;
    const int top = cy - hh / 2;
    for (int y = std::max(0, -top); y < hh && top + y < mask.Height(); ++y) {
        for (int x = std::max(0, -left); x < hw && left + x < mask.Width(); ++x) {
            Color pixel = mask.GetPixel(left + x, top + y);
            // Taking the lower alpha means that a new hole never fills in an older one it
            // overlaps; the mask's colour stays.
            pixel.a = std::min(pixel.a, bulletHoleColors[size_t(y) * size_t(hw) + size_t(x)].a);
            mask.SetPixel(left + x, top + y, pixel);
        }
    }
    mask.Changed();
}

void DynamicCloth::OnDestroy() {
    Log::Info("on destroy");
    StopThread();
}

// The worker reads this component, so it ends before the component does.
void DynamicCloth::StopThread() {
    if (clothThread) clothThread->Stop();
}

void DynamicCloth::SetupHanging(std::shared_ptr<Material> material) {
    clothMaterial = std::move(material);
    const Vec3 o = Position();
    const Vec3 a{25, 0, 0};
    const Vec3 b{0, 30, 0};
    points = {o - a + b, o + a + b, o + a - b, o - a - b};
    anchors[0] = anchors[1] = true;
    numParticlesWide = 4;
    numParticlesHigh = 8;
    windDirection = {0.3f, -1.0f, 0.3f};
    BuildCloth();
}

void DynamicCloth::SetupTarp(std::shared_ptr<Material> material) {
    clothMaterial = std::move(material);
    const Vec3 o = Position();
    const Vec3 a{25, 0, 0};
    const Vec3 b{0, 0, 25};
    points = {o - a + b, o + a + b, o + a - b, o - a - b};
    anchors = {true, true, true, true};
    numParticlesWide = 6;
    numParticlesHigh = 6;
    windDirection = {0.5f, 0.0f, 0.5f};
    // Also lengthens the time between uploads, to fewer than 29 a second.
    timeStep = 0.035f;
    windSpeed = 8.0f;
    constraintIterations = 4;
    BuildCloth();
}

void DynamicCloth::SetupFlag(std::shared_ptr<Material> material) {
    clothMaterial = std::move(material);
    const Vec3 o = Position();
    const Vec3 a{20, 0, 0};
    const Vec3 b{0, 10, 0};
    points = {o + a + b, o - a + b, o - a - b, o + a - b};
    // The corners start on the +x side here, so P1 and P2 are the two ends of the -x edge, and the
    // flag hangs from that edge.
    anchors[1] = anchors[2] = true;
    numParticlesWide = 8;
    numParticlesHigh = 4;
    windDirection = {1.0f, 0.0f, 0.01f};
    windSpeed = 4.0f;
    BuildCloth();
}

}  // namespace qh
