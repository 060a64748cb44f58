/*
 * Draws a highlight over the camera image for the items that are lit. The static functions edit
 * two lists, items and occluders, held by the one registered instance, and OnRenderImage reads
 * them. It draws the items into a mask, blurs a copy, adds the occluders to the sharp mask, makes
 * an outline or a fill from the two and lays that over the source.
 */
#include "game/presentation/effects/item_highlight_effect.h"

#include "engine/render/assets/material.h"
#include "engine/render/components/renderer.h"
#include "engine/render/graphics.h"

namespace qh {
namespace {

constexpr int kMaskSize = 1024;

// These must match the order of the passes in highlightShader, and the next group that in
// blurShader.
constexpr int kOutlinePass = 1;
constexpr int kFillPass = 4;
constexpr int kCompositePass = 5;

constexpr int kDownsamplePass = 0;
constexpr int kBlurPasses[] = {1, 2};

std::shared_ptr<RenderTexture> NewMask(int size = kMaskSize) {
    return Graphics::Temporary(size, size, Texture::Format::Single);
}

std::shared_ptr<RenderTexture> Filtered(const Texture& source, int size, const Material& material, int pass) {
    std::shared_ptr<RenderTexture> result = NewMask(size);
    Graphics::Blit(source, *result, material, pass);
    return result;
}

}  // namespace

void ItemHighlightEffect::Describe(Type<ItemHighlightEffect>& type) {
    QH_FIELDS(type, renderHighlights, sortingType, fillType, resolution, highlightColor, highlightShader, blurShader,
              blurDownsample, blurIterations, blurSize);
}

void ItemHighlightEffect::OnCreate() {
    if (!IsEnabled()) return;
    // The first enabled instance registers itself; a later one turns itself off and leaves the
    // lists with the first.
    if (highlighter) {
        Log::Error("[ItemHighlightEffect] Error multiple highlight effects not allowed: {}", Name());
        errorShown = true;
        SetEnabled(false);
        return;
    }
    highlighter = this;
    // Without this material OnRenderImage draws nothing; without the blur material Blurred falls
    // back to a plain copy.
    if (highlightShader) highlightMaterial = std::make_shared<Material>(highlightShader);
    if (blurShader) blurMaterial = std::make_shared<Material>(blurShader);
}

void ItemHighlightEffect::ReportMissingEffect(bool print) {
    // The flag is set by the first call, so a repeated call does not flood the log.
    if (!std::exchange(errorShown, true) && print) {
        Log::Error("[ItemHighlightEffect] ERROR - ItemHighlightEffect needs to be added to a camera!");
    }
}

void ItemHighlightEffect::AddHighlightItem(Ref<HighlightItem> item) {
    if (!highlighter) return ReportMissingEffect(true);
    if (item && allowHighlights && !item->renderers.empty()) highlighter->highlightItems.AddUnique(item);
}

void ItemHighlightEffect::RemoveHighlightItem(Ref<HighlightItem> item, bool printErrors) {
    if (!highlighter) return ReportMissingEffect(printErrors);
    // Unlike adding, removing does not ask allowHighlights, so items can still leave the list
    // while highlights are off.
    highlighter->highlightItems.RemoveFast(item);
}

void ItemHighlightEffect::AddOccluders(std::span<const Ref<Renderer>> renderers) {
    if (!highlighter || !allowHighlights) return;
    for (const Ref<Renderer>& renderer : renderers) {
        if (renderer) highlighter->occluders.AddUnique(renderer);
    }
}

void ItemHighlightEffect::RemoveOccluders(std::span<const Ref<Renderer>> renderers) {
    if (!highlighter) return;
    for (const Ref<Renderer>& renderer : renderers) highlighter->occluders.Remove(renderer);
}

void ItemHighlightEffect::ClearAll() {
    if (!highlighter) return;
    highlighter->highlightItems.Clear();
    highlighter->occluders.Clear();
}

bool ItemHighlightEffect::OnRenderImage(const RenderTexture& source, RenderTexture& destination) {
    static const PropertyId kOccludeMap = "_OccludeMap";
    // Has to come before the test for an empty list and before Last(), whose item is read without
    // a null check.
    highlightItems.RemoveNulls();
    if (!allowHighlights || !renderHighlights || !highlightMaterial || highlightItems.IsEmpty()) return false;

    const std::shared_ptr<RenderTexture> sharp = NewMask();
    Graphics::Clear(*sharp, kClear);
    for (const Ref<HighlightItem>& item : highlightItems) DrawIntoMask(item->renderers, *sharp);
    const std::shared_ptr<RenderTexture> blurred = Blurred(*sharp);
    // Drawn only after the blurred copy is made, so that the occluders mark the sharp mask and do
    // not spread into the blur.
    DrawIntoMask(occluders.Items(), *sharp);

    Material& material = *highlightMaterial;
    const int shapePass = fillType == FillType::Outline ? kOutlinePass : kFillPass;
    material.SetTexture(kOccludeMap, sharp);
    // Filtered runs before the new texture is set, so the shape pass still reads the sharp mask
    // set above.
    material.SetTexture(kOccludeMap, Filtered(*blurred, kMaskSize, material, shapePass));

    // There is one mask, so the last item decides the colour of all.
    const Color itemColor = highlightItems.Last()->color;
    material.SetColor(itemColor == kClear ? highlightColor : itemColor);
    Graphics::Blit(source, destination, material, kCompositePass);
    material.SetTexture(kOccludeMap, nullptr);
    return true;
}

void ItemHighlightEffect::DrawIntoMask(std::span<const Ref<Renderer>> renderers, RenderTexture& mask) const {
    for (const Ref<Renderer>& renderer : renderers) {
        if (renderer) Graphics::DrawRenderer(*renderer, mask, *highlightMaterial, static_cast<int>(sortingType));
    }
}

std::shared_ptr<RenderTexture> ItemHighlightEffect::Blurred(const RenderTexture& mask) const {
    static const PropertyId kParameter = "_Parameter";
    if (!blurMaterial) {
        // A copy and not the mask itself, because the caller goes on to draw the occluders into
        // that mask.
        std::shared_ptr<RenderTexture> copy = NewMask();
        Graphics::Blit(mask, *copy);
        return copy;
    }
    // A downsample of 2 gives 1024 >> 2 = 256. The limit of 10 keeps the size at 1 or more.
    const int size = kMaskSize >> Clamp(blurDownsample, 0, 10);
    // Scaled with the texture, so that the blur covers about the same share of the image at each
    // size: a blurSize of 4 at 256 gives 1.
    const float spread = blurSize * size / kMaskSize;
    blurMaterial->SetVector(kParameter, {spread, -spread, 0.0f, 0.0f});
    std::shared_ptr<RenderTexture> result = Filtered(mask, size, *blurMaterial, kDownsamplePass);
    for (int i = 0; i < blurIterations; ++i) {
        // Each round reaches one further: from a spread of 1 it goes 1, 2, 3.
        blurMaterial->SetVector(kParameter, {spread + i, -spread - i, 0.0f, 0.0f});
        // Each pass writes to a new texture, so none reads the one it is drawing into.
        for (const int pass : kBlurPasses) result = Filtered(*result, size, *blurMaterial, pass);
    }
    return result;
}

}  // namespace qh
