#pragma once

#include "engine/base/math/color.h"
#include "engine/render/components/camera.h"
#include "game/core/lists/fast_list.h"

namespace qh {

class Material;
class Renderer;
class Shader;

/// The renderers of one thing that can be highlighted.
struct HighlightItem : Tracked {
    std::string name;
    std::vector<Ref<Renderer>> renderers;
    Color color = kClear;  ///< clear stands for the effect's own
};

/// On a camera, outlines or fills the registered items: it draws them into a mask, blurs that, and lays it over the
/// picture. There is at most one.
class ItemHighlightEffect : public Component, public ImageEffect {
public:
    /// The value is the shader's pass.
    enum class SortingType { Overlay = 2, DepthFilter = 3 };
    enum class FillType { Fill, Outline };
    enum class RTResolution { Full = 1, Half = 2, Quarter = 4 };

    static void Describe(Type<ItemHighlightEffect>& type);

    /// While blocked, nothing is drawn and nothing can be registered.
    static void AllowHighlights(bool allow) { allowHighlights = allow; }
    static void AddHighlightItem(Ref<HighlightItem> item);
    static void RemoveHighlightItem(Ref<HighlightItem> item, bool printErrors = true);
    /// Occluders cut the outline where they cover it.
    static void AddOccluders(std::span<const Ref<Renderer>> renderers);
    static void RemoveOccluders(std::span<const Ref<Renderer>> renderers);
    static void ClearAll();

    const FastList<Ref<HighlightItem>>& Items() const { return highlightItems; }

    bool renderHighlights = true;
    SortingType sortingType = SortingType::Overlay;
    FillType fillType = FillType::Outline;
    RTResolution resolution = RTResolution::Full;
    Color highlightColor{1.0f, 0.0f, 0.0f, 0.65f};
    std::shared_ptr<Shader> highlightShader;
    std::shared_ptr<Shader> blurShader;
    int blurDownsample = 0;  ///< halvings of the mask's size
    int blurIterations = 1;
    float blurSize = 5.0f;

private:
    void OnCreate() override;
    bool OnRenderImage(const RenderTexture& source, RenderTexture& destination) override;

    static void ReportMissingEffect(bool print);

    void DrawIntoMask(std::span<const Ref<Renderer>> renderers, RenderTexture& mask) const;
    std::shared_ptr<RenderTexture> Blurred(const RenderTexture& mask) const;

    static inline Ref<ItemHighlightEffect> highlighter;
    static inline bool allowHighlights = true;
    static inline bool errorShown = false;

    FastList<Ref<HighlightItem>> highlightItems;
    FastList<Ref<Renderer>> occluders;
    std::shared_ptr<Material> highlightMaterial;
    std::shared_ptr<Material> blurMaterial;
};

}  // namespace qh
