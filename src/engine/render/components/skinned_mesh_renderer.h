#pragma once

#include "engine/render/components/renderer.h"

namespace qh {

/// Draws a mesh that follows bones and blends between shapes. It finds the bones by name below `skeleton`.
class SkinnedMeshRenderer : public Renderer {
public:
    static void Describe(Type<SkinnedMeshRenderer>& type);

    const Mesh* CurrentMesh() override;
    Bounds WorldBounds() override;

    const std::shared_ptr<Mesh>& GetMesh() const { return mesh; }
    void SetMesh(std::shared_ptr<Mesh> value);
    /// Null for this renderer's own object. Looks the bones up again.
    void SetSkeleton(Ref<Object> root);
    /// In the order of the mesh's bones.
    const std::vector<Ref<Object>>& Bones();

    /// From 0 to 100. An index that the mesh lacks reads 0 and is not set.
    float BlendShapeWeight(int index) const;
    void SetBlendShapeWeight(int index, float weight);

private:
    void OnCreate() override { AdoptMaterials(mesh.get()); }
    std::span<const Mat4> BonePose() override;

    std::shared_ptr<Mesh> mesh;
    Ref<Object> skeleton;
    std::vector<Ref<Object>> bones;
    std::vector<float> boneReach;  ///< how far each bone's vertices lie from it
    std::vector<Mat4> pose;
    std::vector<float> weights;
    std::optional<Mesh> blended;
    bool weightsChanged = false;
};

}  // namespace qh
