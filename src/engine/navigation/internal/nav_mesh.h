#pragma once

#include <DetourNavMeshQuery.h>

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/base/math/math.h"
#include "engine/navigation/navigation.h"

namespace qh {

/// A place on the mesh.
struct MeshPoint {
    dtPolyRef polygon = 0;
    Vec3 position;
};

/// A baked mesh, with what it takes to search it.
class NavMesh {
public:
    struct LinkState {
        bool open = true;
        float cost = 1.0f;  ///< For each metre, where ground costs 1.

        friend bool operator==(const LinkState&, const LinkState&) = default;
    };

    NavMesh(std::unique_ptr<dtNavMesh> baked, int linkCount);

    std::optional<MeshPoint> Nearest(Vec3 point, float radius) const;
    Vec3 NormalAt(const MeshPoint& point) const;

    struct Pieces {
        std::vector<NavPiece> pieces;  ///< Largest first.
        std::vector<int> pieceOf;      ///< For each polygon of the tile; -1 for a link.
    };
    /// Splits the ground where neither walking nor an open link joins it.
    Pieces FindPieces() const;
    /// The polygon's index within its tile.
    int PolygonIndex(dtPolyRef polygon) const;

    /// Whether both ends of a link met the mesh.
    bool LinkConnects(int index) const;
    bool IsLink(dtPolyRef polygon) const { return mesh->getOffMeshConnectionByRef(polygon) != nullptr; }
    /// The index that the link with this polygon had in the bake.
    int LinkIndex(dtPolyRef polygon) const;
    void SetLink(int index, LinkState state);
    /// Changes whenever a link does, and with it the best path.
    int Revision() const { return revision; }

    dtNavMeshQuery& Query() { return query; }
    const dtQueryFilter& Filter(int areaMask);

private:
    void PriceLinks();

    std::unique_ptr<dtNavMesh> mesh;
    dtNavMeshQuery query;
    dtQueryFilter filter;
    std::vector<LinkState> links;
    std::vector<dtPolyRef> linkPolygons;  // 0 for a link that starts off the mesh
    int revision = 0;
};

}  // namespace qh
