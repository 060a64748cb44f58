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

void InstallNavigation() {
    Types::Register<NavSurface, NavAgent, OffMeshLink>();
    Frame::Add(Phase::Navigation, NavAgent::StepAll);
}

}  // namespace qh
