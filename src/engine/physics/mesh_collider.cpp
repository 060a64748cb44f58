/*
 * Turns a mesh, scaled by its object, into the volume that collisions and queries test. The
 * setters only store their value and report a changed form; MakeVolume then copies the vertices
 * and gives a hull, a triangle list, or null where the mesh or scale cannot be used.
 */
#include "engine/physics/mesh_collider.h"

#include "engine/physics/internal/volume.h"
#include "engine/render/assets/mesh.h"

namespace qh {

void MeshCollider::Describe(Type<MeshCollider>& type) {
    QH_FIELDS(type.Base<Collider>(), mesh, convex);
}

void MeshCollider::SetMesh(std::shared_ptr<Mesh> value) {
    mesh = std::move(value);
    FormChanged();
}

void MeshCollider::SetConvex(bool value) {
    if (std::exchange(convex, value) != value) FormChanged();
}

std::unique_ptr<physics::Volume> MeshCollider::MakeVolume(Vec3 scale) const {
    if (!mesh || scale.x * scale.y * scale.z == 0.0f) return nullptr;
    mesh->Fill();
    std::vector<Vec3> points = mesh->positions;
    for (Vec3& point : points) point *= scale;
    // The loop below indexes the points unchecked, so one index past the end rejects the whole
    // mesh.
    const auto isSound = [&](uint32_t index) { return index < points.size(); };
    if (!std::ranges::all_of(points, [](Vec3 point) { return IsFinite(point); }) ||
        !std::ranges::all_of(mesh->indices, isSound))
        return nullptr;
    if (convex) return physics::MakeHull(points);

    // A negative product means that the scale mirrors: (-1, 1, 1) gives -1, and a, b, c becomes a,
    // c, b, which keeps the front outward.
    const bool isMirrored = scale.x * scale.y * scale.z < 0.0f;
    std::vector<Triangle> triangles;
    std::vector<Vec2> uvs;
    for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
        uint32_t a = mesh->indices[i], b = mesh->indices[i + 1], c = mesh->indices[i + 2];
        if (isMirrored) std::swap(b, c);
        triangles.push_back({points[a], points[b], points[c]});
        if (mesh->uvs.size() == points.size()) uvs.insert(uvs.end(), {mesh->uvs[a], mesh->uvs[b], mesh->uvs[c]});
    }
    return physics::MakeTriangleMesh(std::move(triangles), std::move(uvs));
}

}  // namespace qh
