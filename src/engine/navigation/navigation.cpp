/*
 * Answers questions about the current mesh without an agent, and registers the navigation
 * components and their step with the engine. Queries that take a point first snap it to the
 * nearest place on the mesh, and give an empty result or -1 when there is no mesh or no such
 * place. Those whose answer depends on open links call RefreshLinks first, so a link changed
 * earlier in the same frame already counts.
 */
#include "engine/navigation/navigation.h"

#include "engine/navigation/internal/bake.h"
#include "engine/navigation/internal/nav_mesh.h"
#include "engine/navigation/nav_agent.h"
#include "engine/navigation/nav_surface.h"
#include "engine/scene/frame.h"

namespace qh {

std::optional<NavHit> Navigation::SamplePosition(Vec3 point, float radius, int areaMask) {
    const std::shared_ptr<NavMesh>& mesh = NavSurface::CurrentMesh();
    // A mask without the ground bit matches nothing, whatever else it allows.
    if (!mesh || !(areaMask & kGroundFlag)) return {};
    const std::optional<MeshPoint> nearest = mesh->Nearest(point, radius);
    if (!nearest) return {};
    return NavHit{nearest->position, mesh->NormalAt(*nearest), Distance(point, nearest->position)};
}

std::vector<NavPiece> Navigation::Pieces() {
    NavSurface::RefreshLinks();
    const std::shared_ptr<NavMesh>& mesh = NavSurface::CurrentMesh();
    return mesh ? mesh->FindPieces().pieces : std::vector<NavPiece>{};
}

int Navigation::PieceAt(Vec3 point, float radius) {
    NavSurface::RefreshLinks();
    const std::shared_ptr<NavMesh>& mesh = NavSurface::CurrentMesh();
    if (!mesh) return -1;
    const std::optional<MeshPoint> nearest = mesh->Nearest(point, radius);
    if (!nearest) return -1;
    return mesh->FindPieces().pieceOf[size_t(mesh->PolygonIndex(nearest->polygon))];
}

std::vector<Vec3> Navigation::FindPath(Vec3 from, Vec3 to, float radius, int areaMask) {
    constexpr int kMaxPolygons = 512;
    constexpr int kMaxCorners = 128;
    NavSurface::RefreshLinks();
    const std::shared_ptr<NavMesh>& mesh = NavSurface::CurrentMesh();
    if (!mesh) return {};
    const std::optional<MeshPoint> start = mesh->Nearest(from, radius);
    const std::optional<MeshPoint> end = mesh->Nearest(to, radius);
    if (!start || !end) return {};

    const dtQueryFilter& filter = mesh->Filter(areaMask);
    std::vector<dtPolyRef> polygons(kMaxPolygons);
    int count = 0;
    const dtStatus found = mesh->Query().findPath(start->polygon, end->polygon, &start->position.x, &end->position.x,
                                                  &filter, polygons.data(), &count, kMaxPolygons);
    // Detour also reports success for a path that only gets as near as it can. The two points are
    // joined only if the last polygon is the end's own, so a partial path counts as none.
    if (dtStatusFailed(found) || count == 0 || polygons[size_t(count - 1)] != end->polygon) return {};

    std::vector<Vec3> corners(kMaxCorners);
    int cornerCount = 0;
    mesh->Query().findStraightPath(&start->position.x, &end->position.x, polygons.data(), count, &corners[0].x, nullptr,
                                   nullptr, &cornerCount, kMaxCorners);
    corners.resize(size_t(cornerCount));
    return corners;
}

void InstallNavigation() {
    Types::Register<NavSurface, NavAgent, OffMeshLink>();
    Frame::Add(Phase::Navigation, NavAgent::StepAll);
}

}  // namespace qh
