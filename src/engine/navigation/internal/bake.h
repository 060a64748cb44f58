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

BakeResult Bake(const BakeInput& input);

}  // namespace qh
