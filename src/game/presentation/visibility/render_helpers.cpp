/*
 * Replaces a list of separate renderers by one instanced draw per camera, and holds two small
 * components that adjust or remove a renderer as the level starts. The instancer copies matrices
 * and colours once at creation, so moving or tinting the originals later has no effect on what is
 * drawn.
 */
#include "game/presentation/visibility/render_helpers.h"

#include <algorithm>

#include "engine/base/text/log.h"
#include "engine/render/components/camera.h"
#include "engine/render/graphics.h"

namespace qh {
namespace {

/// The colour that a copy drawn with `renderer`'s shared material shows. A material without a colour gives white, so
/// that every copy keeps its own.
Color CopyColor(const MeshRenderer& renderer) {
    const std::shared_ptr<Material>& material = renderer.SharedMaterial();
    Color color = kWhite;
    // When a material has both properties, "_TintColor" wins.
    if (material && material->HasProperty("_TintColor")) {
        color = material->GetColor("_TintColor");
    } else if (material && material->HasProperty("_Color")) {
        color = material->GetColor("_Color");
    }
    return color * renderer.tint;
}

}  // namespace

void MeshInstancer::Describe(Type<MeshInstancer>& type) {
    QH_FIELDS(type, instancedMesh, instancedMaterial, usePerInstanceColors, meshParent, meshList);
}

void MeshInstancer::OnCreate() {
    // A renderer listed twice would be drawn twice in the same place. Repeats go before the count
    // is checked, so they do not use up the limit.
    std::vector<Ref<MeshRenderer>> distinct;
    for (const Ref<MeshRenderer>& renderer : meshList) {
        if (renderer && std::find(distinct.begin(), distinct.end(), renderer) == distinct.end()) {
            distinct.push_back(renderer);
        }
    }
    meshList = std::move(distinct);
    if (meshList.empty() || !instancedMesh || !instancedMaterial) return;
    // 1023 distinct renderers are accepted and 1024 refused. On refusal the originals stay active
    // and transforms stays empty, so DrawForCamera draws nothing.
    if (meshList.size() > kMostInstances) {
        Log::Error("[MeshInstancer] too many MeshRenderers specified, split them up into another MeshInstancer!");
        return;
    }
    for (const Ref<MeshRenderer>& renderer : meshList) {
        const Object& copy = renderer->GetObject();
        transforms.push_back(Trs(copy.Position(), copy.Rotation(), copy.LocalScale()));
        if (usePerInstanceColors) colors.push_back(CopyColor(*renderer));
        // Otherwise the original would be drawn as well as its instanced copy.
        renderer->GetObject().SetActive(false);
    }
}

void MeshInstancer::OnEnable() {
    // Unsubscribing first keeps a single subscription, so that a camera never gets the draw twice.
    Camera::OnAnyPreCull.Unsubscribe(this, &MeshInstancer::DrawForCamera);
    Camera::OnAnyPreCull.Subscribe(this, &MeshInstancer::DrawForCamera);
}

void MeshInstancer::OnDisable() {
    Camera::OnAnyPreCull.Unsubscribe(this, &MeshInstancer::DrawForCamera);
}

void MeshInstancer::DrawForCamera(Camera& /*camera*/) {
    if (!instancedMesh || !instancedMaterial || transforms.empty()) return;
    Graphics::DrawInstanced(instancedMesh, instancedMaterial, transforms, colors);
}

void RendererSortOrder::Describe(Type<RendererSortOrder>& type) {
    QH_FIELDS(type, sortOrder);
}

void RendererSortOrder::OnStart() {
    if (sortOrder == 0) return;
    if (const Ref<Renderer> renderer = GetComponent<Renderer>()) renderer->sortingOrder = sortOrder;
}

// The renderer goes first, then this component; the object and its other components stay.
void NavMeshRenderer::OnCreate() {
    if (const Ref<Renderer> renderer = GetComponent<Renderer>()) Destroy(renderer);
    Destroy(Ref<Component>(this));
}

}  // namespace qh
