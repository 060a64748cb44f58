#pragma once

#include <span>

#include "engine/render/assets/mesh.h"

/// The primitives of mesh recipes: flat shaded, and centred on the origin unless given as points.
namespace qh::Shapes {

/// `taper` scales the top in x and z; `bevel` cuts every edge by that many metres.
Mesh Box(Vec3 size, Vec2 taper, float bevel);
/// A ramp that rises towards +z.
Mesh Wedge(Vec3 size);
/// Faces -z, so that it is seen by whoever looks forward.
Mesh Quad(Vec2 size);
/// Turns a line of (radius, y) points about the y axis, and closes its ends unless they meet.
Mesh Lathe(std::vector<Vec2> profile, int sides);
Mesh Capsule(float radius, float height, int sides);
Mesh Torus(float radius, float thickness, int sides);
/// Gives an outline of (x, y) points a depth in z. It may be concave, but must not cross itself.
Mesh Extrude(std::vector<Vec2> outline, float depth);

/// Blends the normals across every edge that is not a sharp crease.
void Smooth(Mesh& mesh);

}  // namespace qh::Shapes
