/*
 * Builds the basic solids and smooths normals. Most solids end in Loft, which skins a stack of
 * level rings: Box passes rectangles, Lathe sweeps a profile round the y axis, and Extrude passes
 * two copies of an outline and stands the result up. Capsule and Torus only work out profiles for
 * Lathe, and Wedge an outline for Extrude. Loft gives each side its own vertices, so its shapes
 * stay faceted until Smooth is called.
 */
#include "engine/render/internal/shapes.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace qh::Shapes {
namespace {

using Ring = std::vector<Vec3>;

// Twice the signed area of the triangle, positive when a, b, c run anticlockwise: (0, 0), (1, 0),
// (0, 1) gives 1.
float Turn(Vec2 a, Vec2 b, Vec2 c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool IsClockwise(std::span<const Vec2> outline) {
    float area = 0.0f;
    for (std::size_t i = 0; i < outline.size(); ++i) area += Turn({}, outline[i], outline[(i + 1) % outline.size()]);
    return area < 0.0f;
}

void AddTriangle(Mesh& mesh, std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const auto& at = mesh.positions;
    // Where a ring shrinks to a point, as at the tip of a cone, two corners coincide and the
    // triangle has no area.
    if (at[a] == at[b] || at[b] == at[c] || at[c] == at[a]) return;
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

/// Closes a level ring by clipping ears off it.
void AddCap(Mesh& mesh, const Ring& ring, bool facesUp) {
    // A ring that is a single point leaves no hole to close.
    if (std::ranges::all_of(ring, [&](Vec3 point) { return point == ring.front(); })) return;
    std::vector<std::uint32_t> left(ring.size());
    std::iota(left.begin(), left.end(), std::uint32_t(mesh.positions.size()));
    for (Vec3 point : ring) {
        mesh.positions.push_back(point);
        mesh.uvs.emplace_back(Vec2(point.x, point.z) + 0.5f);
    }

    const auto flat = [&](std::uint32_t index) { return Vec2(mesh.positions[index].x, mesh.positions[index].z); };
    const auto cornerAt = [&](std::size_t i) {
        return std::array{left[(i + left.size() - 1) % left.size()], left[i], left[(i + 1) % left.size()]};
    };
    // An ear is a convex corner whose triangle holds no other point of what is left. Points equal
    // to one of its corners are passed over, or a doubled point would block its own ear.
    const auto isEar = [&](std::size_t i) {
        const auto corner = cornerAt(i);
        const Vec2 a = flat(corner[0]), b = flat(corner[1]), c = flat(corner[2]);
        return Turn(a, b, c) > 0.0f && std::ranges::none_of(left, [&](std::uint32_t other) {
                   const Vec2 p = flat(other);
                   return p != a && p != b && p != c && Turn(a, b, p) >= 0.0f && Turn(b, c, p) >= 0.0f &&
                          Turn(c, a, p) >= 0.0f;
               });
    };
    while (left.size() >= 3) {
        // If no ear is found, the search stops at the last corner and that one is clipped. Each
        // pass thus removes a point and the loop ends: 6 points give 4 triangles.
        std::size_t ear = 0;
        while (ear + 1 < left.size() && !isEar(ear)) ++ear;
        const auto [a, b, c] = cornerAt(ear);
        AddTriangle(mesh, a, facesUp ? c : b, facesUp ? b : c);
        left.erase(left.begin() + ear);
    }
}

/// Skins level rings of equal length, listed from the bottom up, each anticlockwise when seen from above.
Mesh Loft(const std::vector<Ring>& rings) {
    // Needs at least two rings, as the texture step divides by the number of levels.
    Mesh mesh;
    const std::size_t sides = rings.front().size();
    // A texture covers each side of a box, but wraps once round anything else.
    const Vec2 uvStep(sides == 4 ? 1.0f : 1.0f / sides, 1.0f / (rings.size() - 1));
    for (std::size_t level = 0; level + 1 < rings.size(); ++level) {
        for (std::size_t side = 0; side < sides; ++side) {
            const auto base = std::uint32_t(mesh.positions.size());
            for (auto [across, up] : {std::pair(0, 0), {0, 1}, {1, 1}, {1, 0}}) {
                // The last side wraps to the ring's first point, but its texture coordinate runs
                // on to 1 instead of jumping back to 0.
                mesh.positions.push_back(rings[level + up][(side + across) % sides]);
                mesh.uvs.push_back(Vec2((sides == 4 ? 0 : side) + across, level + up) * uvStep);
            }
            AddTriangle(mesh, base, base + 1, base + 2);
            AddTriangle(mesh, base, base + 2, base + 3);
        }
    }
    // Equal first and last rings mean a closed tube, such as a torus, which has no ends to cap.
    if (rings.front() != rings.back()) {
        AddCap(mesh, rings.front(), false);
        AddCap(mesh, rings.back(), true);
    }
    mesh.RecalculateNormals();
    return mesh;
}

// Gives 4 points without a cut and 8 with one. Loft needs rings of equal length, so the rings of
// one box must all be cut or all uncut.
Ring Rectangle(Vec2 half, float y, float cut) {
    const float x = half.x, z = half.y;
    if (cut <= 0.0f) return {{-x, y, -z}, {x, y, -z}, {x, y, z}, {-x, y, z}};
    return {{cut - x, y, -z}, {x - cut, y, -z}, {x, y, cut - z},  {x, y, z - cut},
            {x - cut, y, z},  {cut - x, y, z},  {-x, y, z - cut}, {-x, y, cut - z}};
}

Mesh Turned(const Mesh& mesh, Quat rotation) {
    Mesh turned;
    turned.Append(mesh, Trs(kZero, rotation, kOne));
    return turned;
}

}  // namespace

Mesh Box(Vec3 size, Vec2 taper, float bevel) {
    const Vec2 bottom = Vec2(size.x, size.z) * 0.5f;
    const Vec2 top = bottom * taper;
    const float y = size.y * 0.5f;
    // The limits keep the bevelled rings from crossing each other or themselves: a unit box gets
    // at most 0.3. A taper of 0 leaves no room for a bevel and makes a plain pyramid.
    bevel = std::min({bevel, y, 0.6f * std::min({bottom.x, bottom.y, top.x, top.y})});
    if (bevel <= 0.0f) return Loft({Rectangle(bottom, -y, 0.0f), Rectangle(top, y, 0.0f)});
    return Loft({Rectangle(bottom - bevel, -y, bevel * 0.4f), Rectangle(bottom, bevel - y, bevel),
                 Rectangle(top, y - bevel, bevel), Rectangle(top - bevel, y, bevel * 0.4f)});
}

Mesh Wedge(Vec3 size) {
    const Vec3 half = size * 0.5f;
    // The outline is drawn with z across and y up, and the quarter turn brings its first axis back
    // onto z.
    return Turned(Extrude({{-half.z, -half.y}, {half.z, -half.y}, {half.z, half.y}}, size.x),
                  Euler(0.0f, -90.0f, 0.0f));
}

Mesh Quad(Vec2 size) {
    const Vec2 half = size * 0.5f;
    Mesh mesh;
    mesh.AddQuad(
        {{{-half.x, -half.y, 0.0f}, {-half.x, half.y, 0.0f}, {half.x, half.y, 0.0f}, {half.x, -half.y, 0.0f}}});
    mesh.RecalculateNormals();
    return mesh;
}

Mesh Lathe(std::vector<Vec2> profile, int sides) {
    std::vector<Vec2> section = profile;
    // Closing the profile along the axis gives it a direction to test. One listed from the top
    // down is reversed, since Loft would otherwise turn its faces inwards.
    section.insert(section.end(), {{0.0f, profile.back().y}, {0.0f, profile.front().y}});
    if (IsClockwise(section)) std::ranges::reverse(profile);

    std::vector<Ring> rings;
    for (Vec2 point : profile) {
        Ring& ring = rings.emplace_back();
        // The profile's x is the distance to the corners, not to the flat sides. With 4 sides the
        // corners stand at 135, 225, 315 and 45 degrees.
        for (int side = 0; side < sides; ++side) {
            // Half a step round, so that a flat side faces forward.
            const float angle = kPi * (0.5f + (2.0f * side + 1.0f) / sides);
            ring.emplace_back(std::cos(angle) * point.x, point.y, std::sin(angle) * point.x);
        }
    }
    return Loft(rings);
}

Mesh Capsule(float radius, float height, int sides) {
    const int steps = std::max(2, (sides + 2) / 4);
    // The height includes both round ends: radius 0.5 and height 2 put their centres at -0.5 and
    // 0.5. A height below twice the radius gives a sphere.
    const float centre = std::max(0.0f, height * 0.5f - radius);
    std::vector<Vec2> profile;
    for (int step = 0; step <= steps; ++step) {
        const float angle = 0.5f * kPi * step / steps;
        // The last step is set exactly, because the cosine of a rounded quarter turn is not quite
        // 0.
        profile.emplace_back(std::sin(angle) * radius, step == steps ? -centre : -centre - std::cos(angle) * radius);
    }
    // Mirrors the lower half. A sphere's widest ring is shared by both halves, so it is left out
    // the second time.
    for (int step = centre > 0.0f ? steps : steps - 1; step >= 0; --step) {
        profile.emplace_back(profile[step].x, -profile[step].y);
    }
    return Lathe(profile, sides);
}

Mesh Torus(float radius, float thickness, int sides) {
    constexpr int kCorners = 6;
    std::vector<Vec2> profile;
    // The seventh point repeats the first exactly, by way of the remainder, so Loft sees a closed
    // tube and adds no caps.
    for (int corner = 0; corner <= kCorners; ++corner) {
        const float angle = 2.0f * kPi * (corner % kCorners) / kCorners;
        profile.push_back(Vec2(radius, 0.0f) + Vec2(std::cos(angle), std::sin(angle)) * thickness * 0.5f);
    }
    return Lathe(profile, sides);
}

Mesh Extrude(std::vector<Vec2> outline, float depth) {
    // Loft expects anticlockwise rings, so the outline may be given either way round.
    if (IsClockwise(outline)) std::ranges::reverse(outline);
    std::vector<Ring> rings(2);
    for (Vec2 point : outline) {
        rings[0].emplace_back(point.x, -depth * 0.5f, point.y);
        rings[1].emplace_back(point.x, depth * 0.5f, point.y);
    }
    return Turned(Loft(rings), Euler(-90.0f, 0.0f, 0.0f));
}

void Smooth(Mesh& mesh) {
    // About 70 degrees: the square edges of a box stay sharp, while the 45 degree steps round an
    // 8-sided cylinder are smoothed.
    constexpr float kCreaseCosine = 0.35f;
    const auto key = [&](std::uint32_t i) {
        return std::array{mesh.positions[i].x, mesh.positions[i].y, mesh.positions[i].z};
    };
    std::map<std::array<float, 3>, std::vector<Vec3>> faces;
    for (std::uint32_t i : mesh.indices) {
        std::vector<Vec3>& normals = faces[key(i)];
        // Equal normals count once, so a flat face cut into several triangles does not outweigh
        // its neighbours.
        if (std::ranges::find(normals, mesh.normals[i]) == normals.end()) normals.push_back(mesh.normals[i]);
    }
    // The sums use the normals gathered above, so those already replaced do not affect later ones.
    for (std::uint32_t i = 0; i < mesh.normals.size(); ++i) {
        Vec3 sum = kZero;
        for (Vec3 normal : faces[key(i)]) {
            if (Dot(normal, mesh.normals[i]) > kCreaseCosine) sum += normal;
        }
        // A vertex that no triangle uses may find no normals here, and keeps its own.
        if (sum != kZero) mesh.normals[i] = Normalized(sum);
    }
}

}  // namespace qh::Shapes
