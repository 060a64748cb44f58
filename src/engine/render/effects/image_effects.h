#pragma once

#include "engine/render/assets/material.h"
#include "engine/render/components/camera.h"

namespace qh {

/// Regrades a camera's picture through a table: a strip of square slices, with red across a slice, green up it,
/// and blue from slice to slice.
class ColorLookup : public Component, public ImageEffect {
public:
    static void Describe(Type<ColorLookup>& type);

    std::shared_ptr<Texture> table;
    float contribution = 1.0f;

private:
    bool OnRenderImage(const RenderTexture& source, RenderTexture& target) override;

    Material material{Shader::Find("Hidden/ColorLookup")};
};

/// Blurs what lies nearer or farther than a camera's focus.
class DepthOfField : public Component, public ImageEffect {
public:
    static void Describe(Type<DepthOfField>& type);

    float focusDistance = 10.0f;  ///< metres
    float blur = 0.004f;          ///< its radius at infinity, in picture heights

private:
    bool OnRenderImage(const RenderTexture& source, RenderTexture& target) override;

    Material material{Shader::Find("Hidden/DepthOfField")};
};

}  // namespace qh
