#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/base/math/color.h"
#include "engine/render/assets/gpu_copy.h"

namespace qh {

class Reader;
class Texture;

/// The name of a shader property, such as "_Color". Keep one where it is used every frame, to save the look-up.
class PropertyId {
public:
    PropertyId(std::string_view name);
    PropertyId(const char* name) : PropertyId(std::string_view(name)) {}
    PropertyId(const std::string& name) : PropertyId(std::string_view(name)) {}

    friend bool operator==(PropertyId, PropertyId) = default;

private:
    int index;
};

/// Named values for a shader. Colours are vectors, and integers are floats.
class ShaderValues {
public:
    using Entry = std::variant<float, Vec4, std::shared_ptr<Texture>, std::vector<float>, std::vector<Vec4>>;

    /// Takes every member of the object whose name begins with "_".
    static ShaderValues Read(const Reader& reader);

    void Set(PropertyId id, Entry value);
    void Set(PropertyId id, Color color) { Set(id, color.ToVec4()); }
    /// Of floats or Vec4s. It keeps the memory of the array before, so it suits values that change every frame.
    template <class T>
    void SetArray(PropertyId id, std::span<const T> values) {
        for (auto& [known, entry] : entries) {
            auto* array = std::get_if<std::vector<T>>(&entry);
            if (known == id && array) return array->assign(values.begin(), values.end());
        }
        Set(id, std::vector<T>(values.begin(), values.end()));
    }
    /// Null if it is not set.
    const Entry* Find(PropertyId id) const;
    /// Takes over every value of the other.
    void Merge(const ShaderValues& other);

    /// Zero or empty if it is not set, or is of another type.
    template <class T>
    T Get(PropertyId id) const {
        const T* value = std::get_if<T>(Find(id));
        return value ? *value : T{};
    }

private:
    std::vector<std::pair<PropertyId, Entry>> entries;
};

/// Things are drawn in the order of their queue. From kTransparentQueue on they are sorted far to near.
inline constexpr int kOpaqueQueue = 2000;
inline constexpr int kTransparentQueue = 2501;

/// A program for the graphics card, with the properties that a material may set. See docs/drawing.md.
class Shader {
public:
    enum class Blend { Off, Alpha, Add, Premultiplied, Multiply };
    enum class Cull { Back, Front, Off };

    struct Pass {
        std::string file;
        std::string source;  ///< GLSL for both stages, with its defines and includes in place.
        Blend blend = Blend::Off;
        Cull cull = Cull::Back;
        bool depthTest = true;
        bool depthWrite = true;
        float depthOffset = 0.0f;  ///< Below 0 it wins against a surface in the same plane.
        GpuCopy gpu;
    };

    /// The name of a shader in content/shaders.
    static std::shared_ptr<Shader> Load(const Reader& reader);
    /// Null if there is none of that name.
    static std::shared_ptr<Shader> Find(std::string_view name);
    /// Values for every shader. A material's own value comes first, the shader's default last.
    static ShaderValues& Globals();

    std::string name;
    int queue = kOpaqueQueue;
    ShaderValues properties;  ///< With their defaults.
    std::vector<Pass> passes;
};

}  // namespace qh
