#pragma once

#include <DetourNavMesh.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/math/geometry.h"
#include "engine/navigation/bake_settings.h"
#include "engine/physics/triangle.h"

namespace qh {

/// Polygon flags. They are also the bits of an area mask.
inline constexpr unsigned short kGroundFlag = 1;
inline constexpr unsigned short kLinkFlag = 2;

struct BakeInput {
    struct Shape {
        std::vector<Triangle> triangles;
        bool convex = false;  ///< Solid inside, where a triangle mesh is only a skin.
    };
    struct Link {
        Vec3 start;
        Vec3 end;
        bool bidirectional = true;
    };

    BakeSettings settings;
    Bounds limits;  ///< What lies outside is left out.
    std::vector<Shape> shapes;
    std::vector<Link> links;  ///< Each one's index becomes its user id in the mesh.
};

struct BakeResult {
    std::unique_ptr<dtNavMesh> mesh;
    std::string error;  ///< Why there is no mesh.
};

/// Bakes the mesh, or makes it again from the data of a recent bake of the same input, bit for bit: a level that is
/// entered again (a room's next round on the same map, the hub on each return) has the same ground.
BakeResult Bake(const BakeInput& input);
/// Bakes the mesh from the input whatever was baked before.
BakeResult BakeAnew(const BakeInput& input);

/// How many of the bakes so far were made from a kept one.
int BakesReused();

}  // namespace qh
