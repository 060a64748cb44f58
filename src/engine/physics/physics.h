#pragma once

#include <optional>
#include <span>
#include <vector>

#include "engine/base/math/geometry.h"
#include "engine/physics/raycast_hit.h"
#include "engine/scene/layers.h"

namespace qh {

void InstallPhysics();

/// Whether a query sees triggers. None ever sees a trigger on the Walkable layer.
enum class Triggers { Hit, Ignore };

/// Queries see every collider where it is at this moment, and pass through one that they start in.
/// A triangle mesh is hit only from its front. One with a zero direction, or that is not finite, hits nothing.
namespace Physics {

inline constexpr Vec3 kGravity{0.0f, -9.81f, 0.0f};
inline constexpr LayerMask kDefaultLayers = ~LayerMask(Layer::IgnoreRaycast);

std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance = kInfinity, LayerMask layers = kDefaultLayers,
                                  Triggers triggers = Triggers::Hit);
/// Fills the buffer with the nearest hits, nearest first, and gives the part that it filled.
std::span<RaycastHit> Raycast(const Ray& ray, std::span<RaycastHit> buffer, float maxDistance = kInfinity,
                              LayerMask layers = kDefaultLayers, Triggers triggers = Triggers::Hit);
/// One hit for each collider, nearest first.
std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity, LayerMask layers = kDefaultLayers,
                                   Triggers triggers = Triggers::Hit);

std::optional<RaycastHit> SphereCast(const Ray& ray, float radius, float maxDistance = kInfinity,
                                     LayerMask layers = kDefaultLayers, Triggers triggers = Triggers::Hit);
std::span<RaycastHit> SphereCast(const Ray& ray, float radius, std::span<RaycastHit> buffer,
                                 float maxDistance = kInfinity, LayerMask layers = kDefaultLayers,
                                 Triggers triggers = Triggers::Hit);
std::vector<RaycastHit> SphereCastAll(const Ray& ray, float radius, float maxDistance = kInfinity,
                                      LayerMask layers = kDefaultLayers, Triggers triggers = Triggers::Hit);

/// One cast of a batch; a ray if its radius is 0.
struct CastCommand {
    Ray ray;
    float radius = 0.0f;
    float maxDistance = kInfinity;
    LayerMask layers = kDefaultLayers;
    Triggers triggers = Triggers::Hit;
};

/// Writes each command's nearest hit, or one without a collider. A cast is cheaper than waking a thread, so the
/// results are there when this returns.
void CastBatch(std::span<const CastCommand> commands, std::span<RaycastHit> results);

/// Fills the buffer with colliders that the sphere touches, and gives the part that it filled.
std::span<Ref<Collider>> OverlapSphere(Vec3 center, float radius, std::span<Ref<Collider>> buffer,
                                       LayerMask layers = kDefaultLayers, Triggers triggers = Triggers::Hit);

/// Keeps two colliders from meeting, as solids or as triggers. It outlasts switching them off.
void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
/// The same for all on two layers.
void IgnoreLayerCollision(Layer a, Layer b, bool ignore = true);

}  // namespace Physics

}  // namespace qh
