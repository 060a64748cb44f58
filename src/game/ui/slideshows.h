#pragma once

#include "engine/base/color.h"
#include "engine/render/texture.h"
#include "engine/scene/component.h"
#include "game/core/fast_list.h"

namespace qh {

class Material;
class Renderer;
class Shader;
class Texture;

/// Flat pictures held in the scene, shown one at a time on the object's renderer, with a cross-fade between them.
/// Page Up steps forward and Page Down back, each wrapping round.
class TextureSlideshow : public Component {
public:
    static void Describe(Type<TextureSlideshow>& type);

    void NextImage();
    void PrevImage();
    int CurrentIndex() const { return currentIdx; }
    const std::shared_ptr<Material>& OwnMaterial() const { return material; }

    std::shared_ptr<Shader> defaultShader;
    std::shared_ptr<Shader> blendShader;
    float blendTime = 0.5f;  ///< seconds
    std::vector<std::shared_ptr<Texture>> screenshots;

private:
    void OnCreate() override;
    void OnDestroy() override;
    void OnFrame() override;
    void QueueTextureChange(std::shared_ptr<Texture> next);
    Routine BlendTextures(std::shared_ptr<Texture> next);

    std::shared_ptr<Material> material;
    int currentIdx = 0;
};

/// Turns its object to face the camera, about the vertical only when `only2D`, and away from it with `flip180`.
class Billboard2 : public Component {
public:
    static void Describe(Type<Billboard2>& type);

    bool only2D = false;
    bool flip180 = false;

private:
    void OnFrame() override;
};

/// Colours one icon per hand controller by whether the headset tracks it: a child whose name contains "left" follows
/// the left controller, any other the right.
class UIControllerIndicators : public Component {
public:
    struct Indicator {
        int hand = -1;  ///< 0 left, 1 right
        Ref<Object> transform;
        Ref<Renderer> renderer;
        std::shared_ptr<Material> material;
        Color color{1.0f, 0.0f, 0.0f, 1.0f};
    };

    static void Describe(Type<UIControllerIndicators>& type);

    const FastList<Indicator>& Icons() const { return icons; }

    Color trackedColor{0.0f, 1.0f, 0.0f, 0.5f};
    Color notTrackedColor{1.0f, 0.0f, 0.0f, 0.5f};

private:
    void OnCreate() override;
    void OnLateFrame() override;
    void OnDestroy() override;

    FastList<Indicator> icons;
};

}  // namespace qh
