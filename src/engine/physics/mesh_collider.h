#pragma once

#include "engine/physics/collider.h"

namespace qh {

class Mesh;

/// The triangles of a mesh, or the convex hull round them. Two that are not convex never meet.
class MeshCollider : public Collider {
public:
    static void Describe(Type<MeshCollider>& type);

    const std::shared_ptr<Mesh>& GetMesh() const { return mesh; }
    /// Takes the mesh as it is now, so call this again after editing it. Without one the collider hits nothing.
    void SetMesh(std::shared_ptr<Mesh> value);
    bool IsConvex() const { return convex; }
    void SetConvex(bool value);

private:
    std::unique_ptr<physics::Volume> MakeVolume(Vec3 scale) const override;
    bool AwaitsForm() const override { return !mesh; }

    std::shared_ptr<Mesh> mesh;
    bool convex = false;
};

}  // namespace qh
