/*
 * Plays back a DrawList through OpenGL 3.3. One file-wide device holds the buffers and flags that
 * the functions share, and while it is empty the drawing functions return at once. Draw uploads
 * the scene block and the instances, then walks the calls, switching material only when it differs
 * from the last. A multisampled target is drawn into its sampled framebuffer, so Resolve has to
 * run before Present or ReadPixels, which read the plain one. The context must be current from
 * Start to Stop.
 */
#include "engine/render/internal/gl/device.h"

#include <algorithm>

#include "engine/base/text/log.h"
#include "engine/render/internal/gl/program.h"
#include "engine/render/internal/gl/resources.h"

namespace qh::Gl {
namespace {

// The buffers get their OpenGL names on first use and hand them to DeleteUnused when the device is
// reset. The two vectors are scratch space for DrawRanges, kept here so that their memory is
// reused.
struct Device {
    Name sceneBlock{Name::Kind::Buffer};
    Name skinBlock{Name::Kind::Buffer};
    Name instances{Name::Kind::Buffer};
    bool software = false;
    std::vector<GLsizei> rangeCounts;
    std::vector<const void*> rangeOffsets;
};

std::optional<Device> device;

/// Sets everything that a headset runtime, which shares the context, may have changed.
void BindTarget(RenderTexture& target) {
    // This may build the target's framebuffers, so it has to come before either of them is bound.
    GpuTexture& gpu = BindTexture(target);
    glBindFramebuffer(GL_FRAMEBUFFER, target.Samples() > 1 ? gpu.sampledFramebuffer : gpu.framebuffer);
    glViewport(0, 0, target.Width(), target.Height());
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_FRAMEBUFFER_SRGB);
    glEnable(GL_DEPTH_TEST);
}

// Asking for fresh storage before each write lets draws still under way keep the old contents. The
// storage has the block's full capacity even when fewer bytes are at hand: three bones still get
// room for kMaxBones. Bytes past the capacity are cut off.
void SendBlock(Block binding, GLuint buffer, std::size_t capacity, std::span<const std::byte> bytes) {
    glBindBufferBase(GL_UNIFORM_BUFFER, binding, buffer);
    glBufferData(GL_UNIFORM_BUFFER, capacity, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, std::min(capacity, bytes.size()), bytes.data());
}

// OpenGL 3.3 has no base instance for a draw, so the attribute pointers are moved instead. An
// instance is five Vec4, or 80 bytes: with `first` 3, attribute 2 starts at 3 * 80 + 2 * 16 = 272.
// The pointers are recorded in the bound vertex array, so BindMesh has to run first.
void PointAtInstances(int first) {
    constexpr std::size_t kStride = sizeof(DrawList::Instance);
    static_assert(kStride == kInstanceAttributes * sizeof(Vec4));
    glBindBuffer(GL_ARRAY_BUFFER, device->instances);
    for (GLuint i = 0; i < kInstanceAttributes; ++i) {
        glVertexAttribPointer(kFirstOfInstance + i, 4, GL_FLOAT, GL_FALSE, kStride,
                              BufferOffset(first * kStride + i * sizeof(Vec4)));
    }
}

/// What a shader reads where the mesh has no data.
void SetAbsentAttributes() {
    // These values belong to the context rather than to a vertex array, and apply where Send has
    // left an attribute's array disabled.
    glVertexAttrib3f(kNormal, 0.0f, 1.0f, 0.0f);
    glVertexAttrib2f(kUv, 0.0f, 0.0f);
    glVertexAttrib4f(kColor, 1.0f, 1.0f, 1.0f, 1.0f);
    glVertexAttrib1f(kGlow, 0.0f);
    glVertexAttrib4f(kTangent, 0.0f, 0.0f, 0.0f, 0.0f);
}

// A single range is drawn with the instance count. Several ranges go out in one
// glMultiDrawElements, which takes no such count and draws each range once.
void DrawRanges(std::span<const Mesh::IndexRange> ranges, int instances) {
    const auto offsetOf = [](Mesh::IndexRange range) { return BufferOffset(range.first * sizeof(std::uint32_t)); };
    if (ranges.size() == 1) {
        return glDrawElementsInstanced(GL_TRIANGLES, ranges[0].count, GL_UNSIGNED_INT, offsetOf(ranges[0]), instances);
    }
    device->rangeCounts.clear();
    device->rangeOffsets.clear();
    for (Mesh::IndexRange range : ranges) {
        device->rangeCounts.push_back(range.count);
        device->rangeOffsets.push_back(offsetOf(range));
    }
    glMultiDrawElements(GL_TRIANGLES, device->rangeCounts.data(), GL_UNSIGNED_INT, device->rangeOffsets.data(),
                        ranges.size());
}

// Source and target rectangles are equal, as resolving samples requires, and the filter is
// GL_NEAREST because a depth blit accepts no other.
void Copy(const RenderTexture& size, GLuint from, GLuint to, GLbitfield what) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer(0, 0, size.Width(), size.Height(), 0, 0, size.Width(), size.Height(), what, GL_NEAREST);
}

}  // namespace

bool Start() {
    // The version is given as ten times the major number plus the minor, so 3.2 comes as 32 and is
    // refused.
    if (!epoxy_is_desktop_gl() || epoxy_gl_version() < 33) {
        Log::Warning("Drawing needs OpenGL 3.3, which this driver lacks; going on without a picture");
        return false;
    }
    const std::string_view driver = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    device.emplace().software = driver.starts_with("llvmpipe") || driver.starts_with("softpipe");
    // Rows are packed without padding. With the default alignment of 4, a one-channel picture
    // three pixels wide would be read as four bytes a row.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    return true;
}

void Stop() {
    if (!device) return;
    // Resetting the device only queues its buffer names, so the deletion has to follow while the
    // context is still current.
    device.reset();
    DeleteUnused();
}

bool IsStarted() {
    return device.has_value();
}

bool IsSoftware() {
    return device && device->software;
}

void Clear(RenderTexture& target, std::optional<Color> color) {
    if (!device) return;
    BindTarget(target);
    // glClear obeys the depth mask, which the last pass drawn may have left off.
    glDepthMask(GL_TRUE);
    if (color) glClearColor(color->r, color->g, color->b, color->a);
    glClear(GL_DEPTH_BUFFER_BIT | (color ? GL_COLOR_BUFFER_BIT : 0));
}

void Draw(RenderTexture& target, const SceneBlock& scene, const DrawList& list, const RenderTexture* depthSource,
          int firstCall, int endCall) {
    if (!device) return;
    DeleteUnused();
    BindTarget(target);
    SetAbsentAttributes();
    SendBlock(kSceneBlock, device->sceneBlock, sizeof(scene), std::as_bytes(std::span(&scene, 1)));
    glBindBuffer(GL_ARRAY_BUFFER, device->instances);
    glBufferData(GL_ARRAY_BUFFER, std::span(list.instances).size_bytes(), list.instances.data(), GL_STREAM_DRAW);

    // Starts with a null material, so the first real one differs and UseMaterial runs. A failed
    // material is remembered too, and its calls are skipped without another attempt.
    std::tuple<const Material*, int, bool> current{};
    bool usable = false;
    const int end = endCall < 0 ? int(list.calls.size()) : std::min(endCall, int(list.calls.size()));
    for (int i = std::max(firstCall, 0); i < end; ++i) {
        const DrawList::Call& call = list.calls[size_t(i)];
        const bool skinned = call.bones.count > 0;
        if (const std::tuple wanted(call.material, call.pass, skinned); wanted != current) {
            current = wanted;
            usable = UseMaterial(*call.material, call.pass, skinned, depthSource);
        }
        if (!usable) continue;
        if (skinned) {
            SendBlock(kSkinBlock, device->skinBlock, Mesh::kMaxBones * sizeof(MatrixRows),
                      std::as_bytes(std::span(list.bones).subspan(call.bones.first, call.bones.count)));
        }
        glFrontFace(call.mirrored ? GL_CCW : GL_CW);
        BindMesh(*call.mesh);
        // Sending a changed mesh binds another array buffer, so the instance buffer is bound again
        // in here for each call.
        PointAtInstances(call.instances.first);
        DrawRanges(std::span(list.ranges).subspan(call.ranges.first, call.ranges.count), call.instances.count);
    }
}

void Resolve(RenderTexture& target, bool withDepth) {
    if (!device || target.Samples() <= 1) return;
    GpuTexture& gpu = BindTexture(target);
    Copy(target, gpu.sampledFramebuffer, gpu.framebuffer, GL_COLOR_BUFFER_BIT | (withDepth ? GL_DEPTH_BUFFER_BIT : 0));
}

void Present(RenderTexture& source, unsigned framebuffer) {
    if (!device) return;
    Copy(source, BindTexture(source).framebuffer, framebuffer, GL_COLOR_BUFFER_BIT);
    // Copy leaves the source bound for reading; this puts both bindings on the framebuffer
    // presented.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

void ReadPixels(const RenderTexture& source, Texture& into) {
    if (!device) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, BindTexture(source).framebuffer);
    // The pixels of `into` must already have room for its width times height in its own format,
    // since nothing here resizes them.
    glReadPixels(0, 0, into.Width(), into.Height(), into.PixelFormat() == Texture::Format::Single ? GL_RED : GL_RGBA,
                 GL_UNSIGNED_BYTE, into.pixels.data());
}

}  // namespace qh::Gl
