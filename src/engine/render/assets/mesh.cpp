/*
 * Builds and edits triangle lists in main memory, and can drop them until a reader wants them
 * back. LeaveOutVertices swaps the lists for a function that makes them again, and the presence of
 * that function is what marks the mesh as not filled; Fill runs it and moves the lists back.
 * Append, AddQuad and RecalculateNormals leave the bounds and the revision alone, so a batch of
 * edits ends with one call of Changed.
 */
#include "engine/render/assets/mesh.h"

#include <algorithm>

#include "engine/base/system/fault.h"
#include "engine/base/text/log.h"
#include "engine/scene/types/reader.h"

namespace qh {
namespace {

/// Appends one list of vertex data, padding whichever of the two meshes lacks it.
template <class T>
void AppendChannel(std::vector<T>& to, std::size_t had, const std::vector<T>& from, std::size_t added, T absent) {
    if (to.empty() && from.empty()) return;
    // The first resize pads the target when it lacked this list, the second when the source did.
    // With 4 vertices and 3 added, a target without colours gets 4 white ones before the source's
    // 3.
    to.resize(had, absent);
    to.insert(to.end(), from.begin(), from.end());
    to.resize(had + added, absent);
}

/// Empties the list and gives back its memory, which clearing alone keeps.
template <class T>
void FreeList(std::vector<T>& list) {
    std::vector<T>().swap(list);
}

}  // namespace

void Mesh::Changed() {
    Vec3 min = positions.empty() ? kZero : positions.front();
    Vec3 max = min;
    for (Vec3 position : positions) {
        min = glm::min(min, position);
        max = glm::max(max, position);
    }
    bounds = Bounds::FromMinMax(min, max);
    ++revision;
    gpu.MarkStale();
}

void Mesh::LeaveOutVertices(std::function<std::shared_ptr<Mesh>()> made) {
    if (std::exchange(leftOutBefore, true)) return;
    // The counts and reaches must be taken before remake is set and the lists are freed, since all
    // three calls answer from leftOut once the mesh is not filled.
    leftOut = {VertexCount(), IndexCount(), BoneReaches()};
    remake = std::move(made);
    FreeList(positions);
    FreeList(normals);
    FreeList(uvs);
    FreeList(colors);
    FreeList(glows);
    FreeList(tangents);
    FreeList(boneWeights);
    FreeList(indices);
    for (BlendShape& shape : blendShapes) FreeList(shape.offsets);
    gpu.MarkStale();
}

void Mesh::Fill() const {
    if (IsFilled()) return;
    // The lists are what this mesh is made of, left out only to save memory, so making them again changes nothing
    // that a reader of a const mesh could see but its memory.
    auto& self = const_cast<Mesh&>(*this);  // NOLINT(cppcoreguidelines-pro-type-const-cast)
    // Taking the function out first makes the mesh count as filled, so a remake that fails is not
    // tried again, and the counts then come from the empty lists.
    const std::function<std::shared_ptr<Mesh>()> make = std::exchange(self.remake, nullptr);
    self.leftOut = {};
    std::shared_ptr<Mesh> made;
    try {
        made = make();
        if (!made) Log::Error("The mesh {} cannot be made again: its file has gone.", name);
    } catch (const ContentError& error) {
        Log::Error("The mesh {} cannot be made again: {}", name, error.what());
    }
    if (!made) return;
    self.positions = std::move(made->positions);
    self.normals = std::move(made->normals);
    self.uvs = std::move(made->uvs);
    self.colors = std::move(made->colors);
    self.glows = std::move(made->glows);
    self.tangents = std::move(made->tangents);
    self.boneWeights = std::move(made->boneWeights);
    self.indices = std::move(made->indices);
    // Shapes are matched by name, so their order may differ in the remade mesh; one that is
    // missing there keeps empty offsets.
    for (BlendShape& shape : self.blendShapes) {
        const int index = made->BlendShapeIndex(shape.name);
        if (index >= 0) shape.offsets = std::move(made->blendShapes[size_t(index)].offsets);
    }
    self.gpu.MarkStale();
}

void Mesh::Clear() {
    // Dropping the function makes the mesh filled, so the counts follow the lists of the rebuild
    // rather than leftOut.
    remake = nullptr;
    leftOut = {};
    positions.clear();
    normals.clear();
    uvs.clear();
    colors.clear();
    glows.clear();
    tangents.clear();
    boneWeights.clear();
    indices.clear();
    subMeshStarts.clear();
    materials.clear();
    bones.clear();
    blendShapes.clear();
    Changed();
}

void Mesh::Append(const Mesh& other, const Mat4& placement, std::optional<int> subMesh) {
    other.Fill();
    const std::size_t had = positions.size();
    const std::size_t added = other.positions.size();
    for (Vec3 position : other.positions) positions.push_back(MultiplyPoint(placement, position));
    AppendChannel(normals, had, other.normals, added, kUp);
    AppendChannel(uvs, had, other.uvs, added, Vec2(0.0f));
    AppendChannel(colors, had, other.colors, added, kWhite);
    AppendChannel(glows, had, other.glows, added, 0.0f);
    AppendChannel(tangents, had, other.tangents, added, Vec4(0.0f));

    const glm::mat3 m(placement);
    const float handedness = Sign(glm::determinant(m));
    // Cofactors keep normals upright under uneven scaling without dividing by the determinant,
    // which may be 0. Stretching x by 2 gives the diagonal (1, 2, 2), so the normal (1, 1, 0)
    // becomes (1, 2, 0) before it is cut to unit length. Mirroring flips their sign, which
    // handedness undoes.
    const glm::mat3 cofactors(Cross(m[1], m[2]), Cross(m[2], m[0]), Cross(m[0], m[1]));
    for (std::size_t i = had; i < normals.size(); ++i) {
        const Vec3 normal = cofactors * normals[i] * handedness;
        normals[i] = SqrLength(normal) > 0.0f ? normal / Length(normal) : kUp;
    }

    const auto base = std::uint32_t(had);
    const IndexRange range = subMesh ? other.SubMesh(*subMesh) : IndexRange{0, int(other.indices.size())};
    const auto end = std::size_t(range.first + range.count);
    for (std::size_t i = std::size_t(range.first); i + 2 < end; i += 3) {
        std::array corners{other.indices[i] + base, other.indices[i + 1] + base, other.indices[i + 2] + base};
        // Mirroring reverses the winding, so two corners change places to keep the front facing
        // outwards.
        if (handedness < 0.0f) std::swap(corners[1], corners[2]);
        indices.insert(indices.end(), corners.begin(), corners.end());
    }
}

void Mesh::AddQuad(const std::array<Vec3, 4>& corners, Color color, Rect uv) {
    const auto base = std::uint32_t(positions.size());
    positions.insert(positions.end(), corners.begin(), corners.end());
    colors.insert(colors.end(), 4, color);
    uvs.insert(uvs.end(), {uv.Min(), {uv.x, uv.Max().y}, uv.Max(), {uv.Max().x, uv.y}});
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void Mesh::RecalculateNormals() {
    normals.assign(positions.size(), kZero);
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Vec3 a = positions[indices[i]];
        // Kept at its full length, twice the triangle's area, so a triangle of area 3 pulls on a
        // shared vertex three times as hard as one of area 1.
        const Vec3 normal = Cross(positions[indices[i + 1]] - a, positions[indices[i + 2]] - a);
        for (std::size_t corner = i; corner < i + 3; ++corner) normals[indices[corner]] += normal;
    }
    // Normalized would give up on the tiny sums of small triangles.
    for (Vec3& normal : normals) normal = SqrLength(normal) > 0.0f ? normal / Length(normal) : kUp;
}

// With starts of 6 and 18 and 24 indices in all, the three ranges are {0, 6}, {6, 12} and {18, 6}.
// This holds while the vertices are left out too, as IndexCount then gives the remembered count.
Mesh::IndexRange Mesh::SubMesh(int index) const {
    if (index < 0 || index >= SubMeshCount()) return {};
    const int first = index == 0 ? 0 : subMeshStarts[index - 1];
    const int end = index + 1 < SubMeshCount() ? subMeshStarts[index] : IndexCount();
    return {first, end - first};
}

std::vector<float> Mesh::BoneReaches() const {
    if (!IsFilled()) return leftOut.boneReaches;
    std::vector<float> reaches(bones.size(), 0.0f);
    for (size_t i = 0; i < boneWeights.size(); ++i) {
        // The first of the four bones is taken as the one that moves the vertex most, so weights
        // must be stored heaviest first.
        const uint8_t bone = boneWeights[i].bones[0];
        const float reach = Length(MultiplyPoint(At(bones, bone).bindPose, positions[i]));
        At(reaches, bone) = std::max(At(reaches, bone), reach);
    }
    return reaches;
}

int Mesh::BlendShapeIndex(std::string_view shapeName) const {
    const auto found = std::ranges::find(blendShapes, shapeName, &BlendShape::name);
    return found == blendShapes.end() ? -1 : int(found - blendShapes.begin());
}

}  // namespace qh
