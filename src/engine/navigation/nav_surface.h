#pragma once

#include <memory>
#include <vector>

#include "engine/navigation/bake_settings.h"
#include "engine/navigation/off_mesh_link.h"

namespace qh {

class NavMesh;

/// Gives its scene a navigation mesh, baked from the solid colliders that belong to no rigid body.
class NavSurface : public Component {
public:
    static void Describe(Type<NavSurface>& type);

    /// The mesh of the surface that was enabled last, baked now if this is its first use. Null when there is none.
    static const std::shared_ptr<NavMesh>& CurrentMesh();
    /// The link that had this index in the bake of the current mesh.
    static Ref<OffMeshLink> CurrentLink(int index);
    /// Hands what has changed about the links to the current mesh.
    static void RefreshLinks();

    BakeSettings settings;
    Vec3 size{150.0f, 60.0f, 150.0f};  ///< Metres, centred on the object. What lies outside is left out.
    LayerMask layers{Layer::Default, Layer::Ground, Layer::Stone,       Layer::Dirt,    Layer::Metal,
                     Layer::Wood,    Layer::Glass,  Layer::Fracturable, Layer::Walkable};

private:
    void OnEnable() override;
    void OnStart() override;
    void OnDisable() override;

    void BakeOnce();

    std::shared_ptr<NavMesh> mesh;
    std::vector<Ref<OffMeshLink>> links;
    bool baked = false;
};

}  // namespace qh
