#pragma once

#include "engine/render/assets/texture.h"
#include "engine/render/internal/draw_list.h"

/// The OpenGL back end. Until it has started, everything here does nothing.
namespace qh::Gl {

/// Makes a context that needs no display, and makes it current.
bool CreateOffScreenContext();
bool Start();
void Stop();
bool IsStarted();
/// Whether the driver draws on the processor.
bool IsSoftware();

void Clear(RenderTexture& target, std::optional<Color> color);
/// `depthSource` is what shaders see as "_CameraDepth". Draws the list's calls from `firstCall` up to `endCall`, or
/// to the end when that is negative.
void Draw(RenderTexture& target, const SceneBlock& scene, const DrawList& list, const RenderTexture* depthSource,
          int firstCall = 0, int endCall = -1);
/// Makes what was drawn into a multisampled target readable.
void Resolve(RenderTexture& target, bool withDepth);
void Present(RenderTexture& source, unsigned framebuffer);
void ReadPixels(const RenderTexture& source, Texture& into);

}  // namespace qh::Gl
