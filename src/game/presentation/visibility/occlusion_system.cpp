/*
 * Turns the baked lists into a map from grid cell to visible renderers, then uses it each late
 * frame to decide what is enabled. When the local player enters a baked cell, the level's
 * renderers are switched off once and that cell's set becomes the current one; the walk that
 * follows switches on those that the main camera's frustum touches. Cullable objects hear the
 * result in the same pass: still ones share their renderer's answer, moving ones get a test of
 * their own. The order of allRenderers is shared by the debug arrays and the indices given to
 * still objects, so it must not change after creation.
 */
#include "game/presentation/visibility/occlusion_system.h"

#include "engine/base/text/log.h"
#include "engine/render/assets/shader.h"
#include "engine/scene/loading/content.h"
#include "engine/scene/object_log.h"
#include "engine/scene/time.h"
#include "engine/xr/headset.h"
#include "game/avatar/avatar_player.h"
#include "game/presentation/camera/camera_tracker.h"
#include "game/presentation/visibility/cullable_object.h"
#include "game/presentation/visibility/visibility_tools.h"

namespace qh {
namespace {

constexpr Vec3 kHalfHeightPlayer(0.0f, 0.6f, 0.0f);
const Vec3 kPlayerBoxSize(0.25f, 1.78f, 0.25f);

std::string CellText(const OcclusionSystem::Cell& cell) {
    return fmt::format("({}, {}, {})", cell[0], cell[1], cell[2]);
}

// Without a frustum everything passes. Bounds that only partly overlap the frustum also pass,
// since Outside alone is refused.
bool Visible(const std::optional<Frustum>& frustum, const Bounds& bounds) {
    return !frustum || frustum->TestBounds(bounds) != EFrustumIntersection::Outside;
}

// Fills the gap with the last item, so removal moves nothing else but does not keep the order:
// taking B from A, B, C, D leaves A, D, C. An absent item changes nothing.
template <class T>
void RemoveBySwap(std::vector<T>& list, const T& item) {
    const auto found = std::find(list.begin(), list.end(), item);
    if (found == list.end()) return;
    *found = list.back();
    list.pop_back();
}

}  // namespace

void OcclusionSystem::RendererList::Describe(Type<RendererList>& type) {
    QH_FIELDS(type, list);
}

void OcclusionSystem::Describe(Type<OcclusionSystem>& type) {
    QH_FIELDS(type, mergedMeshParents, occlusionMesh, trackThePlayer, frustumCullVisibleMeshes, cullDynamicObjects,
              minDynamicCullingDistanceSquared, floorHeightOffset, trackDynamicObjects, enableLandingFrameSkip,
              landingFrameSkipCount, origin, cellSize, drawGrid, drawCoordinates, drawSamplePoints, logSectorChanges,
              testPointRange, debugVisualize, dropOcclusionNodes, addVisualNodesToScene, droppedNodeSound,
              drawOcclusionObjectSpheres, bakedData, bakedOrigin, bakedCellSize, standingSampleHeight,
              samplePointGridSize, numSamplePoints, includesKneelingSamples, renderBufferSize, numSectors, numKeys,
              numValues, dateBuilt, triCounts, triMeshes, keys, values);
}

int OcclusionSystem::GetTriangleCount(const MeshRenderer* renderer) {
    if (!renderer || !renderer->mesh) return 0;
    int count = 0;
    // The division is made for each sub-mesh, so indices left over in one never join those of the
    // next: counts of 7 and 8 give 2 + 2 = 4 triangles, not 5.
    for (int i = 0; i < renderer->mesh->SubMeshCount(); ++i) count += renderer->mesh->SubMesh(i).count / 3;
    return count;
}

// Taking off half a cell before rounding gives the cell that holds the point, below the origin
// too. With origin 0 and size 7.5, x = 7 gives 0.43 and cell 0, x = 8 gives 0.57 and cell 1, x =
// -1 gives -0.63 and cell -1. A point exactly on a boundary ends in a half, which is why Track
// adds floorOffset first: feet at y = 0 become 0.1, well inside cell 0 when cells are 1 high.
OcclusionSystem::Cell OcclusionSystem::GridCoordsFromPosition(Vec3 position) const {
    Cell cell{};
    for (int a = 0; a < 3; ++a) {
        cell[a] = RoundToInt((position[a] - origin[a] - cellSize[a] / 2.0f) / cellSize[a]);
    }
    return cell;
}

// Only x and z move to the middle of the cell; y stays on its lower face. With the default grid,
// cell (1, 2, 0) gives (11.25, 2, 3.75). That y lies on a cell boundary, so add floorOffset before
// converting back.
Vec3 OcclusionSystem::GridCoordsToPosition(Cell sector) const {
    return {cellSize.x * float(sector[0]) + origin.x + cellSize.x / 2.0f, cellSize.y * float(sector[1]) + origin.y,
            cellSize.z * float(sector[2]) + origin.z + cellSize.z / 2.0f};
}

void OcclusionSystem::OnCreate() {
    // A second system leaves before it touches the static floorOffset or reads a bake, so the
    // first one keeps working unchanged.
    if (instance) {
        Log::Error("[OcclusionSystem] Multiple OcclusionSystem objects in the same scene is not allowed");
        SetEnabled(false);
        return;
    }
    instance = this;
    floorOffset = Vec3(0.0f, floorHeightOffset, 0.0f);
    // Must come before the length check and the grid, because it fills the four lists that they
    // read.
    if (keys.empty() && !bakedData.empty()) LoadBake();

    sectorGrid.clear();
    // Parallel lists of unequal length would be read past their end.
    if (keys.size() != values.size() || triMeshes.size() != triCounts.size()) {
        Log::Error(
            "[OcclusionSystem] the visibility data has {} cells and {} lists, {} renderers and {} triangle "
            "counts; running without it",
            keys.size(), values.size(), triMeshes.size(), triCounts.size());
        keys.clear();
        values.clear();
        triMeshes.clear();
        triCounts.clear();
    }
    // A cell that occurs twice in the keys keeps the later list.
    for (size_t i = 0; i < keys.size(); ++i) sectorGrid[keys[i]] = values[i].list;
    // With tracking off, OnLateFrame never reaches Track, so no renderer is hidden by cell; moving
    // objects can still be culled.
    if (keys.empty() || values.empty()) {
        Log::Error("[OcclusionSystem] No visibility data is available");
        trackThePlayer = false;
        Log::Error("[OcclusionSystem] Setting trackThePlayer = false");
    }

    triangleCounts.clear();
    totalTriangles = 0;
    // Also reached when the lists were dropped above or the bake could not be read. The scene's
    // renderers then come under control even though no cell lists them.
    if (triMeshes.empty()) {
        Log::Error("[OcclusionSystem] WARNING: this map has old format occlusion data. Please bake it again.");
        BuildTriangleLists();
    }
    // Missing renderers are skipped, so positions in allRenderers can differ from those in
    // triMeshes: if slot 0 is null, triMeshes[1] becomes allRenderers[0].
    for (size_t i = 0; i < triMeshes.size(); ++i) {
        if (!triMeshes[i]) continue;
        allRenderers.push_back(triMeshes[i]);
        triangleCounts[triMeshes[i].Get()] = triCounts[i];
        totalTriangles += triCounts[i];
    }
    Log::Info("[OcclusionSystem] Total triangles: {}", totalTriangles);
    // Until the player first enters a baked cell, the whole level counts as visible and only the
    // frustum narrows it.
    unoccludedRenderers = allRenderers;
    numSectorTriangles = numRenderedTriangles = 0;
    cullableObjects.clear();
    // Still objects can be attached only from here on, because FindMeshBoundsIndex searches
    // allRenderers, which was empty before.
    for (const Ref<MeshRenderer>& renderer : allRenderers) cullableObjects[renderer.Get()] = {};
}

void OcclusionSystem::LoadBake() {
    if (!Content::Exists(bakedData)) {
        Log::Error("[OcclusionSystem] there is no baked visibility \"{}\"", bakedData);
        return;
    }
    try {
        ReadBakedData();
    } catch (const std::exception& error) {
        Log::Error("[OcclusionSystem] the baked visibility \"{}\" cannot be read: {}", bakedData, error.what());
        // The read may have stopped halfway with some lists filled. Emptying all four lets
        // OnCreate treat the bake as absent and rebuild the renderer lists from the scene.
        keys.clear();
        values.clear();
        triMeshes.clear();
        triCounts.clear();
    }
}

// The bake names renderers by their place among those below the roots of the level geometry, as BuildTriangleLists
// finds them, and by name, so that a scene changed since the bake is caught rather than culled wrongly.
void OcclusionSystem::ReadBakedData() {
    const Reader bake = Content::Open(bakedData);
    // The bake's indices point into triMeshes, so the list has to be rebuilt in scene order before
    // names or cells are read.
    BuildTriangleLists();
    const std::vector<std::string> names = bake["renderers"].As<std::vector<std::string>>();
    if (names.size() != triMeshes.size()) {
        throw std::runtime_error(
            fmt::format("it lists {} renderers, the scene has {}", names.size(), triMeshes.size()));
    }
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] != triMeshes[i]->GetObject().Name()) {
            throw std::runtime_error(
                fmt::format("renderer {} is \"{}\" there, \"{}\" here", i, names[i], triMeshes[i]->GetObject().Name()));
        }
    }
    // The keys are cell numbers on the bake's own grid, so the live grid must take its values. At
    // x = 13 from origin 0, a cell size of 7.5 gives cell 1 but a size of 5 gives cell 2.
    origin = bakedOrigin = bake["origin"].As<Vec3>();
    cellSize = bakedCellSize = bake["cellSize"].As<Vec3>();
    standingSampleHeight = bake.Get("standingSampleHeight", standingSampleHeight);
    samplePointGridSize = bake.Get("samplePointGridSize", samplePointGridSize);
    numSamplePoints = bake.Get("numSamplePoints", numSamplePoints);
    includesKneelingSamples = bake.Get("includesKneelingSamples", includesKneelingSamples);
    renderBufferSize = bake.Get("renderBufferSize", renderBufferSize);
    dateBuilt = bake.Get("dateBuilt", dateBuilt);
    keys = bake["keys"].As<std::vector<Cell>>();
    const auto lists = bake["values"].As<std::vector<std::vector<int>>>();
    values.clear();
    for (const std::vector<int>& list : lists) {
        RendererList& into = values.emplace_back();
        for (const int index : list) {
            // An index outside the renderer list is dropped, and the rest of that cell's list is
            // kept.
            if (index >= 0 && index < int(triMeshes.size())) into.list.push_back(triMeshes[size_t(index)]);
        }
    }
    numSectors = numKeys = int(keys.size());
    numValues = int(values.size());
}

void OcclusionSystem::OnStart() {
    if (occlusionMesh) occlusionMesh->SetActive(false);
}

// Both lists grow together, so one index serves both. The order follows mergedMeshParents and then
// each parent's children, and the bake's indices depend on it. allRenderers is not touched, so a
// call after creation does not change what is culled.
void OcclusionSystem::BuildTriangleLists() {
    triMeshes.clear();
    triCounts.clear();
    for (const Ref<Object>& parent : mergedMeshParents) {
        if (!parent) continue;
        for (const Ref<MeshRenderer>& renderer : parent->GetComponentsInChildren<MeshRenderer>()) {
            if (!renderer) continue;
            triMeshes.push_back(renderer);
            triCounts.push_back(GetTriangleCount(renderer.Get()));
        }
    }
}

void OcclusionSystem::ShowAll(bool show) {
    for (const Ref<MeshRenderer>& renderer : allRenderers) {
        if (renderer) renderer->SetEnabled(show);
    }
    // Lets OnLateFrame show everything once, not on every frame, while there is no local avatar.
    lastFrameShowedAll = show;
}

// Saves layers and materials by position in allRenderers, then restores them by the same position.
// Enabling must be followed by disabling before it is enabled again, or the debug materials would
// be saved as the originals; OnLateFrame ensures this by acting only when debugVisualize changes.
void OcclusionSystem::EnableDebugShader(bool enable) {
    if (enable) {
        const std::shared_ptr<Shader> shader = Shader::Find("Occlusion/MeshVisualizer");
        if (!shader) {
            Log::Error("[OcclusionSystem] Couldn't load Occlusion/MeshVisualizer shader.  Aborting...");
            return;
        }
        cachedLayers.clear();
        originalMaterials.clear();
        debugMaterials.clear();
        for (size_t i = 0; i < allRenderers.size(); ++i) {
            MeshRenderer* renderer = allRenderers[i].Get();
            // A missing renderer still gets an entry in each array, so that the later positions
            // stay in step.
            cachedLayers.push_back(renderer ? std::optional(renderer->GetObject().GetLayer()) : std::nullopt);
            originalMaterials.push_back(renderer ? renderer->SharedMaterial() : nullptr);
            auto material = std::make_shared<Material>(shader);
            material->SetFloat("_MeshID", float(i));
            debugMaterials.push_back(material);
            if (!renderer) continue;
            renderer->GetObject().SetLayer(Layer::Reserved);
            renderer->SetSharedMaterial(material);
        }
        return;
    }
    // The second bound makes this do nothing when no materials were ever saved, as when the shader
    // was not found.
    for (size_t i = 0; i < allRenderers.size() && i < originalMaterials.size(); ++i) {
        MeshRenderer* renderer = allRenderers[i].Get();
        if (!renderer) continue;
        if (cachedLayers[i]) renderer->GetObject().SetLayer(*cachedLayers[i]);
        renderer->SetSharedMaterial(originalMaterials[i]);
    }
    debugMaterials.clear();
}

int OcclusionSystem::FindMeshBoundsIndex(Vec3 pos) const {
    for (size_t i = 0; i < allRenderers.size(); ++i) {
        if (allRenderers[i] && allRenderers[i]->WorldBounds().Contains(pos)) return int(i);
    }
    return -1;
}

// The index has two meanings: for an object with realtimeUpdate it is a place in dynamicObjects,
// for a still one a place in allRenderers, shared by the objects in the same box. Adding an object
// again makes no second entry.
int OcclusionSystem::AddCullingObject(CullableObject& co, Vec3 pos, float /*radius*/) {
    const Ref<CullableObject> ref = &co;
    if (co.realtimeUpdate) {
        const auto found = std::find(dynamicObjects.begin(), dynamicObjects.end(), ref);
        if (found != dynamicObjects.end()) return int(found - dynamicObjects.begin());
        dynamicObjects.push_back(ref);
        return int(dynamicObjects.size()) - 1;
    }
    const int index = FindMeshBoundsIndex(pos);
    if (index < 0) {
        Log::Warning(co.GetObject(), "[OcclusionSystem] ERROR - did not find a mesh bounds for: {}",
                     co.GetObject().Name());
        return -1;
    }
    std::vector<Ref<CullableObject>>& list = cullableObjects[allRenderers[size_t(index)].Get()];
    if (std::find(list.begin(), list.end(), ref) == list.end()) list.push_back(ref);
    return index;
}

// Relies on realtimeUpdate being as it was when the object was added, and for a still object on
// ObjectIdx() holding the index it was given then. Moving objects are searched for by reference,
// because removals shift their places. An index of -1 was never attached, so there is nothing to
// remove.
void OcclusionSystem::RemoveCullingObject(CullableObject& co) {
    const Ref<CullableObject> ref = &co;
    if (co.realtimeUpdate) {
        RemoveBySwap(dynamicObjects, ref);
    } else if (co.ObjectIdx() >= 0 && co.ObjectIdx() < int(allRenderers.size())) {
        RemoveBySwap(cullableObjects[allRenderers[size_t(co.ObjectIdx())].Get()], ref);
    }
}

std::optional<Frustum> OcclusionSystem::MainFrustum() {
    const Ref<Camera> camera = CameraTracker::main();
    if (!camera) return std::nullopt;
    return VisibilityTools::GetFrustum(*camera);
}

// Objects told of a change may switch themselves or others on and off, which edits the list: walk a copy, kept from
// frame to frame so that it asks for no memory.
void OcclusionSystem::CullDynamicObjects(const std::optional<Frustum>& frustum) {
    walkedObjects.assign(dynamicObjects.begin(), dynamicObjects.end());
    for (const Ref<CullableObject>& co : walkedObjects) {
        if (!co) continue;
        const Vec3 position = co->Position();
        bool close = false;
        if (localAvatar) {
            const Vec3 offset = localAvatar->Position() - position;
            // Height is left out: an offset of (1, 5, 0.9) gives 1 + 0.81 = 1.81, which is close
            // under the default limit of 2. Without a local avatar nothing counts as close.
            close = offset.x * offset.x + offset.z * offset.z <= minDynamicCullingDistanceSquared;
        }
        const Vec3 point = co->Avatar() ? position + kHalfHeightPlayer : position;
        bool visible = false;
        if (close && co->Avatar()) {
            // A nearby avatar can reach into the view while its single test point lies outside, so
            // its box is tested instead.
            visible = Visible(frustum, Bounds::FromSize(point, kPlayerBoxSize));
        } else if (close) {
            visible = true;
        } else {
            visible = !frustum || frustum->TestPoint(point) == EFrustumIntersection::Inside;
        }
        // Objects are told on each pass, not just when the answer changes. With cullDynamicObjects
        // off, they are told that they are visible.
        co->OnCullingStateChanged(visible || !cullDynamicObjects);
    }
}

// Picks one of three modes: debug view, no tracking, or tracking. The last... flags hold the
// previous frame's mode, so that showing everything and swapping materials happen only on a
// change.
void OcclusionSystem::OnLateFrame() {
    if (debugVisualize) {
        if (!lastDebugVisualize) {
            ShowAll(true);
            EnableDebugShader(true);
        }
        lastDebugVisualize = true;
        return;
    }
    // Must run before the other modes, so that the original layers and materials are back on the
    // first frame after the debug view.
    if (lastDebugVisualize) EnableDebugShader(false);
    lastDebugVisualize = false;

    if (!trackThePlayer) {
        if (lastTrackPlayer) ShowAll(true);
        if (trackDynamicObjects) CullDynamicObjects(MainFrustum());
        lastTrackPlayer = false;
        return;
    }
    // Tracking again after all was shown: the current cell's set must be applied afresh.
    if (!lastTrackPlayer) lastSector = {-999, -999, -999};
    lastTrackPlayer = true;
    numSectorTriangles = numRenderedTriangles = 0;
    // Looked up again on each tracked frame that has no avatar; until one is found, the level
    // stays fully shown.
    if (!localAvatar) localAvatar = AvatarPlayer::GetLocalAvatar();
    if (!localAvatar) {
        if (!lastFrameShowedAll) ShowAll(true);
        return;
    }
    Track(MainFrustum());
}

void OcclusionSystem::Track(const std::optional<Frustum>& frustum) {
    const bool grounded = localAvatar->IsGrounded();
    const int frame = Time::FrameCount();
    if (enableLandingFrameSkip && landingFrameSkipCount > 0 && !lastPlayerWasGrounded && grounded) {
        // Holds the cell lookup back while the current set stays in use. Landing on frame 100 with
        // a count of 2 gives 102, so frames 100 to 102 skip the lookup and 103 is the first to
        // make it.
        nextValidFrame = frame + landingFrameSkipCount;
    } else if (frame > nextValidFrame) {
        const Cell cell = GridCoordsFromPosition(localAvatar->Position() + floorOffset);
        if (cell != lastSector) {
            if (logSectorChanges) Log::Info(">  NEW SECTOR: {} Time: {}", CellText(cell), Time::Now());
            // A cell without baked data leaves the previous set in force. It is still remembered
            // as lastSector, so the lookup is not repeated while the player stays there.
            if (const auto found = sectorGrid.find(cell); found != sectorGrid.end()) {
                ShowAll(false);
                unoccludedRenderers.clear();
                for (const Ref<MeshRenderer>& renderer : found->second) {
                    if (renderer) unoccludedRenderers.push_back(renderer);
                }
            }
            lastSector = cell;
        }
    }

    // A capture camera views the scene from its own place, so during capture the cell's whole set
    // stays enabled.
    const bool cullByFrustum = frustumCullVisibleMeshes && !Headset::IsMixedRealityCaptureActive();
    walkedRenderers.assign(unoccludedRenderers.begin(), unoccludedRenderers.end());
    for (const Ref<MeshRenderer>& renderer : walkedRenderers) {
        if (!renderer) continue;
        const bool visible = !cullByFrustum || Visible(frustum, renderer->WorldBounds());
        if (enableProfiling) {
            if (const auto count = triangleCounts.find(renderer.Get()); count != triangleCounts.end()) {
                // The first counter takes the cell's whole set, the second what the frustum
                // leaves: renderers of 1000 and 500 triangles, the latter out of view, give 1500
                // and 1000.
                numSectorTriangles += count->second;
                if (visible) numRenderedTriangles += count->second;
            }
        }
        renderer->SetEnabled(visible);
        const auto attached = cullableObjects.find(renderer.Get());
        if (attached == cullableObjects.end() || attached->second.empty()) continue;
        walkedObjects.assign(attached->second.begin(), attached->second.end());
        for (const Ref<CullableObject>& co : walkedObjects) {
            if (co) co->OnCullingStateChanged(visible);
        }
    }
    // Refills walkedObjects, so it must wait until the walk above has finished with that buffer.
    CullDynamicObjects(frustum);
    // The objects told above may have caused the avatar to go, so it is tested again; the value
    // read at the start then stands in.
    lastPlayerWasGrounded = localAvatar ? localAvatar->IsGrounded() : grounded;
}

// The cell is part of the name, as in "Node_(1, 0, -2)", so a cell gets at most one node below
// this object. A repeated call adds nothing and plays no sound.
void OcclusionSystem::AddOcclusionNodeAt(Cell sector, Vec3 pos, bool playSound) {
    const std::string name = fmt::format("Node_{}", CellText(sector));
    if (!GetObject().FindDescendant(name)) {
        Object& node = Object::Create(name, &GetObject());
        node.SetPosition(pos);
        if (playSound) droppedNodeSound.Play();
    }
}

}  // namespace qh
