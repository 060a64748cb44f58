/*
 * Loads and shares materials, and looks up their values. Find turns a name into a file under
 * materials and reads it through Load, which checks each key against the shader. The constructor
 * and SetShader both pass through OrStandard, so the other methods use the shader without a null
 * test.
 */
#include "engine/render/assets/material.h"

#include "engine/render/internal/asset_cache.h"

namespace qh {
namespace {

std::shared_ptr<Shader> OrStandard(std::shared_ptr<Shader> shader) {
    if (!shader) shader = Shader::Find("Standard");
    if (!shader) ThrowFault("the content lacks the standard shader");
    return shader;
}

}  // namespace

Material::Material(std::shared_ptr<Shader> shader) : shader(OrStandard(std::move(shader))) {}

std::shared_ptr<Material> Material::Load(const Reader& reader) {
    if (reader.IsText()) return RequireAsset<Material>(reader, "material");
    return SharedAsset<Material>(reader, [](const Reader& description) {
        auto material = std::make_shared<Material>(description.Get<std::shared_ptr<Shader>>("shader", nullptr));
        material->name = description.Get("name", material->shader->name);
        // Without this key the queue stays empty, and RenderQueue follows the shader, even after
        // SetShader.
        material->queue = description.Get("queue", material->queue);
        material->values = ShaderValues::Read(description);
        for (const Reader& member : description.Members()) {
            const std::string& key = member.Key();
            // A key that the shader does not declare, such as a misspelt property, fails here
            // instead of being silently ignored.
            if (key == "shader" || key == "name" || key == "queue" || material->HasProperty(key)) continue;
            member.Fail(fmt::format("the shader \"{}\" has no such property", material->shader->name));
        }
        return material;
    });
}

std::shared_ptr<Material> Material::Find(std::string_view name) {
    return NamedAsset<Material>(name, [&]() -> std::shared_ptr<Material> {
        const std::string file = fmt::format("materials/{}.json", name);
        if (!Content::Exists(file)) return nullptr;
        // Load takes text as the name of a material, so a file that holds only a string is stopped
        // before it gets there.
        if (!Content::Open(file).IsMap()) Content::Open(file).Fail("expected a map");
        return Load(Content::Open(file));
    });
}

const std::shared_ptr<Material>& Material::Standard() {
    static const auto standard = NamedAsset<Material>("Standard", [] { return std::make_shared<Material>(); });
    return standard;
}

void Material::SetShader(std::shared_ptr<Shader> value) {
    shader = OrStandard(std::move(value));
}

Color Material::GetColor(PropertyId id) const {
    const Vec4 channels = GetVector(id);
    return {channels.x, channels.y, channels.z, channels.w};
}

Vec2 Material::GetTextureOffset() const {
    // The vector holds the scale in x and y and the offset in z and w: a scale of (2, 2) with an
    // offset of (0.5, 0) is (2, 2, 0.5, 0).
    const Vec4 placement = GetVector("_MainTex_ST");
    return {placement.z, placement.w};
}

Vec2 Material::GetTextureScale() const {
    return Vec2(GetVector("_MainTex_ST"));
}

void Material::SetTextureOffset(Vec2 offset) {
    // The other half is read back and written with this one, so a scale that came from the
    // shader's default becomes the material's own.
    SetVector("_MainTex_ST", Vec4(GetTextureScale(), offset));
}

void Material::SetTextureScale(Vec2 scale) {
    SetVector("_MainTex_ST", Vec4(scale, GetTextureOffset()));
}

// Unlike the getters, this also looks at the globals, so the two can differ for a property that
// the material does not set itself.
const ShaderValues::Entry* Material::Resolve(PropertyId id) const {
    if (const ShaderValues::Entry* own = values.Find(id)) return own;
    if (const ShaderValues::Entry* global = Shader::Globals().Find(id)) return global;
    return shader->properties.Find(id);
}

}  // namespace qh
