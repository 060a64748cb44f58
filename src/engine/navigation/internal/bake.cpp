#include "engine/navigation/internal/bake.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>

namespace qh {
namespace {

constexpr float kCellHeight = 0.05f;
constexpr float kMaxCells = 16e6f;
constexpr float kMinIslandArea = 1.5f;  // square metres: leaves out the tops of crates and barrels
constexpr float kMaxEdgeLength = 6.0f;  // the search measures between edge midpoints, so long edges mislead it
constexpr float kMaxEdgeError = 1.3f;   // cells
constexpr float kLinkReach = 1.0f;      // how far from the mesh a link may end

template <class T>
using Owned = std::unique_ptr<T, void (*)(T*)>;

bool Valid(const BakeSettings& settings) {
    const auto within = [](float value, float min, float max) { return value >= min && value <= max; };
    return within(settings.agentRadius, 0.0f, 2.0f) && within(settings.agentHeight, 0.2f, 10.0f) &&
           within(settings.stepHeight, 0.0f, 10.0f) && within(settings.maxSlope, 0.0f, 89.0f) &&
           within(settings.cellSize, 0.02f, 2.0f);
}

/// An axis-aligned box that starts out empty.
struct Extent {
    void Add(const std::vector<Triangle>& triangles) {
        for (const auto& [a, b, c] : triangles) {
            min = glm::min(glm::min(min, a), glm::min(b, c));
            max = glm::max(glm::max(max, a), glm::max(b, c));
        }
    }
    bool Empty() const { return !glm::all(glm::lessThanEqual(min, max)); }

    Vec3 min{kMaxFloat};
    Vec3 max{-kMaxFloat};
};

/// Turns shapes into voxels, the voxels into walkable regions, and those into polygons.
class Baker {
public:
    Baker(const BakeSettings& settings, const Extent& extent)
        : settings(settings),
          extent(extent),
          height(CeilToInt(settings.agentHeight / kCellHeight)),
          climb(RoundToInt(settings.stepHeight / kCellHeight)) {}

    bool Voxelise(const std::vector<BakeInput::Shape>& shapes);
    bool FindPolygons();
    std::unique_ptr<dtNavMesh> Assemble(const std::vector<BakeInput::Link>& links);

private:
    bool Rasterise(const BakeInput::Shape& shape, rcHeightfield& into);
    bool RasteriseSolid(const BakeInput::Shape& shape);
    int Cells(float metres) const { return RoundToInt(metres / settings.cellSize); }

    const BakeSettings settings;
    const Extent extent;
    const int height;  // cells
    const int climb;   // cells

    rcContext context{false};
    Owned<rcHeightfield> voxels{rcAllocHeightfield(), rcFreeHeightField};
    Owned<rcPolyMesh> polygons{rcAllocPolyMesh(), rcFreePolyMesh};
    Owned<rcPolyMeshDetail> detail{rcAllocPolyMeshDetail(), rcFreePolyMeshDetail};
};

bool Baker::Rasterise(const BakeInput::Shape& shape, rcHeightfield& into) {
    const float minUp = std::cos(settings.maxSlope * kDegToRad);
    for (const Triangle& triangle : shape.triangles) {
        const unsigned char area = Normalized(triangle.AreaNormal()).y >= minUp ? RC_WALKABLE_AREA : RC_NULL_AREA;
        if (!rcRasterizeTriangle(&context, &triangle.a.x, &triangle.b.x, &triangle.c.x, area, into, 1)) return false;
    }
    return true;
}

// Fills each column from the shape's bottom to its top, or the floor inside every house-sized box would be walkable.
bool Baker::RasteriseSolid(const BakeInput::Shape& shape) {
    Extent own;
    own.Add(shape.triangles);
    const auto cellOf = [&](Vec3 point) {
        const Vec3 cell = (point - extent.min) / settings.cellSize;
        return glm::ivec2(Clamp(FloorToInt(cell.x), 0, voxels->width - 1),
                          Clamp(FloorToInt(cell.z), 0, voxels->height - 1));
    };
    const glm::ivec2 first = cellOf(own.min);
    const glm::ivec2 count = cellOf(own.max) - first + 1;
    const Vec3 min = extent.min + Vec3(first.x, 0, first.y) * settings.cellSize;
    // The skin reaches the shape's own top, so that a shape which rises out of the limits still fills its columns.
    const Vec3 max{min.x + float(count.x) * settings.cellSize, std::max(extent.max.y, own.max.y + kCellHeight),
                   min.z + float(count.y) * settings.cellSize};
    // Only a shape that the limits cut off is cut: the extent's top is one cell above the tallest shape otherwise.
    const bool risesOut = own.max.y > extent.max.y - 0.5f * kCellHeight;
    const int ceiling = std::max(FloorToInt((extent.max.y - extent.min.y) / kCellHeight), 1);

    const Owned<rcHeightfield> skin{rcAllocHeightfield(), rcFreeHeightField};
    if (!rcCreateHeightfield(&context, *skin, count.x, count.y, &min.x, &max.x, settings.cellSize, kCellHeight) ||
        !Rasterise(shape, *skin)) {
        return false;
    }
    for (int i = 0; i < count.x * count.y; ++i) {
        const rcSpan* bottom = skin->spans[i];
        if (!bottom) continue;
        const rcSpan* top = bottom;
        while (top->next) top = top->next;
        // A top beyond the limits is no ground to stand on.
        const bool cut = risesOut && top->smax > unsigned(ceiling);
        if (risesOut && bottom->smin >= unsigned(ceiling)) continue;
        if (!rcAddSpan(&context, *voxels, first.x + i % count.x, first.y + i / count.x, bottom->smin,
                       cut ? ceiling : top->smax, cut ? RC_NULL_AREA : top->area, 1)) {
            return false;
        }
    }
    return true;
}

bool Baker::Voxelise(const std::vector<BakeInput::Shape>& shapes) {
    const Vec3 size = extent.max - extent.min;
    if (!rcCreateHeightfield(&context, *voxels, std::max(Cells(size.x), 1), std::max(Cells(size.z), 1), &extent.min.x,
                             &extent.max.x, settings.cellSize, kCellHeight)) {
        return false;
    }
    for (const BakeInput::Shape& shape : shapes) {
        if (!(shape.convex ? RasteriseSolid(shape) : Rasterise(shape, *voxels))) return false;
    }
    rcFilterLowHangingWalkableObstacles(&context, climb, *voxels);
    rcFilterLedgeSpans(&context, height, climb, *voxels);
    rcFilterWalkableLowHeightSpans(&context, height, *voxels);
    return true;
}

bool Baker::FindPolygons() {
    const Owned<rcCompactHeightfield> floors{rcAllocCompactHeightfield(), rcFreeCompactHeightfield};
    const Owned<rcContourSet> contours{rcAllocContourSet(), rcFreeContourSet};
    const int minIsland = RoundToInt(kMinIslandArea / Square(settings.cellSize));
    return rcBuildCompactHeightfield(&context, height, climb, *voxels, *floors) &&
           rcErodeWalkableArea(&context, Cells(settings.agentRadius), *floors) &&
           rcBuildDistanceField(&context, *floors) && rcBuildRegions(&context, *floors, 0, minIsland, 8 * minIsland) &&
           rcBuildContours(&context, *floors, kMaxEdgeError, Cells(kMaxEdgeLength), *contours) &&
           contours->nconts > 0 && rcBuildPolyMesh(&context, *contours, DT_VERTS_PER_POLYGON, *polygons) &&
           polygons->npolys > 0 &&
           rcBuildPolyMeshDetail(&context, *polygons, *floors, 6.0f * settings.cellSize, kCellHeight, *detail);
}

std::unique_ptr<dtNavMesh> Baker::Assemble(const std::vector<BakeInput::Link>& links) {
    std::fill_n(polygons->flags, polygons->npolys, kGroundFlag);
    std::fill_n(polygons->areas, polygons->npolys, 0);

    std::vector<Vec3> ends;
    std::vector<unsigned char> directions;
    std::vector<unsigned> ids;
    for (const BakeInput::Link& link : links) {
        ends.insert(ends.end(), {link.start, link.end});
        directions.push_back(link.bidirectional ? DT_OFFMESH_CON_BIDIR : 0);
        ids.push_back(unsigned(ids.size()));
    }
    const std::vector<float> reaches(links.size(), kLinkReach);
    const std::vector<unsigned short> flags(links.size(), kLinkFlag);
    const std::vector<unsigned char> areas(links.size(), 0);

    dtNavMeshCreateParams params{
        .verts = polygons->verts,
        .vertCount = polygons->nverts,
        .polys = polygons->polys,
        .polyFlags = polygons->flags,
        .polyAreas = polygons->areas,
        .polyCount = polygons->npolys,
        .nvp = polygons->nvp,
        .detailMeshes = detail->meshes,
        .detailVerts = detail->verts,
        .detailVertsCount = detail->nverts,
        .detailTris = detail->tris,
        .detailTriCount = detail->ntris,
        .offMeshConVerts = reinterpret_cast<const float*>(ends.data()),
        .offMeshConRad = reaches.data(),
        .offMeshConFlags = flags.data(),
        .offMeshConAreas = areas.data(),
        .offMeshConDir = directions.data(),
        .offMeshConUserID = ids.data(),
        .offMeshConCount = int(links.size()),
        .bmin = {extent.min.x, extent.min.y, extent.min.z},
        .bmax = {extent.max.x, extent.max.y, extent.max.z},
        .walkableHeight = settings.agentHeight,
        .walkableRadius = settings.agentRadius,
        .walkableClimb = settings.stepHeight,
        .cs = settings.cellSize,
        .ch = kCellHeight,
        .buildBvTree = true,
    };
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) return nullptr;

    auto mesh = std::make_unique<dtNavMesh>();
    if (dtStatusSucceed(mesh->init(data, size, DT_TILE_FREE_DATA))) return mesh;
    dtFree(data);
    return nullptr;
}

}  // namespace

BakeResult Bake(const BakeInput& input) {
    constexpr const char* kNoGround = "there is no walkable ground";
    if (!Valid(input.settings)) return {.error = "a setting is out of range"};

    Extent extent;
    for (const BakeInput::Shape& shape : input.shapes) extent.Add(shape.triangles);
    extent.min = glm::max(extent.min, input.limits.Min());
    extent.max = glm::min(extent.max, input.limits.Max());
    if (extent.Empty()) return {.error = kNoGround};
    extent.max.y += kCellHeight;

    const Vec3 size = extent.max - extent.min;
    if (size.x * size.z / Square(input.settings.cellSize) > kMaxCells || size.y / kCellHeight > RC_SPAN_MAX_HEIGHT) {
        return {.error = "the level is too large for its cell size"};
    }

    Baker baker(input.settings, extent);
    if (!baker.Voxelise(input.shapes) || !baker.FindPolygons()) return {.error = kNoGround};
    std::unique_ptr<dtNavMesh> mesh = baker.Assemble(input.links);
    if (!mesh) return {.error = "the mesh has too many corners"};
    return {.mesh = std::move(mesh)};
}

}  // namespace qh
