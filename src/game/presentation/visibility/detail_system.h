#pragma once

#include <array>
#include <unordered_map>
#include <vector>

#include "engine/base/math/color.h"
#include "engine/render/assets/material.h"
#include "engine/render/assets/mesh.h"
#include "engine/scene/component.h"

namespace qh {

class Camera;

/// A hexagon of the ground's grid, in axial coordinates; `y` is the row.
struct GridSector {
    GridSector() = default;
    GridSector(int column, int row) : x(column), y(row) {}

    void Set(const GridSector& other) { *this = other; }
    void Set(int column, int row) { x = column, y = row; }
    bool operator==(const GridSector&) const = default;

    int x = -999;
    int y = -999;
};

struct GridSectorHash {
    size_t operator()(const GridSector& sector) const { return size_t(sector.x ^ sector.y); }
};

/// The ground's hexagons, with corners along z.
namespace HexGrid {
constexpr float outerRadius = 7.5f;        ///< metres, centre to corner
constexpr float innerRadius = 6.4951906f;  ///< metres, centre to edge
constexpr std::array<Vec3, 7> corners{{{0.0f, 0.0f, outerRadius},
                                       {innerRadius, 0.0f, outerRadius * 0.5f},
                                       {innerRadius, 0.0f, -outerRadius * 0.5f},
                                       {0.0f, 0.0f, -outerRadius},
                                       {-innerRadius, 0.0f, -outerRadius * 0.5f},
                                       {-innerRadius, 0.0f, outerRadius * 0.5f},
                                       {0.0f, 0.0f, outerRadius}}};
}  // namespace HexGrid

/// One painted item of ground detail.
struct DetailData {
    static void Describe(Type<DetailData>& type);

    Ref<Object> prefab;  ///< items without one are left out
    std::shared_ptr<Mesh> mesh;
    Vec3 pos = kZero;
    Quat rot = kIdentity;
    Vec3 scale = kOne;
    Color color = kWhite;
    Vec3 lightProbeColor{1.0f, 0.0f, 1.0f};  ///< the light baked for it, red, green and blue
    std::array<Vec3, 9> lightProbe{};        ///< for a preview while painting
    float sortDistance = 0.0f;               ///< metres from the world's vertical axis
    float distance = 0.0f;                   ///< scratch: metres from the sector being built
};

/// A mesh that the painting tool offers.
struct DetailMesh {
    static void Describe(Type<DetailMesh>& type);

    std::shared_ptr<Mesh> detailMesh;
    float paintDensity = 1.0f;
};

/// What one sector draws: all the detail near it, merged into one mesh in world space.
struct DetailChunkList {
    std::shared_ptr<Mesh> mergedMesh;
    int numTriangles = 0;
};

/// Draws the painted grass and weeds of a level. At the start it merges, for every hexagonal sector near painted
/// detail, all items within the far fade distance into one mesh; each camera then draws only the mesh of the sector
/// that holds the head, and the detail shader fades it out before that mesh ends.
class DetailSystem : public Component {
public:
    static constexpr float includeDistanceScalar = 0.9f;

    static void Describe(Type<DetailSystem>& type);

    static GridSector HexCoordsFromPosition(Vec3 position);
    static void HexCoordsFromPosition(Vec3 position, GridSector& sector);
    /// The middle of the sector, on the ground.
    static Vec3 HexCoordsToPosition(const GridSector& sector);
    /// From (column, row) offset coordinates.
    static GridSector HexCoordFromOffset(int x, int z);
    /// The sector and its six neighbours, the sector last.
    static std::array<GridSector, 7> Neighbourhood(const GridSector& sector);

    void InitializeDetailSystem();
    /// Registered to run before each camera culls.
    void DrawWithCamera(Camera& camera);
    void RenderDetail(const Camera* camera);
    int GetNumDetailTriangles() const { return renderedLastTriangleCount; }

    const std::unordered_map<GridSector, DetailChunkList, GridSectorHash>& DetailGrid() const { return detailGrid; }
    const GridSector& CurrentSector() const { return currentSector; }

    std::shared_ptr<Material> atlasMaterial;
    std::shared_ptr<Material> runtimeAtlasMaterial;  ///< required; it fades by "_DetailFadeRange"
    Vec2 fadeRange{15.0f, 20.0f};                    ///< metres: where the detail starts to fade, and where it has gone
    bool disableForcedSortOrder = false;
    bool drawGizmos = false;
    bool drawOnlyOneType = false;
    float thumbnailSize = 90.0f;
    std::vector<Ref<Object>> prefabs;
    float paintingDensity = 0.75f;
    Gradient colorVariation;
    Vec2 heightVariation{0.8f, 1.2f};
    Vec2 widthVariation{0.8f, 1.2f};
    Vec3 minScale{0.8f};
    Vec3 maxScale{1.2f};
    std::vector<DetailData> data;

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnLateFrame() override;

    void SetFadeRange();
    void BuildSectors();
    void MergeSector(DetailChunkList& sector, const std::vector<const DetailData*>& items) const;

    std::unordered_map<GridSector, DetailChunkList, GridSectorHash> detailGrid;
    GridSector currentSector;
    GridSector lastSector;
    std::vector<GridSector> sectorsToRender;
    bool detailSystemInitialized = false;
    int renderedLastTriangleCount = 0;
};

}  // namespace qh
