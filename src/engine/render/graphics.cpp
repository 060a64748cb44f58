/*
 * Turns drawing requests made by hand into draw calls. DrawMesh and DrawInstanced add to the queue
 * of the camera pass under way and are drawn along with it; the overlays, blits and single
 * renderers fill one shared list, draw it at once and empty it. That list holds plain pointers to
 * meshes and materials, so nothing may stay in it after the call that filled it.
 */
#include "engine/render/graphics.h"

#include "engine/render/internal/camera_pass.h"
#include "engine/render/internal/gl/device.h"

namespace qh::Graphics {
namespace {

constexpr size_t kMostTemporaries = 16;

DrawList list;
std::vector<std::shared_ptr<RenderTexture>> temporaries;

/// Draws `list` with the view of the camera that is drawing.
void Submit(RenderTexture& target, int pass) {
    // Stands in when no camera pass is under way; its matrices are the identity.
    static const SceneBlock kNoView{};
    const CameraPass* camera = CameraPass::Current();
    for (DrawList::Call& call : list.calls) call.pass = pass;
    Gl::Draw(target, camera ? camera->scene : kNoView, list,
             camera && &camera->target != &target ? &camera->target : nullptr);
    list.Clear();
}

void DrawFlat(const Mesh& mesh, const Material& material, RenderTexture& target, int pass) {
    // Takes the first sub-mesh only; the empty instance means identity placement and a white tint.
    list.Add(mesh, mesh.SubMesh(0), material, {});
    Submit(target, pass);
}

}  // namespace

void DrawMesh(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material, const Mat4& placement) {
    DrawInstanced(std::move(mesh), std::move(material), {&placement, 1});
}

void DrawInstanced(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material, std::span<const Mat4> placements,
                   std::span<const Color> tints) {
    CameraPass* camera = CameraPass::Current();
    // Without a pass, a mesh or a material the request is dropped here, since AddExtra
    // dereferences both pointers.
    if (camera && mesh && material) camera->AddExtra(std::move(mesh), std::move(material), placements, tints);
}

void DrawOverlay(const Mesh& mesh, const Material& material) {
    if (CameraPass* camera = CameraPass::Current()) DrawFlat(mesh, material, camera->target, 0);
}

void DrawOverlay(const Material& material) {
    DrawOverlay(RenderQueue::UnitQuad(), material);
}

// Does not go through Submit, so a camera pass under way has no influence on the view.
void DrawOver(RenderTexture& target, const Mesh& mesh, const Material& material) {
    static const SceneBlock kNoView{};
    list.Add(mesh, mesh.SubMesh(0), material, {});
    Gl::Draw(target, kNoView, list, nullptr);
    list.Clear();
}

std::shared_ptr<RenderTexture> Temporary(int width, int height, Texture::Format format) {
    // The pool itself holds one pointer, so a count of 1 means that no borrower is left. Returning
    // a copy raises it to 2 and thereby marks the texture as taken.
    const auto isFree = [](const std::shared_ptr<RenderTexture>& texture) { return texture.use_count() == 1; };
    for (const std::shared_ptr<RenderTexture>& texture : temporaries) {
        const bool fits = texture->Width() == width && texture->Height() == height && texture->PixelFormat() == format;
        if (fits && isFree(texture)) return texture;
    }
    // Drops the free textures of every size but keeps the borrowed ones: with 16 pooled and 3 in
    // use, 13 go and the new one makes 4. If all are in use, the pool grows past the limit.
    if (temporaries.size() >= kMostTemporaries) std::erase_if(temporaries, isFree);  // the window is being resized
    return temporaries.emplace_back(std::make_shared<RenderTexture>(width, height, format));
}

void Clear(RenderTexture& target, Color color) {
    Gl::Clear(target, color);
}

void Blit(const Texture& source, RenderTexture& target) {
    static const Material copy(Shader::Find("Hidden/Copy"));
    Blit(source, target, copy);
}

void Blit(const Texture& source, RenderTexture& target, const Material& material, int pass) {
    static Material withSource;  // assigned to, so that its lists keep their memory
    withSource = material;
    // The pointer has an empty owner, so the material refers to the source without counting or
    // deleting it. The copy also leaves the caller's material unchanged.
    withSource.SetTexture({std::shared_ptr<void>(), const_cast<Texture*>(&source)});
    DrawFlat(RenderQueue::UnitQuad(), withSource, target, pass);
}

void DrawRenderer(Renderer& renderer, RenderTexture& target, const Material& material, int pass) {
    RenderQueue::AddAlone(renderer, material, list);
    Submit(target, pass);
}

Texture ReadPixels(const RenderTexture& source) {
    Texture pixels(source.Width(), source.Height(), source.PixelFormat());
    Gl::ReadPixels(source, pixels);
    return pixels;
}

}  // namespace qh::Graphics
