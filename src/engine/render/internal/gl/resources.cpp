/*
 * Keeps the OpenGL copies of meshes and textures in step with the assets that own them. BindMesh
 * and BindTexture fetch the copy stored with the asset, bind it, and upload again only if the
 * asset has been marked stale; for a render texture that also rebuilds its framebuffers. Names are
 * made when first needed and queued when their owner dies, until DeleteUnused runs with the
 * context current.
 */
#include "engine/render/internal/gl/resources.h"

#include <algorithm>

namespace qh::Gl {
namespace {

/// Never destroyed, since static assets add to it while the program exits.
std::vector<std::pair<Name::Kind, GLuint>>& Unused() {
    static auto* names = new std::vector<std::pair<Name::Kind, GLuint>>;
    return *names;
}

// The vertex array remembers the index buffer and attribute layout, so drawing needs only this one
// binding once the mesh is sent.
struct GpuMesh {
    Name vertexArray{Name::Kind::VertexArray};
    Name vertices{Name::Kind::Buffer};
    Name indices{Name::Kind::Buffer};
};

template <class... Lists>
std::size_t BytesOf(const Lists&... lists) {
    return (std::span(lists).size_bytes() + ...);
}

// Expects the mesh's vertex array to be bound, because the index buffer and the attribute settings
// are recorded in it. Vertex data lies list after list in one buffer rather than interleaved.
void Send(const Mesh& mesh, GpuMesh& gpu) {
    mesh.Fill();
    // A mesh past its second revision is taken to change often, and the driver is told so.
    const GLenum usage = mesh.revision > 2 ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, BytesOf(mesh.indices), mesh.indices.data(), usage);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices);
    // The size counts every list, including those that `send` then leaves out, so the offsets
    // cannot run past the end.
    glBufferData(
        GL_ARRAY_BUFFER,
        BytesOf(mesh.positions, mesh.normals, mesh.uvs, mesh.colors, mesh.glows, mesh.tangents, mesh.boneWeights),
        nullptr, usage);

    std::size_t offset = 0;
    // A list that does not have one element for each position is switched off and takes no space.
    // For 100 vertices with 12-byte positions and normals, uvs start at 2400, or at 1200 if there
    // are no normals.
    const auto send = [&]<class T>(Attribute attribute, const std::vector<T>& list) {
        if (list.size() != mesh.positions.size()) return glDisableVertexAttribArray(attribute);
        glBufferSubData(GL_ARRAY_BUFFER, offset, BytesOf(list), list.data());
        glEnableVertexAttribArray(attribute);
        if constexpr (std::is_same_v<T, BoneWeights>) {
            glEnableVertexAttribArray(kWeights);
            glVertexAttribPointer(kBones, 4, GL_UNSIGNED_BYTE, GL_FALSE, sizeof(T), BufferOffset(offset));
            glVertexAttribPointer(kWeights, 4, GL_FLOAT, GL_FALSE, sizeof(T),
                                  BufferOffset(offset + offsetof(T, weights)));
        } else {
            // NOLINTNEXTLINE(bugprone-sizeof-expression): T is a float too, which is one float
            glVertexAttribPointer(attribute, sizeof(T) / sizeof(float), GL_FLOAT, GL_FALSE, 0, BufferOffset(offset));
        }
        offset += BytesOf(list);
    };
    // Weights share a list with bones, and `send` turns off only the attribute it is given, so
    // weights left on by an earlier upload are cleared here.
    glDisableVertexAttribArray(kWeights);
    send(kPosition, mesh.positions);
    send(kNormal, mesh.normals);
    send(kUv, mesh.uvs);
    send(kColor, mesh.colors);
    send(kGlow, mesh.glows);
    send(kTangent, mesh.tangents);
    send(kBones, mesh.boneWeights);
    for (GLuint i = 0; i < kInstanceAttributes; ++i) {
        glEnableVertexAttribArray(kFirstOfInstance + i);
        // A divisor of 1 moves these attributes on once per instance instead of once per vertex.
        // Their pointers are set for each draw by PointAtInstances.
        glVertexAttribDivisor(kFirstOfInstance + i, 1);
    }
}

void SetSampling(Texture::Filter filter, Texture::Wrap wrap, GLenum target = GL_TEXTURE_2D) {
    const GLint near = filter == Texture::Filter::Nearest ? GL_NEAREST : GL_LINEAR;
    const GLint edge = wrap == Texture::Wrap::Clamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    // Magnification has no mipmap modes, so Mipmapped falls back to linear here.
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, near);
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER,
                    filter == Texture::Filter::Mipmapped ? GL_LINEAR_MIPMAP_LINEAR : near);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, edge);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, edge);
    if (target == GL_TEXTURE_CUBE_MAP) glTexParameteri(target, GL_TEXTURE_WRAP_R, edge);
}

GLenum InternalFormat(const Texture& texture) {
    return texture.PixelFormat() == Texture::Format::Single ? GL_R8 : GL_RGBA8;
}

void Send(const Texture& texture) {
    const bool single = texture.PixelFormat() == Texture::Format::Single;
    // Pixels that do not match the size are not read; the texture is then given storage with
    // undefined contents, which is enough for a target to draw into.
    const bool complete =
        texture.pixels.size() == std::size_t(texture.Width()) * texture.Height() * int(texture.PixelFormat());
    glTexImage2D(GL_TEXTURE_2D, 0, InternalFormat(texture), texture.Width(), texture.Height(), 0,
                 single ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, complete ? texture.pixels.data() : nullptr);
    if (single)
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA,
                         std::array<GLint, 4>{GL_RED, GL_RED, GL_RED, GL_RED}.data());
    SetSampling(texture.filter, texture.wrap);
    // Mipmaps are made from the base level, so this has to follow the upload.
    if (texture.filter == Texture::Filter::Mipmapped) glGenerateMipmap(GL_TEXTURE_2D);
}

/// Each face is a square of the picture's rows, the first face lowest.
void Send(const CubeTexture& cube) {
    const bool single = cube.PixelFormat() == Texture::Format::Single;
    const size_t faceBytes = size_t(cube.Size()) * cube.Size() * int(cube.PixelFormat());
    const bool complete = cube.pixels.size() == faceBytes * CubeTexture::kFaces;
    // OpenGL numbers the six face targets in sequence from positive X, and the faces in the pixels
    // follow the same order.
    for (int face = 0; face < CubeTexture::kFaces; ++face) {
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, InternalFormat(cube), cube.Size(), cube.Size(), 0,
                     single ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE,
                     complete ? cube.pixels.data() + face * faceBytes : nullptr);
    }
    SetSampling(cube.filter, Texture::Wrap::Clamp, GL_TEXTURE_CUBE_MAP);
    if (cube.filter == Texture::Filter::Mipmapped) glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
}

void AttachSamples(const RenderTexture& target, GLuint buffer, GLenum format, GLenum attachment) {
    GLint most = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    glBindRenderbuffer(GL_RENDERBUFFER, buffer);
    // Asking for more samples than the driver offers is an error, so the count is capped: 16
    // wanted where 8 is the most gives 8. Colour and depth pass through the same cap, since a
    // framebuffer needs equal counts.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, std::min(target.Samples(), most), format, target.Width(),
                                     target.Height());
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, attachment, GL_RENDERBUFFER, buffer);
}

/// Works on the read binding, because a target may first be met as a texture in the middle of drawing into another.
void BuildFramebuffers(const RenderTexture& target, GpuTexture& gpu) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gpu.framebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gpu.color, 0);
    if (target.HasDepth()) {
        glBindTexture(GL_TEXTURE_2D, gpu.depth);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, target.Width(), target.Height(), 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        SetSampling(Texture::Filter::Nearest, Texture::Wrap::Clamp);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, gpu.depth, 0);
        // BindTexture promises its caller the colour texture, which the depth texture has just
        // displaced.
        glBindTexture(GL_TEXTURE_2D, gpu.color);
    }
    if (target.Samples() <= 1) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, gpu.sampledFramebuffer);
    AttachSamples(target, gpu.colorSamples, InternalFormat(target), GL_COLOR_ATTACHMENT0);
    if (target.HasDepth()) AttachSamples(target, gpu.depthSamples, GL_DEPTH_COMPONENT24, GL_DEPTH_ATTACHMENT);
}

}  // namespace

Name::~Name() {
    if (name != 0) Unused().emplace_back(kind, name);
}

// Zero means that no object has been made yet; later conversions return the same name. The first
// conversion calls OpenGL and so needs a current context.
Name::operator GLuint() {
    if (name != 0) return name;
    switch (kind) {
        case Kind::Buffer: glGenBuffers(1, &name); break;
        case Kind::VertexArray: glGenVertexArrays(1, &name); break;
        case Kind::Texture: glGenTextures(1, &name); break;
        case Kind::Renderbuffer: glGenRenderbuffers(1, &name); break;
        case Kind::Framebuffer: glGenFramebuffers(1, &name); break;
        case Kind::Program: name = glCreateProgram(); break;
    }
    return name;
}

// Needs the context that made the names. The list is emptied afterwards, so that no name is
// deleted twice, which could hit a new object given the same number.
void DeleteUnused() {
    for (auto [kind, name] : Unused()) {
        switch (kind) {
            case Name::Kind::Buffer: glDeleteBuffers(1, &name); break;
            case Name::Kind::VertexArray: glDeleteVertexArrays(1, &name); break;
            case Name::Kind::Texture: glDeleteTextures(1, &name); break;
            case Name::Kind::Renderbuffer: glDeleteRenderbuffers(1, &name); break;
            case Name::Kind::Framebuffer: glDeleteFramebuffers(1, &name); break;
            case Name::Kind::Program: glDeleteProgram(name); break;
        }
    }
    Unused().clear();
}

void BindMesh(const Mesh& mesh) {
    GpuMesh& gpu = mesh.gpu.As<GpuMesh>();
    glBindVertexArray(gpu.vertexArray);
    if (mesh.gpu.TakeStale()) Send(mesh, gpu);
}

GpuTexture& BindTexture(const Texture& texture) {
    GpuTexture& gpu = texture.gpu.As<GpuTexture>();
    // Cubes are picked out first because they are textures too, but bind to a target of their own.
    if (const auto* cube = dynamic_cast<const CubeTexture*>(&texture)) {
        glBindTexture(GL_TEXTURE_CUBE_MAP, gpu.color);
        if (texture.gpu.TakeStale()) Send(*cube);
        return gpu;
    }
    glBindTexture(GL_TEXTURE_2D, gpu.color);
    if (!texture.gpu.TakeStale()) return gpu;
    Send(texture);
    // Comes after Send, which has made the colour storage that the framebuffer attaches.
    if (const auto* target = dynamic_cast<const RenderTexture*>(&texture)) BuildFramebuffers(*target, gpu);
    return gpu;
}

}  // namespace qh::Gl
