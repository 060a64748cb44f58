#pragma once

#include <array>
#include <span>
#include <vector>

#include "engine/render/assets/mesh.h"

namespace qh {

class Material;

/// The "Scene" block of content/shaders/common.glsl, which explains each member.
struct SceneBlock {
    static constexpr int kMaxLights = 16;

    Mat4 worldToClip{1.0f};
    Mat4 clipToDirection{1.0f};
    Vec4 eyePosition;
    Vec4 eyeRight;
    Vec4 eyeUp;
    Vec4 clipPlanesAndTime;
    Vec4 ambientAbove;
    Vec4 ambientBelow;
    Vec4 toSun;
    Vec4 sunColor;
    Vec4 fogColor;
    Vec4 fogShape;
    glm::ivec4 lightCounts;
    std::array<Vec4, kMaxLights> lightPositions;
    std::array<Vec4, kMaxLights> lightColors;
    std::array<Vec4, kMaxLights> lightCones;
};

/// A transform without its constant last row.
struct MatrixRows {
    MatrixRows(const Mat4& m = Mat4(1.0f))
        : x(m[0].x, m[1].x, m[2].x, m[3].x), y(m[0].y, m[1].y, m[2].y, m[3].y), z(m[0].z, m[1].z, m[2].z, m[3].z) {}

    Vec4 x;
    Vec4 y;
    Vec4 z;
};

/// Draw calls, in order and ready for the back end.
struct DrawList {
    struct Instance {
        MatrixRows placement;
        Color tint = kWhite;
        Color probeLight = kClear;
    };

    /// A stretch of one of the lists below.
    struct Slice {
        int first = 0;
        int count = 0;
    };

    /// Has either several ranges or several instances, never both.
    struct Call {
        const Mesh* mesh = nullptr;
        const Material* material = nullptr;
        int pass = 0;
        bool mirrored = false;
        Slice ranges;
        Slice instances;
        Slice bones;
    };

    /// Starts a call that draws one instance.
    Call& Add(const Mesh& mesh, Mesh::IndexRange range, const Material& material, const Instance& instance) {
        calls.push_back({.mesh = &mesh,
                         .material = &material,
                         .ranges = {int(ranges.size()), 1},
                         .instances = {int(instances.size()), 1}});
        ranges.push_back(range);
        instances.push_back(instance);
        return calls.back();
    }

    /// Makes the last call a skinned one.
    void AddBones(std::span<const Mat4> pose) {
        calls.back().bones = {int(bones.size()), int(pose.size())};
        bones.insert(bones.end(), pose.begin(), pose.end());
    }

    void Clear() {
        calls.clear();
        ranges.clear();
        instances.clear();
        bones.clear();
    }

    std::vector<Call> calls;
    std::vector<Mesh::IndexRange> ranges;
    std::vector<Instance> instances;
    std::vector<MatrixRows> bones;
};

}  // namespace qh
