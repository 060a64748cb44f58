/*
 * Registers the two pools, SyncTo and the marker components with the engine's type registry, all
 * in one call.
 */
#include "game/core/markers.h"
#include "game/core/pools/object_pool.h"
#include "game/core/pools/scene_pool.h"
#include "game/core/sync_to.h"
#include "game/registration.h"

namespace qh {

void RegisterCoreTypes() {
    Types::Register<ObjectPool, ScenePool, SyncTo>();
    Types::Register<EditorOnlyGameObject, TriangleHelper, AdditiveInstance, RuntimeIdentifier, ComponentDuplicator>();
}

}  // namespace qh
