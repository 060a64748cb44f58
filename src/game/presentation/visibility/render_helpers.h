#pragma once

#include <vector>

#include "engine/render/components/renderer.h"
#include "engine/scene/component.h"

namespace qh {

class Camera;

/// Draws many placed copies of one mesh as a single instanced draw for each camera. At the start it takes the place and
/// colour of each listed renderer and switches the renderer's object off.
class MeshInstancer : public Component {
public:
    /// The most copies that one draw takes.
    static constexpr size_t kMostInstances = 1023;

    static void Describe(Type<MeshInstancer>& type);

    /// Registered to run before each camera culls.
    void DrawForCamera(Camera& camera);

    std::shared_ptr<Mesh> instancedMesh;
    std::shared_ptr<Material> instancedMaterial;
    bool usePerInstanceColors = true;
    Ref<Object> meshParent;  ///< where the copies were gathered from while authoring
    std::vector<Ref<MeshRenderer>> meshList;

    std::vector<Mat4> transforms;
    std::vector<Color> colors;  ///< one for each copy, in the order of `transforms`

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
};

/// Sets its renderer's order within its queue when it starts; 0 leaves it as it is.
class RendererSortOrder : public Component {
public:
    static void Describe(Type<RendererSortOrder>& type);

    int sortOrder = 0;

private:
    void OnStart() override;
};

/// Marks a renderer that is only there while authoring: it and this component go when the level runs.
class NavMeshRenderer : public Component {
public:
    static void Describe(Type<NavMeshRenderer>&) {}

private:
    void OnCreate() override;
};

}  // namespace qh
