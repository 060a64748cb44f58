/*
 * Blends the mesh's shapes on the CPU and hands out a matrix for each bone. Bones are looked up on
 * first need and kept until the mesh or the skeleton is set anew. Changing a weight only sets a
 * flag, and the next CurrentMesh that may blend does the work, so several changes cost one blend.
 */
#include "engine/render/components/skinned_mesh_renderer.h"

#include "engine/render/render.h"

namespace qh {

void SkinnedMeshRenderer::Describe(Type<SkinnedMeshRenderer>& type) {
    QH_FIELDS(type.Base<Renderer>(), mesh, skeleton);
}

const Mesh* SkinnedMeshRenderer::CurrentMesh() {
    // Blending is for drawing alone, so it waits for a mesh that has its lists.
    if (weightsChanged && (mesh->IsFilled() || Render::IsStarted())) {
        weightsChanged = false;
        mesh->Fill();
        // The copy is made once. Later blends rewrite only its positions.
        if (!blended) blended = *mesh;
        // Starting from the unblended positions keeps the last blend's offsets from piling up.
        blended->positions = mesh->positions;
        for (size_t shape = 0; shape < weights.size(); ++shape) {
            const std::vector<Vec3>& offsets = mesh->blendShapes[shape].offsets;
            for (size_t i = 0; i < offsets.size() && weights[shape] != 0.0f; ++i) {
                // A weight of 25 moves a vertex by a quarter of its offset.
                blended->positions[i] += offsets[i] * (weights[shape] / 100.0f);
            }
        }
        blended->Changed();
    }
    return blended ? &*blended : mesh.get();
}

Bounds SkinnedMeshRenderer::WorldBounds() {
    std::optional<Bounds> bounds;
    // Calling Bones first also fills boneReach, which the loop reads.
    for (size_t i = 0; i < Bones().size(); ++i) {
        if (!bones[i]) continue;
        const Mat4& matrix = bones[i]->WorldMatrix();
        const float scale =
            std::sqrt(std::max({SqrLength(Vec3(matrix[0])), SqrLength(Vec3(matrix[1])), SqrLength(Vec3(matrix[2]))}));
        // A cube round the bone holds its vertices however it turns. A reach of 0.5 under a
        // largest axis scale of 2 gives 1 metre each way.
        const Bounds reach{Vec3(matrix[3]), Vec3(boneReach[i] * scale)};
        (bounds ? *bounds : bounds.emplace(reach)).Encapsulate(reach);
    }
    return bounds ? *bounds : Renderer::WorldBounds();
}

void SkinnedMeshRenderer::SetMesh(std::shared_ptr<Mesh> value) {
    mesh = std::move(value);
    // Bones, weights and the blended copy all belong to the old mesh, so they go with it.
    bones.clear();
    weights.clear();
    blended.reset();
    weightsChanged = false;
}

void SkinnedMeshRenderer::SetSkeleton(Ref<Object> root) {
    skeleton = root;
    bones.clear();
}

const std::vector<Ref<Object>>& SkinnedMeshRenderer::Bones() {
    // Equal length means the bones were looked up. A missing one keeps its place as null, so
    // indices still match the mesh and the fault is not reported at each call.
    if (!mesh || bones.size() == mesh->bones.size()) return bones;
    Object& root = skeleton ? *skeleton : GetObject();
    for (const Mesh::Bone& bone : mesh->bones) {
        bones.push_back(bone.name.empty()          ? GetObject()
                        : root.Name() == bone.name ? root
                                                   : root.FindDescendant(bone.name));
        if (!bones.back()) ReportFault(DebugName(), fmt::format("there is no bone \"{}\"", bone.name));
    }
    boneReach = mesh->BoneReaches();
    return bones;
}

float SkinnedMeshRenderer::BlendShapeWeight(int index) const {
    return index >= 0 && index < std::ssize(weights) ? weights[index] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
    // Weights not yet set read as 0, so setting 0 on them costs no blend.
    if (!mesh || index < 0 || index >= std::ssize(mesh->blendShapes) || BlendShapeWeight(index) == weight) return;
    weights.resize(mesh->blendShapes.size());
    weights[index] = weight;
    weightsChanged = true;
}

std::span<const Mat4> SkinnedMeshRenderer::BonePose() {
    // The span returned points into this member, so the next call overwrites it.
    pose.resize(Bones().size());
    for (size_t i = 0; i < pose.size(); ++i) {
        // What hung from a bone that has gone shrinks to nothing.
        pose[i] = bones[i] ? bones[i]->WorldMatrix() * mesh->bones[i].bindPose : Trs(Position(), kIdentity, kZero);
    }
    return pose;
}

}  // namespace qh
