#pragma once

#include "engine/render/assets/texture.h"
#include "engine/render/frustum.h"
#include "engine/scene/component.h"

namespace qh {

/// Implemented by a component on a camera's object, to rework its picture while both are enabled.
class ImageEffect {
public:
    virtual ~ImageEffect() = default;

    /// Draws the result into `target` with Graphics::Blit, or gives false to leave the picture as it is.
    virtual bool OnRenderImage(const RenderTexture& source, RenderTexture& target) = 0;
};

/// Draws the scene as its object sees it. In a headset it draws once for each eye, with the eye's own angles.
class Camera : public Component {
public:
    enum class Clear { Sky, Color, Depth };

    static void Describe(Type<Camera>& type);

    /// The enabled ones.
    static const std::vector<Ref<Camera>>& All();
    /// The enabled one with the tag "MainCamera".
    static Ref<Camera> Main();
    /// The one that is drawing, or that drew last.
    static Ref<Camera> Current();

    Mat4 WorldToClip() const;
    Frustum ViewFrustum() const { return Frustum(WorldToClip()); }
    /// x and y run from 0 to 1 across the picture, from its lower left; z is metres ahead.
    Vec3 WorldToViewport(Vec3 point) const;
    Ray ViewportToRay(Vec2 point) const;

    /// Before each picture: the place to switch renderers and to call Graphics::DrawMesh.
    Event<Camera&> OnPreCull;
    /// After the picture and its image effects: the place for Graphics::DrawOverlay.
    Event<Camera&> OnRendered;
    static inline Event<Camera&> OnAnyPreCull;

    float fieldOfView = 70.0f;    ///< degrees, up and down
    float aspect = 16.0f / 9.0f;  ///< follows what it last drew into
    float nearClip = 0.05f;       ///< metres
    float farClip = 400.0f;
    float depth = 0.0f;  ///< cameras draw in rising order, each over the last
    Clear clear = Clear::Sky;
    Color backgroundColor = kBlack;  ///< also where there is no sky
    LayerMask cullingMask = LayerMask::All();
    std::shared_ptr<RenderTexture> target;  ///< in place of the screen; it needs depth

private:
    friend class CameraPass;

    void OnEnable() override;
    void OnDisable() override;

    static inline Ref<Camera> current;
};

}  // namespace qh
