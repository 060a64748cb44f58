#pragma once

#include <memory>
#include <span>

#include "engine/render/assets/mesh.h"
#include "engine/render/assets/texture.h"

namespace qh {

class Material;
class Renderer;

/// Drawing by hand, from a camera's events and image effects. All of it is harmless without a back end.
namespace Graphics {

/// From Camera::OnPreCull: adds a mesh to what that camera draws.
void DrawMesh(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material, const Mat4& placement);
/// From Camera::OnPreCull: adds many copies in one call. Copies beyond the end of `tints` are white.
void DrawInstanced(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material, std::span<const Mat4> placements,
                   std::span<const Color> tints = {});

/// From Camera::OnRendered: draws over the picture, which runs from (0, 0) at the lower left to (1, 1).
void DrawOverlay(const Mesh& mesh, const Material& material);
/// From Camera::OnRendered: covers the whole picture.
void DrawOverlay(const Material& material);

/// Outside any camera: draws over a finished picture, which runs from (0, 0) at the lower left to (1, 1).
void DrawOver(RenderTexture& target, const Mesh& mesh, const Material& material);

/// A texture with undefined contents, which returns to a pool when the last pointer to it goes.
std::shared_ptr<RenderTexture> Temporary(int width, int height, Texture::Format format = Texture::Format::Rgba);
void Clear(RenderTexture& target, Color color);
/// Stretches one texture over another.
void Blit(const Texture& source, RenderTexture& target);
/// The same through a pass of the material's shader, which gets the source as "_MainTex".
void Blit(const Texture& source, RenderTexture& target, const Material& material, int pass = 0);
/// From an image effect: draws a renderer's first sub-mesh as that camera sees it, with another material.
void DrawRenderer(Renderer& renderer, RenderTexture& target, const Material& material, int pass = 0);
/// Transparent black without a back end.
Texture ReadPixels(const RenderTexture& source);

}  // namespace Graphics
}  // namespace qh
