#pragma once

#include "engine/render/internal/render_queue.h"
#include "engine/render/render.h"

namespace qh {

/// One camera drawing one picture.
class CameraPass {
public:
    /// The pass under way, or null.
    static CameraPass* Current() { return current; }
    /// For a frame that nobody sees.
    static void RaiseEventsOnly(Camera& camera);

    CameraPass(Camera& camera, RenderTexture& target, const std::optional<Render::Eye>& eye);
    ~CameraPass();

    void Draw(Render::Stats& stats);

    /// Keeps both until the pass is over.
    void AddExtra(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material, std::span<const Mat4> placements,
                  std::span<const Color> tints);

    RenderTexture& target;
    SceneBlock scene;

private:
    void SetView();
    void SetLights(const Frustum& frustum);
    void AddSkyAndFlares(const Frustum& frustum);
    void RunImageEffects();

    static inline CameraPass* current = nullptr;

    Camera& camera;
    std::optional<Render::Eye> eye;
};

}  // namespace qh
