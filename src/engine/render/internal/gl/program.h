#pragma once

#include "engine/render/assets/material.h"
#include "engine/render/assets/texture.h"

namespace qh::Gl {

/// The binding points of the uniform blocks in content/shaders/common.glsl.
enum Block : unsigned { kSceneBlock, kSkinBlock };

/// Makes a pass of the material current with all its values, compiling it on first use. False if the shader has no
/// such pass or does not compile, which is logged once.
bool UseMaterial(const Material& material, int pass, bool skinned, const RenderTexture* depthSource);

}  // namespace qh::Gl
