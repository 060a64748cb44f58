/*
 * Holds what renderers share: world bounds, the visibility test and the list of materials.
 * Enabling a renderer enters it in Renderers, and disabling takes it out. Materials are shared
 * until OwnMaterial swaps an entry for a private copy, which ownCopies remembers.
 */
#include "engine/render/components/renderer.h"

#include "engine/render/components/camera.h"
#include "engine/render/internal/renderers.h"

namespace qh {

void Renderer::Describe(Type<Renderer>& type) {
    QH_FIELDS(type.Early(Priority::Engine), materials, tint, sortingOrder)
        .Setter("material", [](Renderer& self, const Reader& reader) { self.materials = {Material::Load(reader)}; });
}

Bounds Renderer::WorldBounds() {
    const Mesh* mesh = CurrentMesh();
    if (!mesh) return {Position(), kZero};
    const Mat4 placement = Placement();
    const Vec3 half = mesh->bounds.extents;
    // Absolute matrix columns give an upright box round the turned one: half extents of 1, turned
    // 45 degrees about y, become about 1.41 in x and z and stay 1 in y.
    return {MultiplyPoint(placement, mesh->bounds.center), glm::abs(Vec3(placement[0])) * half.x +
                                                               glm::abs(Vec3(placement[1])) * half.y +
                                                               glm::abs(Vec3(placement[2])) * half.z};
}

bool Renderer::IsVisible() {
    if (!IsActiveAndEnabled() || hiddenByLod) return false;
    return std::ranges::any_of(Camera::All(), [&](const Ref<Camera>& camera) {
        return camera->cullingMask.Has(GetObject().GetLayer()) && camera->ViewFrustum().Intersects(WorldBounds());
    });
}

void Renderer::SetSharedMaterials(std::span<const std::shared_ptr<Material>> value) {
    materials.assign(value.begin(), value.end());
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> value, int index) {
    // An index one past the end adds an entry.
    if (index == std::ssize(materials)) materials.emplace_back();
    if (!value) value = Material::Standard();
    At(materials, index) = std::move(value);
}

const std::shared_ptr<Material>& Renderer::OwnMaterial(int index) {
    std::shared_ptr<Material>& material = At(materials, index);
    // A copy made earlier is handed back, even if it now sits at another index.
    if (std::ranges::count(ownCopies, material) > 0) return material;
    // SetSharedMaterials can leave a null entry, which gets a copy of the standard material.
    material = (material ? material : Material::Standard())->Copy();
    material->name += " (Instance)";
    // Copies that only this list still holds are out of use, so they are let go here.
    std::erase_if(ownCopies, [](const auto& copy) { return copy.use_count() == 1; });
    ownCopies.push_back(material);
    return material;
}

const std::vector<std::shared_ptr<Material>>& Renderer::OwnMaterials() {
    for (int i = 0; i < std::ssize(materials); ++i) OwnMaterial(i);
    return materials;
}

void Renderer::AdoptMaterials(const Mesh* model) {
    // A list of just the standard material counts as no choice, even if it was set on purpose.
    const bool chosen = materials.size() != 1 || materials.front() != Material::Standard();
    if (model && !model->materials.empty() && !chosen) materials = model->materials;
}

void Renderer::OnEnable() {
    Renderers::Add(*this);
}

void Renderer::OnDisable() {
    Renderers::Remove(*this);
}

void MeshRenderer::Describe(Type<MeshRenderer>& type) {
    QH_FIELDS(type.Base<Renderer>(), mesh);
}

}  // namespace qh
