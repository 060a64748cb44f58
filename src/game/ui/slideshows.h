#pragma once

#include "engine/base/math/color.h"
#include "engine/render/assets/texture.h"
#include "engine/scene/component.h"
#include "game/core/lists/fast_list.h"

namespace qh {

class Material;
class Renderer;
class Shader;
class Texture;

enum class SwipeDir;

/// What the slideshows share: a private copy of the object's material, a still and a cross-fade shader, and the
/// cross-fade from the picture shown ("_Texture") to the next ("_Texture2") by "_BlendFactor".
class ScreenshotSlideshow : public Component {
public:
    static void Describe(Type<ScreenshotSlideshow>& type);

    int CurrentIndex() const { return currentIdx; }
    const std::shared_ptr<Material>& OwnMaterial() const { return material; }

    std::shared_ptr<Shader> defaultShader;
    std::shared_ptr<Shader> blendShader;
    float blendTime = 0.5f;  ///< seconds

protected:
    /// Takes the material copy and finds by name the shaders that are not set; without them, logs under `tag`,
    /// disables the component and gives false.
    bool SetUp(std::string_view stillShader, std::string_view crossFadeShader, std::string_view tag);
    void OnDestroy() override;
    /// Moves `currentIdx` one picture on (or back, with a negative step) round `count` pictures.
    void Step(int step, int count);
    /// Page Up (or the weapon-swap button "NextWeapon", or with `withMouse` the primary mouse button) steps on,
    /// Page Down ("PrevWeapon") back: whether the picture changed.
    bool StepByInput(int count, bool withMouse);
    void QueueTextureChange(std::shared_ptr<Texture> next);
    /// A cross-fade to the next picture; each one runs to its end, even when another starts meanwhile.
    Routine BlendCubeMaps(std::shared_ptr<Texture> next);

    std::shared_ptr<Material> material;
    int currentIdx = 0;
};

/// Flat pictures held in the scene, shown one at a time on the object's renderer, with a cross-fade between them.
/// Page Up steps forward and Page Down back, each wrapping round.
class TextureSlideshow : public ScreenshotSlideshow {
public:
    static void Describe(Type<TextureSlideshow>& type);

    void NextImage() { Step(1, int(screenshots.size())); }
    void PrevImage() { Step(-1, int(screenshots.size())); }

    std::vector<std::shared_ptr<Texture>> screenshots;

private:
    void OnCreate() override;
    void OnFrame() override;
};

/// Panoramic pictures held in the scene, as TextureSlideshow, and also stepped on by the primary mouse button.
class Slideshow : public ScreenshotSlideshow {
public:
    static void Describe(Type<Slideshow>& type);

    void NextImage() { Step(1, int(screenshots.size())); }
    void PrevImage() { Step(-1, int(screenshots.size())); }
    /// A swipe up steps back, one to the right on; nothing subscribes it.
    void HandleOnSwipe(SwipeDir direction, Vec2 start, Vec2 end, float velocity, float distance);

    std::vector<std::shared_ptr<CubeTexture>> screenshots;

private:
    void OnCreate() override;
    void OnFrame() override;
};

/// Panoramic pictures read while the game runs from the streaming-assets folder ("streaming/" in the content), each
/// file a strip of six square faces side by side, turned into a cube a face a frame. The primary mouse button or Page
/// Up steps on.
class StreamingSlideshow : public ScreenshotSlideshow {
public:
    static void Describe(Type<StreamingSlideshow>& type);

    std::vector<std::string> urls{"vr_screenshot_01.jpg", "vr_screenshot_02.jpg", "vr_screenshot_03.jpg",
                                  "vr_screenshot_04.jpg", "vr_screenshot_05.jpg", "vr_screenshot_06.jpg"};

private:
    void OnCreate() override;
    void OnFrame() override;
    Routine LoadImage(std::string url);

    std::shared_ptr<Texture> defaultImage;  ///< held, so never freed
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
