/*
 * Bakes the scene's colliders into a mesh and hands out the mesh of the surface that was enabled
 * last. A surface bakes once, on its start or on an earlier request for its mesh. The list of
 * links taken at the bake keeps its order from then on, because mesh and agents refer to a link by
 * its index there.
 */
#include "engine/navigation/nav_surface.h"

#include "engine/navigation/internal/bake.h"
#include "engine/navigation/internal/nav_mesh.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/loading/scenes.h"

namespace qh {
namespace {

// The last entry is the current one; when it is disabled, the one enabled before it takes over
// again.
std::vector<NavSurface*> surfaces;

std::vector<BakeInput::Shape> ShapesOn(LayerMask layers) {
    std::vector<BakeInput::Shape> shapes;
    for (const Ref<Collider> collider : Scenes::FindAll<Collider>()) {
        if (!collider->IsEnabled() || collider->IsTrigger() || (collider->Layers() & layers) == LayerMask()) continue;
        if (collider->GetComponentInParent<RigidBody>()) continue;
        BakeInput::Shape shape;
        shape.convex = collider.As<BoxCollider>() || collider.As<SphereCollider>() || collider.As<CapsuleCollider>();
        collider->AppendTriangles(shape.triangles);
        if (!shape.triangles.empty()) shapes.push_back(std::move(shape));
    }
    return shapes;
}

}  // namespace

void NavSurface::Describe(Type<NavSurface>& type) {
    // Early, so that an agent finds the mesh in its own first hooks.
    QH_FIELDS(type.Early(), settings, size, layers);
}

void BakeSettings::Describe(Type<BakeSettings>& type) {
    QH_FIELDS(type, agentRadius, agentHeight, stepHeight, maxSlope, cellSize);
}

const std::shared_ptr<NavMesh>& NavSurface::CurrentMesh() {
    static const std::shared_ptr<NavMesh> kNone;
    if (surfaces.empty()) return kNone;
    surfaces.back()->BakeOnce();
    return surfaces.back()->mesh;
}

Ref<OffMeshLink> NavSurface::CurrentLink(int index) {
    return At(surfaces.back()->links, index);
}

void NavSurface::RefreshLinks() {
    const std::shared_ptr<NavMesh>& current = CurrentMesh();
    if (!current) return;
    int index = 0;
    // The index moves on for a destroyed link too, which is set closed, so that the links after it
    // keep their numbers from the bake. A negative or non-finite cost becomes 1, the price of
    // ground.
    for (const Ref<OffMeshLink> link : surfaces.back()->links) {
        const bool open = link && link->IsEnabled() && link->GetObject().IsActive();
        const bool priced = link && IsFinite(link->costOverride) && link->costOverride >= 0.0f;
        current->SetLink(index++, {open, priced ? link->costOverride : 1.0f});
    }
}

void NavSurface::OnEnable() {
    surfaces.push_back(this);
}

void NavSurface::OnStart() {
    BakeOnce();
}

void NavSurface::OnDisable() {
    std::erase(surfaces, this);
}

void NavSurface::BakeOnce() {
    // The flag is set before the work, so a failed bake is logged once and not tried again on each
    // request.
    if (std::exchange(baked, true)) return;
    BakeInput input{settings, Bounds::FromSize(Position(), size), ShapesOn(layers)};
    // Inactive links are baked in as well; otherwise one that is switched on later would have no
    // index to open.
    links = Scenes::FindAll<OffMeshLink>(Inactive::Include);
    for (const Ref<OffMeshLink> link : links) {
        input.links.push_back({link->Position(), link->GetObject().TransformPoint(link->end), link->bidirectional});
    }

    BakeResult result = Bake(input);
    if (!result.mesh) return Log::Error("[NavSurface] No mesh for \"{}\": {}.", GetObject().Path(), result.error);
    mesh = std::make_shared<NavMesh>(std::move(result.mesh), int(links.size()));
    for (int i = 0; i < int(links.size()); ++i) {
        if (mesh->LinkConnects(i)) continue;
        Log::Warning("[NavSurface] An end of the link \"{}\" is off the mesh.", links[i]->GetObject().Path());
    }
}

}  // namespace qh
