#pragma once

#include <array>
#include <map>
#include <unordered_map>

#include <optional>

#include "engine/audio/sound.h"
#include "engine/render/components/renderer.h"
#include "engine/render/frustum.h"
#include "engine/scene/component.h"

namespace qh {

class AvatarPlayer;
class CullableObject;

/// Hides the static level geometry that the local player cannot see: the level is a grid of cells, and for each cell
/// a bake lists the renderers that can be seen from somewhere inside it. Those also follow the main camera's frustum.
/// Cullable objects that stand in the level follow the renderer whose box holds them; moving ones follow the frustum.
class OcclusionSystem : public Component {
public:
    using Cell = std::array<int, 3>;

    /// The renderers seen from one cell.
    struct RendererList {
        static void Describe(Type<RendererList>& type);
        std::vector<Ref<MeshRenderer>> list;
    };

    static void Describe(Type<OcclusionSystem>& type);

    /// The registered system; null once it is destroyed.
    static Ref<OcclusionSystem> Instance() { return instance; }
    /// Added to the player's feet before the cell is looked up.
    static Vec3 FloorOffset() { return floorOffset; }
    /// Triangles in a renderer's mesh, sub-mesh by sub-mesh; 0 for none.
    static int GetTriangleCount(const MeshRenderer* renderer);

    const std::map<Cell, std::vector<Ref<MeshRenderer>>>& SectorGrid() const { return sectorGrid; }
    Cell GridCoordsFromPosition(Vec3 position) const;
    /// The middle of the cell's floor.
    Vec3 GridCoordsToPosition(Cell sector) const;

    /// Gives the index it is known by, or -1 when a still object lies in no renderer's box.
    int AddCullingObject(CullableObject& co, Vec3 pos, float radius);
    void RemoveCullingObject(CullableObject& co);
    /// Refills the renderer lists from the roots of the level geometry.
    void BuildTriangleLists();
    void ShowAll(bool show);
    void EnableDebugShader(bool enable);
    /// The first renderer whose box holds the point, or -1.
    int FindMeshBoundsIndex(Vec3 pos) const;
    void CullDynamicObjects(const std::optional<Frustum>& frustum);
    void AddOcclusionNodeAt(Cell sector, Vec3 pos, bool playSound);
    void AddOcclusionNodeAt(Cell sector) { AddOcclusionNodeAt(sector, GridCoordsToPosition(sector), false); }

    const std::vector<Ref<MeshRenderer>>& AllRenderers() const { return allRenderers; }
    const std::vector<Ref<MeshRenderer>>& UnoccludedRenderers() const { return unoccludedRenderers; }
    /// Whether the triangle counters are kept.
    bool EnableProfiling() const { return enableProfiling; }
    void EnableProfiling(bool on) { enableProfiling = on; }
    int NumRenderedTriangles() const { return numRenderedTriangles; }
    int NumSectorTriangles() const { return numSectorTriangles; }

    std::vector<Ref<Object>> mergedMeshParents;
    Ref<Object> occlusionMesh;
    bool trackThePlayer = true;
    bool frustumCullVisibleMeshes = true;
    bool cullDynamicObjects = true;
    float minDynamicCullingDistanceSquared = 2.0f;  ///< square metres, across the ground
    float floorHeightOffset = 0.1f;                 ///< metres
    bool trackDynamicObjects = true;
    bool enableLandingFrameSkip = false;
    int landingFrameSkipCount = 2;
    Vec3 origin = kZero;                     ///< the corner of cell (0, 0, 0)
    Vec3 cellSize = Vec3(7.5f, 1.0f, 7.5f);  ///< metres
    bool drawGrid = false;
    bool drawCoordinates = false;
    bool drawSamplePoints = false;
    bool logSectorChanges = false;
    float testPointRange = 0.1f;
    bool debugVisualize = false;
    bool dropOcclusionNodes = false;
    bool addVisualNodesToScene = false;
    SoundRef droppedNodeSound;
    bool drawOcclusionObjectSpheres = false;
    /// Where the bake of this level lies among the content, as "visibility/NAME.json"; read when the scene holds none.
    std::string bakedData;

    /// What the last bake used; for display only.
    Vec3 bakedOrigin = kZero;
    Vec3 bakedCellSize = kZero;
    float standingSampleHeight = 0.0f;
    float samplePointGridSize = 1.0f;
    int numSamplePoints = 0;
    bool includesKneelingSamples = false;
    std::string renderBufferSize;
    int numSectors = 0;
    int numKeys = 0;
    int numValues = 0;
    std::string dateBuilt;

    /// The bake: every renderer under control with its triangle count, and the renderers seen from each cell.
    std::vector<int> triCounts;
    std::vector<Ref<MeshRenderer>> triMeshes;
    std::vector<Cell> keys;
    std::vector<RendererList> values;

private:
    void OnCreate() override;
    void OnStart() override;
    void OnLateFrame() override;

    void LoadBake();
    void ReadBakedData();
    void Track(const std::optional<Frustum>& frustum);
    /// Nothing when there is no main camera, and then every test passes.
    static std::optional<Frustum> MainFrustum();

    static inline Ref<OcclusionSystem> instance;
    static inline Vec3 floorOffset = kZero;

    std::vector<Ref<MeshRenderer>> allRenderers;
    std::vector<Ref<MeshRenderer>> unoccludedRenderers;
    std::unordered_map<const Renderer*, int> triangleCounts;
    int totalTriangles = 0;
    std::map<Cell, std::vector<Ref<MeshRenderer>>> sectorGrid;
    std::unordered_map<const Renderer*, std::vector<Ref<CullableObject>>> cullableObjects;
    std::vector<Ref<CullableObject>> dynamicObjects;
    std::vector<Ref<MeshRenderer>> walkedRenderers;  ///< this frame's copies, walked while the originals change
    std::vector<Ref<CullableObject>> walkedObjects;
    Ref<AvatarPlayer> localAvatar;
    Cell lastSector{-999, -999, -999};
    int nextValidFrame = 0;
    bool lastPlayerWasGrounded = true;
    bool lastTrackPlayer = false;
    bool lastDebugVisualize = false;
    bool lastFrameShowedAll = false;
    bool enableProfiling = false;
    int numSectorTriangles = 0;
    int numRenderedTriangles = 0;
    std::vector<std::shared_ptr<Material>> originalMaterials;
    std::vector<std::optional<Layer>> cachedLayers;
    std::vector<std::shared_ptr<Material>> debugMaterials;
};

}  // namespace qh
