/*
 * Wraps one baked Detour mesh and answers questions about it: the nearest ground to a point, the
 * slope there, which parts hang together, and what each link costs. Everything reads tile 0 alone,
 * so a polygon's index within that tile identifies it throughout. SetLink is the way link states
 * change; it writes flags and areas into the mesh, reprices the shared filter and raises the
 * revision, which tells a route that its plan is out of date. Searches run through the query with
 * the filter that Filter hands out.
 */
#include "engine/navigation/internal/nav_mesh.h"

#include <DetourCommon.h>

#include <algorithm>
#include <utility>

#include "engine/navigation/internal/bake.h"

namespace qh {
namespace {

// Size of the query's node pool. A search that uses it up ends with the best partial path it has
// found.
constexpr int kMaxSearchNodes = 8192;
// Above zero, so that PriceLinks can divide by the cheapest cost; ground then costs at most 1 /
// 0.01 = 100.
constexpr float kMinLinkCost = 0.01f;

Vec3 PointAt(const float* coordinates, unsigned index) {
    return {coordinates[3 * index], coordinates[3 * index + 1], coordinates[3 * index + 2]};
}

}  // namespace

// Every user id in the tile must be below `linkCount`, since it indexes `linkPolygons` directly.
// Links that the tile doesn't hold keep the polygon 0, which Detour's checked lookups refuse.
NavMesh::NavMesh(std::unique_ptr<dtNavMesh> baked, int linkCount)
    : mesh(std::move(baked)), links(linkCount), linkPolygons(linkCount) {
    query.init(mesh.get(), kMaxSearchNodes);
    // Detour's non-const getTile is private, so the mesh has to be const here for the public one
    // to be chosen.
    const dtMeshTile* tile = std::as_const(*mesh).getTile(0);
    for (const dtOffMeshConnection& link : std::span(tile->offMeshCons, tile->header->offMeshConCount)) {
        // The base reference has polygon index 0 in its low bits, so OR puts the link's index
        // there.
        linkPolygons[link.userId] = mesh->getPolyRefBase(tile) | link.poly;
    }
}

std::optional<MeshPoint> NavMesh::Nearest(Vec3 point, float radius) const {
    // Written as a negation so that a NaN radius is refused too.
    if (!IsFinite(point) || !(radius >= 0.0f)) return {};
    dtQueryFilter ground;
    ground.setIncludeFlags(kGroundFlag);
    // Detour needs a finite box, so even an infinite radius is cut to 10000.
    const Vec3 reach{std::min(radius, 1e4f)};
    MeshPoint nearest;
    query.findNearestPoly(&point.x, &reach.x, &ground, &nearest.polygon, &nearest.position.x);
    // The search covers a box, whose corners lie beyond the radius: with a radius of 3, up to
    // about 5.2 away.
    if (!nearest.polygon || Distance(point, nearest.position) > radius) return {};
    return nearest;
}

// The point must be on a ground polygon, as those from Nearest are: the lookup doesn't check the
// reference, and link polygons have no detail mesh.
Vec3 NavMesh::NormalAt(const MeshPoint& point) const {
    const dtMeshTile* tile = nullptr;
    const dtPoly* polygon = nullptr;
    mesh->getTileAndPolyByRefUnsafe(point.polygon, &tile, &polygon);
    const dtPolyDetail& detail = tile->detailMeshes[polygon - tile->polys];
    const auto corner = [&](unsigned triangle, int which) {
        // Each detail triangle takes four bytes, three corner indices and a byte of flags. Indices
        // below `vertCount` are the polygon's own corners and the rest are extra detail vertices:
        // with 5 corners, index 6 is the detail vertex `vertBase + 1`.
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
        // Turned to point up whatever the winding of the triangle.
        return normal * Sign(normal.y);
    }
    return kUp;
}

NavMesh::Pieces NavMesh::FindPieces() const {
    const dtMeshTile* tile = std::as_const(*mesh).getTile(0);
    const std::span<const dtPoly> polygons(tile->polys, size_t(tile->header->polyCount));
    // SetLink gives a closed link no flags, so it joins nothing here.
    const auto passable = [&](size_t index) { return (polygons[index].flags & (kGroundFlag | kLinkFlag)) != 0; };

    // A link leads one way, but joins its two ends into one piece all the same.
    std::vector<int> root(polygons.size());
    for (size_t i = 0; i < root.size(); ++i) root[i] = int(i);
    // Follows parents to the root of a set, and shortens the chain on the way by pointing entries
    // at their grandparents.
    const auto find = [&](int index) {
        while (root[size_t(index)] != index) index = root[size_t(index)] = root[size_t(root[size_t(index)])];
        return index;
    };
    for (size_t i = 0; i < polygons.size(); ++i) {
        if (!passable(i)) continue;
        for (unsigned link = polygons[i].firstLink; link != DT_NULL_LINK; link = tile->links[link].next) {
            const int next = PolygonIndex(tile->links[link].ref);
            if (next >= 0 && passable(size_t(next))) root[size_t(find(int(i)))] = find(next);
        }
    }

    Pieces found;
    found.pieceOf.assign(polygons.size(), -1);
    std::vector<int> pieceOfRoot(polygons.size(), -1);
    for (size_t i = 0; i < polygons.size(); ++i) {
        const dtPoly& polygon = polygons[i];
        if (!(polygon.flags & kGroundFlag)) continue;
        int& piece = pieceOfRoot[size_t(find(int(i)))];
        if (piece < 0) {
            piece = int(found.pieces.size());
            found.pieces.emplace_back();
        }
        found.pieceOf[i] = piece;
        Vec3 middle;
        float twice = 0.0f;
        for (unsigned v = 0; v < polygon.vertCount; ++v) {
            const Vec3 a = PointAt(tile->verts, polygon.verts[v]);
            const Vec3 b = PointAt(tile->verts, polygon.verts[(v + 1) % polygon.vertCount]);
            // Shoelace sum on the xz plane, so a slope counts by its footprint. A 2 by 2 square
            // sums to 8 or -8 by its winding, and halving the absolute value gives 4.
            twice += a.x * b.z - b.x * a.z;
            middle += a / float(polygon.vertCount);
        }
        NavPiece& grown = found.pieces[size_t(piece)];
        // The piece's point is the middle of its first polygon that has an area.
        if (grown.area == 0.0f) grown.point = middle;
        grown.area += std::abs(twice) * 0.5f;
    }

    std::vector<int> order(found.pieces.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    std::ranges::stable_sort(order,
                             [&](int a, int b) { return found.pieces[size_t(a)].area > found.pieces[size_t(b)].area; });
    // `order` lists old indices by size and `rank` is its inverse. Areas 5, 20, 8 give order 1, 2,
    // 0 and rank 2, 0, 1, so polygons of old piece 0 now belong to piece 2.
    std::vector<int> rank(order.size());
    std::vector<NavPiece> sorted;
    for (size_t i = 0; i < order.size(); ++i) {
        rank[size_t(order[i])] = int(i);
        sorted.push_back(found.pieces[size_t(order[i])]);
    }
    for (int& piece : found.pieceOf) {
        if (piece >= 0) piece = rank[size_t(piece)];
    }
    found.pieces = std::move(sorted);
    return found;
}

int NavMesh::PolygonIndex(dtPolyRef polygon) const {
    const dtMeshTile* tile = nullptr;
    const dtPoly* found = nullptr;
    if (dtStatusFailed(mesh->getTileAndPolyByRef(polygon, &tile, &found))) return -1;
    return int(found - tile->polys);
}

bool NavMesh::LinkConnects(int index) const {
    const dtMeshTile* tile = nullptr;
    const dtPoly* polygon = nullptr;
    if (dtStatusFailed(mesh->getTileAndPolyByRef(linkPolygons[index], &tile, &polygon))) return false;
    // A link's polygon has one entry in its list for each end that was attached, also when it is
    // one-way, so two entries mean both ends.
    return polygon->firstLink != DT_NULL_LINK && tile->links[polygon->firstLink].next != DT_NULL_LINK;
}

// The polygon must be a link, since the lookup gives null for ground; IsLink tells.
int NavMesh::LinkIndex(dtPolyRef polygon) const {
    return int(mesh->getOffMeshConnectionByRef(polygon)->userId);
}

void NavMesh::SetLink(int index, LinkState state) {
    // Clamped before the comparison, so that repeating a cost that is too low counts as no change
    // and leaves existing plans valid.
    state.cost = std::max(state.cost, kMinLinkCost);
    if (links[index] == state) return;
    links[index] = state;
    // A polygon without flags passes no filter, which closes the link to searches.
    mesh->setPolyFlags(linkPolygons[index], state.open ? kLinkFlag : 0);
    PriceLinks();
    ++revision;
}

// The search prices areas and not polygons, so each distinct cost becomes an area. It also assumes that no metre
// costs less than 1, so all costs are scaled to make that true.
void NavMesh::PriceLinks() {
    // Area 0 always stands for cost 1. Links of equal cost share an area, as Detour has only
    // DT_MAX_AREAS of them.
    std::vector<float> costs{1.0f};
    for (size_t i = 0; i < links.size(); ++i) {
        const size_t area = std::ranges::find(costs, links[i].cost) - costs.begin();
        if (area == costs.size() && area < DT_MAX_AREAS) costs.push_back(links[i].cost);
        mesh->setPolyArea(linkPolygons[i], area < DT_MAX_AREAS ? area : 0);
    }
    const float cheapest = std::ranges::min(costs);
    // With a link at 0.5, ground becomes 2 and the link 1: the ratio stays and the minimum is 1.
    for (size_t area = 0; area < costs.size(); ++area) filter.setAreaCost(int(area), costs[area] / cheapest);
}

// There is one filter for all callers, and the mask set here lasts only until the next call.
const dtQueryFilter& NavMesh::Filter(int areaMask) {
    filter.setIncludeFlags(areaMask & (kGroundFlag | kLinkFlag));
    return filter;
}

}  // namespace qh
