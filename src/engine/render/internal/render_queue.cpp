/*
 * Collects what one camera draws, sorts it and joins neighbours into shared draw calls. The order
 * is Begin, then any number of AddVisible and Add, then Finish. Both ways of adding end in Push,
 * which stores a large Item and a small Key that refers to it by index. Items hold bare pointers
 * to meshes, materials and bones, so these must stay alive and in place until Finish has run.
 */
#include "engine/render/internal/render_queue.h"

#include "engine/render/components/lighting.h"
#include "engine/render/internal/renderers.h"

namespace qh {
namespace {

// An odd number of flipped axes turns the triangles' winding round: scale (-1, 1, 1) has
// determinant -1, but (-1, -1, 1) has 1.
bool IsMirrored(const Mat4& placement) {
    return glm::determinant(glm::mat3(placement)) < 0.0f;
}

}  // namespace

const Mesh& RenderQueue::UnitQuad() {
    static const Mesh quad = [] {
        Mesh mesh;
        mesh.AddQuad({kZero, kUp, kUp + kRight, kRight});
        mesh.Changed();
        return mesh;
    }();
    return quad;
}

void RenderQueue::AddAlone(Renderer& renderer, const Material& material, DrawList& list) {
    const Mesh* mesh = renderer.CurrentMesh();
    if (!mesh) return;
    mesh->Fill();
    const Mesh::IndexRange whole{0, static_cast<int>(mesh->indices.size())};
    list.Add(*mesh, whole, material, {renderer.Placement()}).mirrored = IsMirrored(renderer.Placement());
    list.AddBones(renderer.BonePose());
}

void RenderQueue::Begin(Vec3 eyePosition) {
    eye = eyePosition;
    items.clear();
    keys.clear();
}

int RenderQueue::AddVisible(const Frustum& frustum, LayerMask layers) {
    // Must come before the loop, since Add reads each renderer's batchPart.
    Renderers::UpdateBatches();
    int visible = 0;
    for (Renderer* renderer : Renderers::All()) {
        if (layers.Has(renderer->GetObject().GetLayer()) && !renderer->hiddenByLod) visible += Add(*renderer, frustum);
    }
    return visible;
}

// Skips the view test, draws the first sub-mesh and sorts by the placement's origin.
void RenderQueue::Add(const Mesh& mesh, const Material& material, const Mat4& placement, Color tint) {
    mesh.Fill();
    Push({&mesh, &material, mesh.SubMesh(0), {placement, tint}, {}, IsMirrored(placement)}, Vec3(placement[3]), 0);
}

bool RenderQueue::Add(Renderer& renderer, const Frustum& frustum) {
    const Renderer::BatchPart& part = renderer.batchPart;
    // The merged copy stands in only while it still matches the renderer: same mesh, same
    // revision, no tint. Otherwise the renderer is drawn by itself.
    const bool batched = part.batch && renderer.tint == kWhite && renderer.CurrentMesh() == part.source &&
                         part.source->revision == part.sourceRevision;
    const Bounds bounds = batched ? part.bounds : renderer.WorldBounds();
    if (!frustum.Intersects(bounds)) return false;

    Item item{.mesh = batched ? part.batch.get() : renderer.CurrentMesh(), .range = part.range, .batched = batched};
    if (!item.mesh) return false;
    item.mesh->Fill();
    if (item.mesh->indices.empty()) return false;
    // Batched vertices already lie in world space, so those items keep the default instance.
    if (!batched) {
        const Mat4 placement = renderer.Placement();
        item.instance = {placement, renderer.tint, LightProbe::Sample(bounds.center)};
        item.bones = renderer.BonePose();
        item.mirrored = IsMirrored(placement);
    }
    // Materials beyond the last sub-mesh draw that one again.
    for (int i = 0; i < std::ssize(renderer.materials); ++i) {
        item.material = renderer.materials[i].get();
        // With 2 sub-meshes and 3 materials, the third material draws sub-mesh 1.
        if (!batched) item.range = item.mesh->SubMesh(std::min(i, item.mesh->SubMeshCount() - 1));
        if (item.material) Push(item, bounds.center, renderer.sortingOrder);
    }
    return true;
}

void RenderQueue::Push(const Item& item, Vec3 center, int sortingOrder) {
    const int queue = item.material->RenderQueue();
    // Opaque items all get 0, so material and mesh decide their order and equal ones end up side
    // by side. Transparent ones go from far to near: distances 5 and 2 become -25 and -4.
    const float sqrDistance = queue >= kTransparentQueue ? SqrDistance(center, eye) : 0.0f;
    // A distance that is not a number would leave the keys without a consistent order, which
    // sorting needs. The item index comes last and settles ties by order of arrival.
    keys.push_back({queue, sortingOrder, IsFinite(sqrDistance) ? -sqrDistance : 0.0f,
                    reinterpret_cast<uintptr_t>(item.material), reinterpret_cast<uintptr_t>(item.mesh), item.mirrored,
                    item.range.first, static_cast<int>(items.size())});
    items.push_back(item);
}

const DrawList& RenderQueue::Finish() {
    std::ranges::sort(keys);
    list.Clear();
    const Item* previous = nullptr;
    for (const Key& key : keys) {
        const Item& item = items[key.item];
        // Comparing with the item just before is enough, because the sort has put alike items
        // together.
        if (!previous || !Merge(item, *previous)) {
            list.Add(*item.mesh, item.range, *item.material, item.instance).mirrored = item.mirrored;
            list.AddBones(item.bones);
        }
        previous = &item;
    }
    return list;
}

// Extends the list's last call, whose ranges and instances lie at the end of their vectors, so it
// may only be asked about the item that follows.
bool RenderQueue::Merge(const Item& item, const Item& previous) {
    if (item.mesh != previous.mesh || item.material != previous.material || item.mirrored != previous.mirrored) {
        return false;
    }
    if (item.batched) {
        Mesh::IndexRange& last = list.ranges.back();
        // Ranges that touch become one: indices 0 to 35 followed by 24 from 36 on make a single
        // range of 60.
        if (last.first + last.count == item.range.first) {
            last.count += item.range.count;
        } else {
            list.ranges.push_back(item.range);
            ++list.calls.back().ranges.count;
        }
        return true;
    }
    // Items with bones each need their own call, and a different first index means another
    // sub-mesh.
    if (!item.bones.empty() || !previous.bones.empty() || item.range.first != previous.range.first) return false;
    list.instances.push_back(item.instance);
    ++list.calls.back().instances.count;
    return true;
}

}  // namespace qh
