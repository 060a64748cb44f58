#include "engine/navigation/navigation.h"

#include "engine/navigation/internal/bake.h"
#include "engine/navigation/internal/nav_mesh.h"
#include "engine/navigation/nav_agent.h"
#include "engine/navigation/nav_surface.h"
#include "engine/scene/frame.h"

namespace qh {

std::optional<NavHit> Navigation::SamplePosition(Vec3 point, float radius, int areaMask) {
    const std::shared_ptr<NavMesh>& mesh = NavSurface::CurrentMesh();
    if (!mesh || !(areaMask & kGroundFlag)) return {};
    const std::optional<MeshPoint> nearest = mesh->Nearest(point, radius);
    if (!nearest) return {};
    return NavHit{nearest->position, mesh->NormalAt(*nearest), Distance(point, nearest->position)};
}

std::vector<NavPiece> Navigation::Pieces() {
    NavSurface::RefreshLinks();
    const std::shared_ptr<NavMesh>& mesh = NavSurface::CurrentMesh();
    return mesh ? mesh->FindPieces().pieces : std::vector<NavPiece>{};
}

int Navigation::PieceAt(Vec3 point, float radius) {
    NavSurface::RefreshLinks();
    const std::shared_ptr<NavMesh>& mesh = NavSurface::CurrentMesh();
    if (!mesh) return -1;
    const std::optional<MeshPoint> nearest = mesh->Nearest(point, radius);
    if (!nearest) return -1;
    return mesh->FindPieces().pieceOf[size_t(mesh->PolygonIndex(nearest->polygon))];
}

void InstallNavigation() {
    Types::Register<NavSurface, NavAgent, OffMeshLink>();
    Frame::Add(Phase::Navigation, NavAgent::StepAll);
}

}  // namespace qh
