/*
 * Redraws a camera's picture through a material of the effect's own. The fields are written into
 * the material before each blit, so a change shows in the next picture drawn.
 */
#include "engine/render/effects/image_effects.h"

#include "engine/render/graphics.h"

namespace qh {

void ColorLookup::Describe(Type<ColorLookup>& type) {
    QH_FIELDS(type, table, contribution);
}

bool ColorLookup::OnRenderImage(const RenderTexture& source, RenderTexture& target) {
    // Without a table, or with a contribution of 0 or less, the blit is spared.
    if (!table || contribution <= 0.0f) return false;
    material.SetTexture("_Table", table);
    material.SetFloat("_Contribution", contribution);
    Graphics::Blit(source, target, material);
    return true;
}

void DepthOfField::Describe(Type<DepthOfField>& type) {
    QH_FIELDS(type, focusDistance, blur);
}

bool DepthOfField::OnRenderImage(const RenderTexture& source, RenderTexture& target) {
    constexpr float kTaps = 16.0f;
    material.SetVector("_Lens", {focusDistance, blur, kTaps, 0.0f});
    Graphics::Blit(source, target, material);
    return true;
}

}  // namespace qh
