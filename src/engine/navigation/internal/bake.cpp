/*
 * Bakes a Detour navigation mesh from shapes, links and settings. Bake first looks for a kept bake
 * whose input is the same to the bit and makes a new mesh of its data. Otherwise Baked checks the
 * settings, finds the extent and takes a Baker through Voxelise, FindPolygons and Assemble, in
 * that order, since each works on what the one before left in the members. MeshOf then gives the
 * bytes to a mesh of its own. The kept bakes are shared state that even a hit reorders, so calls
 * to Bake must not overlap; BakeAnew does not touch them.
 */
#include "engine/navigation/internal/bake.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <span>

namespace qh {
namespace {

constexpr float kCellHeight = 0.05f;
constexpr float kMaxCells = 16e6f;
constexpr float kMinIslandArea = 1.5f;  // square metres: leaves out the tops of crates and barrels
constexpr float kMaxEdgeLength = 6.0f;  // the search measures between edge midpoints, so long edges mislead it
constexpr float kMaxEdgeError = 1.3f;   // cells
constexpr float kLinkReach = 1.0f;      // how far from the mesh a link may end

// Frees with the function given, as Recast's objects come from its own allocator and not from new.
template <class T>
using Owned = std::unique_ptr<T, void (*)(T*)>;

bool Valid(const BakeSettings& settings) {
    // Both ends are in range. A NaN is refused, since its comparisons are false. The least cell
    // size also keeps the later divisions by it sound.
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
    // The corners start inside out, so the first triangle sets both. A box is empty while min is
    // above max on some axis, which is also how two boxes that do not meet come out; a flat floor,
    // with min equal to max in height, is not empty.
    bool Empty() const { return !glm::all(glm::lessThanEqual(min, max)); }

    Vec3 min{kMaxFloat};
    Vec3 max{-kMaxFloat};
};

/// Turns shapes into voxels, the voxels into walkable regions, and those into polygons.
class Baker {
public:
    // Headroom rounds up, so that a figure never gets less than it asks for: 1.72 m is 34.4 cells
    // and becomes 35. The step goes to the nearest cell: 0.42 m is 8.4 and becomes 8.
    Baker(const BakeSettings& settings, const Extent& extent)
        : settings(settings),
          extent(extent),
          height(CeilToInt(settings.agentHeight / kCellHeight)),
          climb(RoundToInt(settings.stepHeight / kCellHeight)) {}

    bool Voxelise(const std::vector<BakeInput::Shape>& shapes);
    bool FindPolygons();
    /// The mesh's data as it was made, before a mesh was made of it.
    std::vector<unsigned char> Assemble(const std::vector<BakeInput::Link>& links);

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
    // The steepest slope as the least upward part of a unit normal. For 45 degrees that is about
    // 0.71, so a triangle at 30 degrees (0.87) can be walked on and one at 60 (0.5) cannot. One
    // that faces down has a negative part and never passes.
    const float minUp = std::cos(settings.maxSlope * kDegToRad);
    for (const Triangle& triangle : shape.triangles) {
        const unsigned char area = Normalized(triangle.AreaNormal()).y >= minUp ? RC_WALKABLE_AREA : RC_NULL_AREA;
        // Triangles that are too steep go in as well, without being walkable, because they still
        // block the way and the headroom.
        if (!rcRasterizeTriangle(&context, &triangle.a.x, &triangle.b.x, &triangle.c.x, area, into, 1)) return false;
    }
    return true;
}

// Fills each column from the shape's bottom to its top, or the floor inside every house-sized box would be walkable.
bool Baker::RasteriseSolid(const BakeInput::Shape& shape) {
    Extent own;
    own.Add(shape.triangles);
    // The column of the main grid that a point falls in, moved to the nearest edge column if the
    // point lies outside.
    const auto cellOf = [&](Vec3 point) {
        const Vec3 cell = (point - extent.min) / settings.cellSize;
        return glm::ivec2(Clamp(FloorToInt(cell.x), 0, voxels->width - 1),
                          Clamp(FloorToInt(cell.z), 0, voxels->height - 1));
    };
    const glm::ivec2 first = cellOf(own.min);
    // Both end columns count: from 3 to 5 there are 3.
    const glm::ivec2 count = cellOf(own.max) - first + 1;
    // The height stays that of the extent's bottom, so spans in the skin count from the same level
    // as those in the main grid and can be copied without a shift.
    const Vec3 min = extent.min + Vec3(first.x, 0, first.y) * settings.cellSize;
    // The skin reaches the shape's own top, so that a shape which rises out of the limits still fills its columns.
    const Vec3 max{min.x + float(count.x) * settings.cellSize, std::max(extent.max.y, own.max.y + kCellHeight),
                   min.z + float(count.y) * settings.cellSize};
    // Only a shape that the limits cut off is cut: the extent's top is one cell above the tallest shape otherwise.
    const bool risesOut = own.max.y > extent.max.y - 0.5f * kCellHeight;
    // The limits' top in cells: 3.07 m of height gives 61. It is at least 1, so that a column
    // which starts in the lowest cell keeps some height when it is cut.
    const int ceiling = std::max(FloorToInt((extent.max.y - extent.min.y) / kCellHeight), 1);

    const Owned<rcHeightfield> skin{rcAllocHeightfield(), rcFreeHeightField};
    if (!rcCreateHeightfield(&context, *skin, count.x, count.y, &min.x, &max.x, settings.cellSize, kCellHeight) ||
        !Rasterise(shape, *skin)) {
        return false;
    }
    for (int i = 0; i < count.x * count.y; ++i) {
        const rcSpan* bottom = skin->spans[i];
        // No triangle of the shape touches this column.
        if (!bottom) continue;
        const rcSpan* top = bottom;
        while (top->next) top = top->next;
        // A top beyond the limits is no ground to stand on.
        const bool cut = risesOut && top->smax > unsigned(ceiling);
        // This column starts at or above the limits' top, so none of it is inside.
        if (risesOut && bottom->smin >= unsigned(ceiling)) continue;
        // Cells run along x first: with 4 columns to a row, i = 6 is column 2 of row 1, then moved
        // by the shape's first cell. A cut column still stands in the way, but its top is not
        // walkable.
        if (!rcAddSpan(&context, *voxels, first.x + i % count.x, first.y + i / count.x, bottom->smin,
                       cut ? ceiling : top->smax, cut ? RC_NULL_AREA : top->area, 1)) {
            return false;
        }
    }
    return true;
}

bool Baker::Voxelise(const std::vector<BakeInput::Shape>& shapes) {
    const Vec3 size = extent.max - extent.min;
    // At least one cell each way, as a narrow level could otherwise round to none.
    if (!rcCreateHeightfield(&context, *voxels, std::max(Cells(size.x), 1), std::max(Cells(size.z), 1), &extent.min.x,
                             &extent.max.x, settings.cellSize, kCellHeight)) {
        return false;
    }
    for (const BakeInput::Shape& shape : shapes) {
        if (!(shape.convex ? RasteriseSolid(shape) : Rasterise(shape, *voxels))) return false;
    }
    // The first filter gives ground back, where an obstacle is low enough to step onto. The other
    // two only take ground away, so it must run before them or it could undo their work.
    rcFilterLowHangingWalkableObstacles(&context, climb, *voxels);
    rcFilterLedgeSpans(&context, height, climb, *voxels);
    rcFilterWalkableLowHeightSpans(&context, height, *voxels);
    return true;
}

bool Baker::FindPolygons() {
    const Owned<rcCompactHeightfield> floors{rcAllocCompactHeightfield(), rcFreeCompactHeightfield};
    const Owned<rcContourSet> contours{rcAllocContourSet(), rcFreeContourSet};
    // From square metres to cells: at the default cell size 1.5 / 0.0225 gives 67. Regions under 8
    // times that, 536 cells, are merged into a neighbour where they can be.
    const int minIsland = RoundToInt(kMinIslandArea / Square(settings.cellSize));
    // Each step reads what the one before it built, and the first to fail ends the chain. The
    // ground is eroded by the agent's radius before regions are made, so a path along an edge
    // keeps the figure clear of the wall. No contours or no polygons counts as failure too.
    return rcBuildCompactHeightfield(&context, height, climb, *voxels, *floors) &&
           rcErodeWalkableArea(&context, Cells(settings.agentRadius), *floors) &&
           rcBuildDistanceField(&context, *floors) && rcBuildRegions(&context, *floors, 0, minIsland, 8 * minIsland) &&
           rcBuildContours(&context, *floors, kMaxEdgeError, Cells(kMaxEdgeLength), *contours) &&
           contours->nconts > 0 && rcBuildPolyMesh(&context, *contours, DT_VERTS_PER_POLYGON, *polygons) &&
           polygons->npolys > 0 &&
           rcBuildPolyMeshDetail(&context, *polygons, *floors, 6.0f * settings.cellSize, kCellHeight, *detail);
}

std::vector<unsigned char> Baker::Assemble(const std::vector<BakeInput::Link>& links) {
    // Detour's usual filter passes only polygons that share a flag with it, so ground must have
    // one. Links get another, by which a search can tell them apart.
    std::fill_n(polygons->flags, polygons->npolys, kGroundFlag);
    std::fill_n(polygons->areas, polygons->npolys, 0);

    std::vector<Vec3> ends;
    std::vector<unsigned char> directions;
    std::vector<unsigned> ids;
    for (const BakeInput::Link& link : links) {
        // Detour reads two points for each link, so link i has its start at 2i and its end at 2i +
        // 1.
        ends.insert(ends.end(), {link.start, link.end});
        directions.push_back(link.bidirectional ? DT_OFFMESH_CON_BIDIR : 0);
        // The size before the push, so a link's id is its index in the input.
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
    // Empty stands for failure here, and MeshOf turns it into null.
    if (!dtCreateNavMeshData(&params, &data, &size)) return {};
    std::vector<unsigned char> made(data, data + size);
    dtFree(data);
    return made;
}

/// A mesh of its own made of the data, which the mesh changes as it links its polygons.
std::unique_ptr<dtNavMesh> MeshOf(std::span<const unsigned char> made) {
    if (made.empty()) return nullptr;
    auto* data = static_cast<unsigned char*>(dtAlloc(made.size(), DT_ALLOC_PERM));
    if (!data) return nullptr;
    std::memcpy(data, made.data(), made.size());
    auto mesh = std::make_unique<dtNavMesh>();
    // With DT_TILE_FREE_DATA the mesh owns the block once init has succeeded. Until then it is
    // still ours, hence the dtFree below.
    if (dtStatusSucceed(mesh->init(data, int(made.size()), DT_TILE_FREE_DATA))) return mesh;
    dtFree(data);
    return nullptr;
}

// Each of these is floats alone, without padding, so that its bytes are its bits.
static_assert(sizeof(Triangle) == 9 * sizeof(float) && sizeof(Bounds) == 6 * sizeof(float) &&
              sizeof(BakeSettings) == 5 * sizeof(float));

template <class T>
bool SameBits(const T& a, const T& b) {
    // Stricter than ==: 0 and -0 differ, which at worst costs another bake.
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

template <class T>
bool SameBits(const std::vector<T>& a, const std::vector<T>& b) {
    // Empty vectors may have null data, which memcmp must not be given.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

/// Whether the two inputs are the same to the bit, and so bake the same mesh.
bool SameInput(const BakeInput& a, const BakeInput& b) {
    // The counts are compared first, so that the loops below can index both inputs. Order matters:
    // the same shapes in another order are another input.
    if (!SameBits(a.settings, b.settings) || !SameBits(a.limits, b.limits) || a.shapes.size() != b.shapes.size() ||
        a.links.size() != b.links.size()) {
        return false;
    }
    for (size_t i = 0; i < a.shapes.size(); ++i) {
        if (a.shapes[i].convex != b.shapes[i].convex || !SameBits(a.shapes[i].triangles, b.shapes[i].triangles)) {
            return false;
        }
    }
    for (size_t i = 0; i < a.links.size(); ++i) {
        const BakeInput::Link& x = a.links[i];
        const BakeInput::Link& y = b.links[i];
        if (!SameBits(x.start, y.start) || !SameBits(x.end, y.end) || x.bidirectional != y.bidirectional) return false;
    }
    return true;
}

/// The latest bakes, the last used first: the levels that a room goes between, each with its input, some hundreds of
/// kilobytes for a town.
struct Kept {
    BakeInput input;
    std::vector<unsigned char> made;
};
constexpr size_t kMostKept = 4;
auto& kept = *new std::deque<Kept>;  // never destroyed: a mesh may be baked as the program ends
int reused = 0;

BakeResult Baked(const BakeInput& input, std::vector<unsigned char>* made) {
    constexpr const char* kNoGround = "there is no walkable ground";
    if (!Valid(input.settings)) return {.error = "a setting is out of range"};

    Extent extent;
    for (const BakeInput::Shape& shape : input.shapes) extent.Add(shape.triangles);
    // Cuts the box of the shapes down to the limits.
    extent.min = glm::max(extent.min, input.limits.Min());
    extent.max = glm::min(extent.max, input.limits.Max());
    if (extent.Empty()) return {.error = kNoGround};
    // Gives a flat floor's grid some height. It comes after the test for emptiness, which it could
    // otherwise defeat when the shapes miss the limits by less than a cell.
    extent.max.y += kCellHeight;

    const Vec3 size = extent.max - extent.min;
    // Checked before the grid is allocated. At the default cell size, 16 million columns are a
    // square about 600 m wide. The height must fit into the bits that Recast has for a span.
    if (size.x * size.z / Square(input.settings.cellSize) > kMaxCells || size.y / kCellHeight > RC_SPAN_MAX_HEIGHT) {
        return {.error = "the level is too large for its cell size"};
    }

    Baker baker(input.settings, extent);
    if (!baker.Voxelise(input.shapes) || !baker.FindPolygons()) return {.error = kNoGround};
    std::vector<unsigned char> data = baker.Assemble(input.links);
    std::unique_ptr<dtNavMesh> mesh = MeshOf(data);
    if (!mesh) return {.error = "the mesh has too many corners"};
    if (made) *made = std::move(data);
    return {.mesh = std::move(mesh)};
}

}  // namespace

BakeResult Bake(const BakeInput& input) {
    const auto found = std::ranges::find_if(kept, [&](const Kept& bake) { return SameInput(bake.input, input); });
    if (found != kept.end()) {
        // Moves the hit to the front and keeps the others in order: A B C with a hit on C becomes
        // C A B.
        std::rotate(kept.begin(), found, found + 1);
        // If no mesh can be made of the kept data, the input is baked again below.
        if (std::unique_ptr<dtNavMesh> mesh = MeshOf(kept.front().made)) {
            ++reused;
            return {.mesh = std::move(mesh)};
        }
    }
    std::vector<unsigned char> made;
    BakeResult result = Baked(input, &made);
    // Failures are not kept, so the same bad input is tried afresh each time.
    if (!result.mesh) return result;
    // A hit that gets this far is at the front since the rotation; it goes, so that its input is
    // not kept twice.
    if (found != kept.end()) kept.pop_front();
    kept.push_front({input, std::move(made)});
    // Each call adds at most one, so dropping the one used longest ago is enough.
    if (kept.size() > kMostKept) kept.pop_back();
    return result;
}

BakeResult BakeAnew(const BakeInput& input) {
    return Baked(input, nullptr);
}

int BakesReused() {
    return reused;
}

}  // namespace qh
