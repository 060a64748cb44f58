#pragma once

#include "engine/render/components/camera.h"
#include "engine/render/components/renderer.h"
#include "engine/render/internal/draw_list.h"

namespace qh {

/// Gathers what one camera draws, and orders and merges it into as few calls as it can.
class RenderQueue {
public:
    /// A quad from (0, 0) to (1, 1), for whatever a shader places by itself.
    static const Mesh& UnitQuad();
    /// Appends one call, for a renderer's first sub-mesh.
    static void AddAlone(Renderer& renderer, const Material& material, DrawList& list);

    void Begin(Vec3 eyePosition);
    /// Gives how many renderers lie in the view.
    int AddVisible(const Frustum& frustum, LayerMask layers);
    void Add(const Mesh& mesh, const Material& material, const Mat4& placement, Color tint = kWhite);
    const DrawList& Finish();

private:
    struct Item {
        const Mesh* mesh;
        const Material* material;
        Mesh::IndexRange range;
        DrawList::Instance instance;
        std::span<const Mat4> bones;
        bool mirrored = false;
        bool batched = false;
    };

    /// Sorted in place of the items, which are large.
    struct Key {
        auto operator<=>(const Key&) const = default;

        int queue;
        int sortingOrder;
        float nearness;  ///< 0 for what is opaque
        uintptr_t material;
        uintptr_t mesh;
        bool mirrored;
        int firstIndex;
        int item;
    };

    bool Add(Renderer& renderer, const Frustum& frustum);
    void Push(const Item& item, Vec3 center, int sortingOrder);
    bool Merge(const Item& item, const Item& previous);

    Vec3 eye;
    std::vector<Item> items;
    std::vector<Key> keys;
    DrawList list;
};

}  // namespace qh
