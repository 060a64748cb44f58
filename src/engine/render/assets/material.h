#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/render/assets/shader.h"

namespace qh {

/// A shader with values for its properties. Copy one to change it for some of its users only.
class Material {
public:
    /// A null shader stands for the standard one.
    explicit Material(std::shared_ptr<Shader> shader = nullptr);

    /// Written in place, as {"shader": "Unlit", "_Color": "brass"}, or the name of one in content/materials.
    static std::shared_ptr<Material> Load(const Reader& reader);
    /// The shared material of that name in content/materials.
    static std::shared_ptr<Material> Find(std::string_view name);
    /// What a renderer draws with unless told otherwise: the mesh's own colours, lit and fogged.
    static const std::shared_ptr<Material>& Standard();

    std::shared_ptr<Material> Copy() const { return std::make_shared<Material>(*this); }

    const std::shared_ptr<Shader>& GetShader() const { return shader; }
    /// The values stay.
    void SetShader(std::shared_ptr<Shader> value);
    int RenderQueue() const { return queue.value_or(shader->queue); }
    void SetRenderQueue(int value) { queue = value; }

    /// Whether the shader declares it.
    bool HasProperty(PropertyId id) const { return shader->properties.Find(id) != nullptr; }

    float GetFloat(PropertyId id) const { return Get<float>(id); }
    Vec4 GetVector(PropertyId id) const { return Get<Vec4>(id); }
    Color GetColor(PropertyId id = "_Color") const;
    std::shared_ptr<Texture> GetTexture(PropertyId id = "_MainTex") const { return Get<std::shared_ptr<Texture>>(id); }
    Vec2 GetTextureOffset() const;
    Vec2 GetTextureScale() const;

    void SetFloat(PropertyId id, float value) { values.Set(id, value); }
    void SetVector(PropertyId id, Vec4 value) { values.Set(id, value); }
    void SetColor(PropertyId id, Color value) { values.Set(id, value); }
    void SetColor(Color value) { SetColor("_Color", value); }
    void SetTexture(PropertyId id, std::shared_ptr<Texture> value) { values.Set(id, std::move(value)); }
    void SetTexture(std::shared_ptr<Texture> value) { SetTexture("_MainTex", std::move(value)); }
    /// These two place "_MainTex".
    void SetTextureOffset(Vec2 offset);
    void SetTextureScale(Vec2 scale);

    /// What a shader sees: the material's own value, else the global one, else the shader's default, else null.
    const ShaderValues::Entry* Resolve(PropertyId id) const;

    std::string name;

private:
    template <class T>
    T Get(PropertyId id) const {
        return (values.Find(id) ? values : shader->properties).Get<T>(id);
    }

    std::shared_ptr<Shader> shader;
    ShaderValues values;
    std::optional<int> queue;
};

}  // namespace qh
