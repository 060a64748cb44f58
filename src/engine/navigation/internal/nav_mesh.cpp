#include "engine/navigation/internal/nav_mesh.h"

#include <DetourCommon.h>

#include <algorithm>
#include <utility>

#include "engine/navigation/internal/bake.h"

namespace qh {
namespace {

constexpr int kMaxSearchNodes = 8192;
constexpr float kMinLinkCost = 0.01f;

Vec3 PointAt(const float* coordinates, unsigned index) {
    return {coordinates[3 * index], coordinates[3 * index + 1], coordinates[3 * index + 2]};
}

}  // namespace

NavMesh::NavMesh(std::unique_ptr<dtNavMesh> baked, int linkCount)
    : mesh(std::move(baked)), links(linkCount), linkPolygons(linkCount) {
    query.init(mesh.get(), kMaxSearchNodes);
    const dtMeshTile* tile = std::as_const(*mesh).getTile(0);
    for (const dtOffMeshConnection& link : std::span(tile->offMeshCons, tile->header->offMeshConCount)) {
        linkPolygons[link.userId] = mesh->getPolyRefBase(tile) | link.poly;
    }
}

std::optional<MeshPoint> NavMesh::Nearest(Vec3 point, float radius) const {
    if (!IsFinite(point) || !(radius >= 0.0f)) return {};
    dtQueryFilter ground;
    ground.setIncludeFlags(kGroundFlag);
    const Vec3 reach{std::min(radius, 1e4f)};
    MeshPoint nearest;
    query.findNearestPoly(&point.x, &reach.x, &ground, &nearest.polygon, &nearest.position.x);
    if (!nearest.polygon || Distance(point, nearest.position) > radius) return {};
    return nearest;
}

Vec3 NavMesh::NormalAt(const MeshPoint& point) const {
    const dtMeshTile* tile = nullptr;
    const dtPoly* polygon = nullptr;
    mesh->getTileAndPolyByRefUnsafe(point.polygon, &tile, &polygon);
    const dtPolyDetail& detail = tile->detailMeshes[polygon - tile->polys];
    const auto corner = [&](unsigned triangle, int which) {
        const unsigned index = tile->detailTris[4 * (detail.triBase + triangle) + which];
        return index < polygon->vertCount ? PointAt(tile->verts, polygon->verts[index])
                                          : PointAt(tile->detailVerts, detail.vertBase + index - polygon->vertCount);
    };

    // A point on the polygon's rim may round to just outside every triangle.
    const Vec3 middle = (corner(0, 0) + corner(0, 1) + corner(0, 2)) / 3.0f;
    const Vec3 inside = MoveTowards(point.position, middle, 0.01f);
    for (unsigned i = 0; i < detail.triCount; ++i) {
        const Vec3 a = corner(i, 0), b = corner(i, 1), c = corner(i, 2);
        float height = 0.0f;
        if (!dtClosestHeightPointTriangle(&inside.x, &a.x, &b.x, &c.x, height)) continue;
        const Vec3 normal = Normalized(Cross(b - a, c - a));
        return normal * Sign(normal.y);
    }
    return kUp;
}

bool NavMesh::LinkConnects(int index) const {
    const dtMeshTile* tile = nullptr;
    const dtPoly* polygon = nullptr;
    if (dtStatusFailed(mesh->getTileAndPolyByRef(linkPolygons[index], &tile, &polygon))) return false;
    return polygon->firstLink != DT_NULL_LINK && tile->links[polygon->firstLink].next != DT_NULL_LINK;
}

int NavMesh::LinkIndex(dtPolyRef polygon) const {
    return int(mesh->getOffMeshConnectionByRef(polygon)->userId);
}

void NavMesh::SetLink(int index, LinkState state) {
    state.cost = std::max(state.cost, kMinLinkCost);
    if (links[index] == state) return;
    links[index] = state;
    mesh->setPolyFlags(linkPolygons[index], state.open ? kLinkFlag : 0);
    PriceLinks();
    ++revision;
}

// The search prices areas and not polygons, so each distinct cost becomes an area. It also assumes that no metre
// costs less than 1, so all costs are scaled to make that true.
void NavMesh::PriceLinks() {
    std::vector<float> costs{1.0f};
    for (size_t i = 0; i < links.size(); ++i) {
        const size_t area = std::ranges::find(costs, links[i].cost) - costs.begin();
        if (area == costs.size() && area < DT_MAX_AREAS) costs.push_back(links[i].cost);
        mesh->setPolyArea(linkPolygons[i], area < DT_MAX_AREAS ? area : 0);
    }
    const float cheapest = std::ranges::min(costs);
    for (size_t area = 0; area < costs.size(); ++area) filter.setAreaCost(int(area), costs[area] / cheapest);
}

const dtQueryFilter& NavMesh::Filter(int areaMask) {
    filter.setIncludeFlags(areaMask & (kGroundFlag | kLinkFlag));
    return filter;
}

}  // namespace qh
