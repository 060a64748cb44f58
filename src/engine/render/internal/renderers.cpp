/*
 * Keeps the list of enabled renderers and merges the still ones that share a material into
 * world-space meshes. NoteSceneLoad only sets a flag; the next UpdateBatches does the merging and
 * then releases what has moved. Each renderer's batchPart records its share of a batch, and the
 * render queue reads it from there.
 */
#include "engine/render/internal/renderers.h"

#include "engine/scene/move_watch.h"

namespace qh {
namespace {

// A mesh with this many users is drawn as instances, which saves the memory of its copies.
constexpr int kWorthInstancing = 12;

// A renderer's slot is its index here, and the order has no meaning.
std::vector<Renderer*> enabled;
MoveWatch batchedWatch;
bool batchesAreDue = false;

bool CanBatch(Renderer& renderer) {
    const auto* plain = dynamic_cast<MeshRenderer*>(&renderer);
    return plain && plain->mesh && plain->mesh->SubMeshCount() == 1 && plain->SharedMaterials().size() == 1 &&
           plain->SharedMaterial() && plain->SharedMaterial()->RenderQueue() < kTransparentQueue &&
           !plain->GetObject().IsPersistent();
}

}  // namespace

void Renderers::Add(Renderer& renderer) {
    renderer.slot = static_cast<int>(enabled.size());
    enabled.push_back(&renderer);
}

void Renderers::Remove(Renderer& renderer) {
    const int slot = std::exchange(renderer.slot, -1);
    // The last renderer fills the gap, which avoids shifting the others. If the last one itself is
    // removed, no slot needs correcting.
    enabled[slot] = enabled.back();
    enabled.pop_back();
    if (slot < std::ssize(enabled)) enabled[slot]->slot = slot;
}

const std::vector<Renderer*>& Renderers::All() {
    return enabled;
}

void Renderers::NoteSceneLoad() {
    batchesAreDue = true;
}

void Renderers::UpdateBatches() {
    if (std::exchange(batchesAreDue, false)) BuildBatches();
    batchedWatch.Drain([](Component& moved) {
        // The vertices stay in the batch, but nothing draws their range any more.
        static_cast<Renderer&>(moved).batchPart = {};
        batchedWatch.Remove(moved);
    });
}

void Renderers::BuildBatches() {
    std::unordered_map<const Mesh*, int> users;
    // Renderers that cannot be batched are counted together under null, so they do not add to any
    // mesh's users.
    for (Renderer* renderer : enabled) users[CanBatch(*renderer) ? renderer->CurrentMesh() : nullptr]++;

    std::unordered_map<const Material*, std::shared_ptr<Mesh>> batches;
    for (Renderer* renderer : enabled) {
        // Those already in a batch stay there, so a later scene load merges only the others.
        if (renderer->batchPart.batch || !CanBatch(*renderer)) continue;
        const Mesh& mesh = *renderer->CurrentMesh();
        if (users[&mesh] >= kWorthInstancing) continue;

        std::shared_ptr<Mesh>& batch = batches[renderer->SharedMaterial().get()];
        if (!batch) batch = std::make_shared<Mesh>();
        const auto first = static_cast<int>(batch->indices.size());
        batch->Append(mesh, renderer->Placement());
        // A box of 36 indices added after 72 others gets the range {72, 36}.
        const Mesh::IndexRange range{first, static_cast<int>(batch->indices.size()) - first};
        renderer->batchPart = {batch, range, renderer->WorldBounds(), &mesh, mesh.revision};
        batchedWatch.Add(*renderer);
    }
    for (const auto& [material, batch] : batches) batch->Changed();
}

}  // namespace qh
