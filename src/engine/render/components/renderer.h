#pragma once

#include <span>

#include "engine/render/assets/material.h"
#include "engine/render/assets/mesh.h"
#include "engine/scene/component.h"

namespace qh {

/// Something that cameras draw while it is enabled: a mesh, with a material for each sub-mesh.
class Renderer : public Component {
public:
    static void Describe(Type<Renderer>& type);

    /// As it would be drawn now; null when there is nothing.
    virtual const Mesh* CurrentMesh() = 0;
    virtual Bounds WorldBounds();
    /// Whether some enabled camera would draw it now.
    bool IsVisible();

    const std::vector<std::shared_ptr<Material>>& SharedMaterials() const { return materials; }
    const std::shared_ptr<Material>& SharedMaterial(int index = 0) const { return At(materials, index); }
    /// Copied into the renderer's own list, which keeps its storage: switching between two sets asks for no memory.
    void SetSharedMaterials(std::span<const std::shared_ptr<Material>> value);
    /// Null stands for the standard material.
    void SetSharedMaterial(std::shared_ptr<Material> value, int index = 0);

    /// This renderer's own copy, "<name> (Instance)", made on first use. Changing it changes nothing else.
    const std::shared_ptr<Material>& OwnMaterial(int index = 0);
    const std::vector<std::shared_ptr<Material>>& OwnMaterials();

    Color tint = kWhite;   ///< colours this renderer without a material of its own, so copies still draw together
    int sortingOrder = 0;  ///< within one queue, the higher is drawn later

protected:
    void OnEnable() override;
    void OnDisable() override;

    /// Takes the materials that came with a model, unless others were chosen.
    void AdoptMaterials(const Mesh* model);

    /// From the mesh into the world.
    virtual Mat4 Placement() const { return GetObject().WorldMatrix(); }
    /// For a skinned mesh, from the mesh into the world by each of its bones.
    virtual std::span<const Mat4> BonePose() { return {}; }

private:
    friend class LodGroup;
    friend class RenderQueue;
    friend class Renderers;

    /// Its triangles, placed in the world, among those of others that have not moved since the scene was loaded.
    struct BatchPart {
        std::shared_ptr<Mesh> batch;
        Mesh::IndexRange range;
        Bounds bounds;
        const Mesh* source = nullptr;
        int sourceRevision = 0;
    };

    std::vector<std::shared_ptr<Material>> materials{Material::Standard()};
    std::vector<std::shared_ptr<Material>> ownCopies;
    BatchPart batchPart;
    int slot = -1;  ///< among the enabled renderers
    bool hiddenByLod = false;
};

class MeshRenderer : public Renderer {
public:
    static void Describe(Type<MeshRenderer>& type);

    const Mesh* CurrentMesh() override { return mesh.get(); }

    std::shared_ptr<Mesh> mesh;

private:
    void OnCreate() override { AdoptMaterials(mesh.get()); }
};

}  // namespace qh
