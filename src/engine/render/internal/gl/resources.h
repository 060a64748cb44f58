#pragma once

#include <epoxy/gl.h>

#include "engine/render/assets/mesh.h"
#include "engine/render/assets/texture.h"

namespace qh::Gl {

/// Owns the name of an OpenGL object, which it makes on first use.
///
/// Assets may outlive the context, so a destructor only notes the name for DeleteUnused.
class Name {
public:
    enum class Kind { Buffer, VertexArray, Texture, Renderbuffer, Framebuffer, Program };

    explicit Name(Kind kind) : kind(kind) {}
    Name(const Name&) = delete;
    Name& operator=(const Name&) = delete;
    ~Name();

    operator GLuint();

private:
    Kind kind;
    GLuint name = 0;
};

void DeleteUnused();

/// The locations of the inputs in content/shaders/common.glsl.
enum Attribute : GLuint { kPosition, kNormal, kUv, kColor, kGlow, kTangent, kBones, kWeights, kFirstOfInstance };
inline constexpr GLuint kInstanceAttributes = 5;

inline const void* BufferOffset(std::size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

/// Binds the mesh's vertex array, sending the mesh first if it has changed.
void BindMesh(const Mesh& mesh);

struct GpuTexture {
    Name color{Name::Kind::Texture};
    Name depth{Name::Kind::Texture};
    Name framebuffer{Name::Kind::Framebuffer};
    Name colorSamples{Name::Kind::Renderbuffer};
    Name depthSamples{Name::Kind::Renderbuffer};
    Name sampledFramebuffer{Name::Kind::Framebuffer};
};

/// Binds the texture to the active unit, sending it first if it has changed.
GpuTexture& BindTexture(const Texture& texture);

}  // namespace qh::Gl
