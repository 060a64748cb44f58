/*
 * Merges a level's painted detail into one mesh per hexagonal ground sector, then draws a single
 * such mesh for each camera about to cull. OnCreate leads to thinning, ordering and merging `data`
 * once; `detailSystemInitialized` guards both that work and the drawing. Each late frame turns the
 * tracked camera position into `currentSector`, which the pre-cull handler looks up in
 * `detailGrid`. Building and lookup use the same coordinate helpers, so they agree on the sector
 * borders.
 */
#include "game/presentation/visibility/detail_system.h"

#include <algorithm>

#include "engine/base/text/log.h"
#include "engine/render/assets/shader.h"
#include "engine/render/components/camera.h"
#include "engine/render/components/renderer.h"
#include "engine/render/graphics.h"
#include "game/presentation/camera/camera_tracker.h"

namespace qh {
namespace {

constexpr float kSectorWidth = HexGrid::innerRadius * 2.0f;  ///< metres between the centres of a row
constexpr float kRowStride = HexGrid::outerRadius * 3.0f;    ///< metres between every second row
constexpr float kRowDistance = HexGrid::outerRadius * 1.5f;  ///< metres between rows

float Across(Vec3 a, Vec3 b) {
    return Distance(Vec2(a.x, a.z), Vec2(b.x, b.z));
}

}  // namespace

void DetailData::Describe(Type<DetailData>& type) {
    QH_FIELDS(type, prefab, mesh, pos, rot, scale, color, lightProbeColor, lightProbe, sortDistance, distance);
}

void DetailMesh::Describe(Type<DetailMesh>& type) {
    QH_FIELDS(type, detailMesh, paintDensity);
}

void DetailSystem::Describe(Type<DetailSystem>& type) {
    QH_FIELDS(type, atlasMaterial, runtimeAtlasMaterial, fadeRange, disableForcedSortOrder, drawGizmos, drawOnlyOneType,
              thumbnailSize, prefabs, paintingDensity, colorVariation, heightVariation, widthVariation, minScale,
              maxScale, data);
}

GridSector DetailSystem::HexCoordsFromPosition(Vec3 position) {
    GridSector sector;
    HexCoordsFromPosition(position, sector);
    return sector;
}

// Works with three values that sum to zero, of which `a` (column) and `b` (row) are kept. `b`
// equals 2 * pz: x = 6.5, z = 11.25 gives a near 0 and b = 1, so sector (0, 1).
void DetailSystem::HexCoordsFromPosition(Vec3 position, GridSector& sector) {
    const float px = position.x / kSectorWidth;
    const float pz = position.z / kRowStride;
    const float a = px - pz;
    const float c = -px - pz;
    const float b = -a - c;
    int ia = RoundToInt(a);
    int ic = RoundToInt(c);
    int ib = RoundToInt(b);
    // Rounding each value alone can break the zero sum, so the one that moved furthest is rebuilt
    // from the other two. For a = 0.45, b = 0.35, c = -0.8 the rounded values are 0, 0, -1; `a`
    // moved furthest and the sector becomes (1, 0). When `c` moved furthest nothing is done, as it
    // is not stored.
    if (ia + ic + ib != 0) {
        const float ea = std::abs(a - float(ia));
        const float ec = std::abs(c - float(ic));
        const float eb = std::abs(b - float(ib));
        if (ea > ec && ea > eb) {
            ia = -ic - ib;
        } else if (ec < eb) {
            ib = -ia - ic;
        }
    }
    sector.Set(ia, ib);
}

Vec3 DetailSystem::HexCoordsToPosition(const GridSector& sector) {
    return {(float(sector.x) + 0.5f * float(sector.y)) * kSectorWidth, 0.0f, float(sector.y) * kRowDistance};
}

// Takes back the half-sector slant that axial rows have: for rows from 0 up, (3, 4) becomes (1,
// 4), whose centre lies 3 sector widths along x.
GridSector DetailSystem::HexCoordFromOffset(int x, int z) {
    return {x - z / 2, z};
}

std::array<GridSector, 7> DetailSystem::Neighbourhood(const GridSector& sector) {
    const int cx = sector.x, cy = sector.y;
    return {{{cx - 1, cy + 1}, {cx, cy + 1}, {cx + 1, cy}, {cx + 1, cy - 1}, {cx, cy - 1}, {cx - 1, cy}, {cx, cy}}};
}

void DetailSystem::OnCreate() {
    if (!runtimeAtlasMaterial) {
        Log::Error("[DetailSystem] runtimeAtlasMaterial is not specified.  Disabling detail/foliage.");
        return;
    }
    InitializeDetailSystem();
}

void DetailSystem::InitializeDetailSystem() {
    // Comes before the early return, so a repeated call still gives the shader the current
    // `fadeRange`, while the guard keeps `data` from being halved again.
    SetFadeRange();
    if (detailSystemInitialized || data.empty()) return;

    // Every second painted item is enough on a headset.
    std::vector<DetailData> kept;
    kept.reserve((data.size() + 1) / 2);
    for (size_t i = 0; i < data.size(); i += 2) kept.push_back(std::move(data[i]));
    data = std::move(kept);

    for (DetailData& item : data) {
        item.sortDistance = Across(item.pos, kZero);
        item.rot = Normalized(item.rot);
    }
    if (!disableForcedSortOrder) {
        // Farthest from the axis first, with ties in painted order. MergeSector appends in this
        // order, so it also sets the triangle order inside each mesh.
        std::stable_sort(data.begin(), data.end(),
                         [](const DetailData& a, const DetailData& b) { return a.sortDistance > b.sortDistance; });
    }
    BuildSectors();
    detailSystemInitialized = true;
}

void DetailSystem::SetFadeRange() {
    Shader::Globals().Set("_DetailFadeRange", Vec4(fadeRange.x, fadeRange.y, 0.0f, 0.0f));
}

void DetailSystem::BuildSectors() {
    detailGrid.clear();
    for (DetailData& item : data) {
        if (!item.prefab) continue;
        if (!item.mesh) {
            Log::Error("[DetailSystem] item.mesh == NULL!");
            if (const Ref<MeshRenderer> source = item.prefab->GetComponentInChildren<MeshRenderer>(Inactive::Include)) {
                item.mesh = source->mesh;
            }
        }
        // Neighbours get an entry too, so that detail already shows from the hexagons around it; a
        // sector already present is left as it is.
        for (const GridSector& sector : Neighbourhood(HexCoordsFromPosition(item.pos))) detailGrid.try_emplace(sector);
    }
    // Measured from the sector's centre, with the hexagon's radius added for a viewer at a corner:
    // the defaults give 20 * 0.9 + 7.5 = 25.5 m, which from a corner still covers every item
    // within 18 m.
    const float range = fadeRange.y * includeDistanceScalar + HexGrid::outerRadius;
    std::vector<const DetailData*> items;
    for (auto& [sector, chunks] : detailGrid) {
        const Vec3 centre = HexCoordsToPosition(sector);
        items.clear();
        for (DetailData& item : data) {
            item.distance = Across(centre, item.pos);
            if (item.distance <= range) items.push_back(&item);
        }
        MergeSector(chunks, items);
    }
}

void DetailSystem::MergeSector(DetailChunkList& sector, const std::vector<const DetailData*>& items) const {
    sector.mergedMesh = nullptr;
    sector.numTriangles = 0;
    if (items.empty()) return;
    auto merged = std::make_shared<Mesh>();
    merged->name = "Detail";
    for (const DetailData* item : items) {
        if (!item->mesh) continue;
        const size_t first = merged->positions.size();
        merged->Append(*item->mesh, Trs(item->pos, item->rot, item->scale), 0);
        // The tint rides in the tangents, so that the whole sector is one draw without values of its own.
        const Vec4 tint(item->color.r * item->lightProbeColor.x, item->color.g * item->lightProbeColor.y,
                        item->color.b * item->lightProbeColor.z, 0.0f);
        merged->tangents.resize(merged->positions.size(), tint);
        // `resize` tints only entries it adds; this fill also overwrites tangents that came with
        // the appended mesh, and starts at `first` to spare the earlier items' tints.
        std::fill(merged->tangents.begin() + std::ptrdiff_t(first), merged->tangents.end(), tint);
    }
    merged->Changed();
    sector.numTriangles = int(merged->indices.size() / 3);
    sector.mergedMesh = std::move(merged);
}

void DetailSystem::OnEnable() {
    // Unsubscribing first keeps a repeated enable from drawing twice per camera.
    Camera::OnAnyPreCull.Unsubscribe(this, &DetailSystem::DrawWithCamera);
    Camera::OnAnyPreCull.Subscribe(this, &DetailSystem::DrawWithCamera);
}

void DetailSystem::OnDisable() {
    Camera::OnAnyPreCull.Unsubscribe(this, &DetailSystem::DrawWithCamera);
}

void DetailSystem::OnLateFrame() {
    if (!CameraTracker::IsValid()) return;
    HexCoordsFromPosition(CameraTracker::position(), currentSector);
    lastSector.Set(currentSector);
}

void DetailSystem::DrawWithCamera(Camera& camera) {
    RenderDetail(&camera);
}

void DetailSystem::RenderDetail(const Camera* camera) {
    if (!camera || !detailSystemInitialized) return;
    sectorsToRender.assign(1, currentSector);
    const auto found = detailGrid.find(currentSector);
    if (found == detailGrid.end() || !found->second.mergedMesh) return;
    // The identity matrix is right here because MergeSector has already put the vertices in world
    // space.
    Graphics::DrawMesh(found->second.mergedMesh, runtimeAtlasMaterial, Mat4(1.0f));
    renderedLastTriangleCount = found->second.numTriangles;
}

}  // namespace qh
