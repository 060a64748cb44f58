/*
 * Serves copies through static functions that go to the one registered pool. Without a pool,
 * Instantiate makes a fresh object, Release destroys, and the cleanup does nothing.
 */
#include "game/core/pools/object_pool.h"

namespace qh {

Ref<Object> ObjectPool::Instantiate(Ref<Object> prefab, Vec3 position, Quat rotation) {
    if (!prefab) return nullptr;
    if (ObjectCache* cache = theObjectPool ? theObjectPool->FindCache(prefab) : nullptr) {
        const Ref<Object> copy = theObjectPool->Take(*cache, position, rotation);
        // Take has already placed the copy, so whatever runs on activation sees its final position
        // and rotation.
        if (copy) copy->SetActive(true);
        return copy;
    }
    Log::Error("[ObjectPool] Cache miss for {}", prefab->Name());
    Object& instance = qh::Instantiate(*prefab, position, rotation);
    instance.SetName(prefab->Name() + " (NotCached)");
    return instance;
}

void ObjectPool::Release(Ref<Object> objectToDestroy, float delaySecs) {
    if (!theObjectPool) return Destroy(objectToDestroy, delaySecs);
    theObjectPool->ReleaseAfter(objectToDestroy, delaySecs);
}

void ObjectPool::PreSceneLoadCleanup() {
    if (!theObjectPool) return;
    for (int missing = theObjectPool->ReleaseAll(); missing > 0; --missing) {
        Log::Error("[ObjectPool] ERROR - missing active cached object!");
    }
}

void ObjectPool::OnCreate() {
    // Registered before the copies are made, so that a hook of theirs which calls the static
    // functions reaches this pool.
    theObjectPool = this;
    isInitializing = true;
    InitObjectCache();
    isInitializing = false;
}

}  // namespace qh
