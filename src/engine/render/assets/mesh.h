#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/base/math/color.h"
#include "engine/base/math/geometry.h"
#include "engine/render/assets/gpu_copy.h"

namespace qh {

class Material;
class Reader;

/// The bones that move one vertex, as indices into Mesh::bones.
struct BoneWeights {
    std::array<std::uint8_t, 4> bones{};
    Vec4 weights{1.0f, 0.0f, 0.0f, 0.0f};
};

/// Triangles. Seen from the front their corners run clockwise, so Cross(b - a, c - a) points outwards.
///
/// Every list of vertex data but `positions` may be empty; otherwise it is as long as `positions`. After editing any of
/// the lists, call Changed.
///
/// A mesh read from content while nothing has been drawn leaves its vertex lists out (a run without a window never
/// needs them): it keeps its bounds, counts, sub-meshes, materials, bones and blend shapes' names, and whatever reads
/// the lists calls Fill first, which makes them again as they were.
class Mesh {
public:
    static constexpr int kMaxBones = 128;

    struct Bone {
        std::string name;     ///< Empty for the renderer's own object.
        Mat4 bindPose{1.0f};  ///< From the mesh's space into the bone's.
    };
    struct BlendShape {
        std::string name;
        std::vector<Vec3> offsets;  ///< For each vertex, at full weight.
    };
    struct IndexRange {
        int first = 0;
        int count = 0;
    };

    /// A recipe written in place, the name of one in content/meshes, or a glTF file there.
    static std::shared_ptr<Mesh> Load(const Reader& reader);
    /// The shared mesh of that name in content/meshes.
    static std::shared_ptr<Mesh> Find(std::string_view name);

    /// Fits the bounds again, and has the mesh sent to the graphics card before it is next drawn (of a filled mesh).
    void Changed();
    /// Empties the vertex lists and the blend shapes' offsets, keeping all else; `remake` gives a mesh whose lists are
    /// these, for Fill. Only once: a mesh that had to be filled again is read, and keeps its lists.
    void LeaveOutVertices(std::function<std::shared_ptr<Mesh>()> remake);
    /// False while the vertex lists are left out.
    bool IsFilled() const { return !remake; }
    /// Makes the vertex lists again if they were left out. A remake that fails leaves them empty, with an error.
    void Fill() const;
    /// Empties every list but keeps its memory, for a mesh that is rebuilt often.
    void Clear();
    /// Adds a placed copy of the other mesh's vertices and triangles to the last sub-mesh, without its bones and blend
    /// shapes. With `subMesh`, every vertex comes but only that sub-mesh's triangles.
    void Append(const Mesh& other, const Mat4& placement, std::optional<int> subMesh = std::nullopt);
    /// Adds four vertices, given clockwise from the lower left, and their two triangles.
    void AddQuad(const std::array<Vec3, 4>& corners, Color color = kWhite, Rect uv = {0.0f, 0.0f, 1.0f, 1.0f});
    /// Gives each vertex the mean normal of the triangles that share it.
    void RecalculateNormals();

    int VertexCount() const { return IsFilled() ? int(positions.size()) : leftOut.vertices; }
    int TriangleCount() const { return IndexCount() / 3; }
    int SubMeshCount() const { return int(subMeshStarts.size()) + 1; }
    IndexRange SubMesh(int index) const;
    /// -1 if there is none.
    int BlendShapeIndex(std::string_view shapeName) const;
    /// For each bone, the farthest from it, in its space, of the vertices that it moves most.
    std::vector<float> BoneReaches() const;

    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<Color> colors;   ///< White when empty.
    std::vector<float> glows;    ///< 0 is lit by the scene, 1 shines in its own colour.
    std::vector<Vec4> tangents;  ///< No standard shader reads them, so they are free to carry anything.
    std::vector<BoneWeights> boneWeights;
    std::vector<std::uint32_t> indices;  ///< Three for each triangle.
    std::vector<int> subMeshStarts;      ///< Where in `indices` each sub-mesh after the first begins.
    /// One for each sub-mesh of a textured model, else none. A renderer that names no material starts with these.
    std::vector<std::shared_ptr<Material>> materials;
    std::vector<Bone> bones;
    std::vector<BlendShape> blendShapes;
    Bounds bounds;
    int revision = 0;  ///< Counts the calls of Changed.
    GpuCopy gpu;

private:
    struct LeftOut {
        int vertices = 0;
        int indices = 0;
        std::vector<float> boneReaches;
    };

    int IndexCount() const { return IsFilled() ? int(indices.size()) : leftOut.indices; }

    std::function<std::shared_ptr<Mesh>()> remake;
    LeftOut leftOut;
    bool leftOutBefore = false;
};

}  // namespace qh
