#pragma once

#include "game/core/pools/object_cache.h"

namespace qh {

/// The scene's ready-made copies of bullets, casings and the like. What it does not hold is made and destroyed.
class ObjectPool : public CopyStore {
public:
    /// An active copy; null for a null template.
    static Ref<Object> Instantiate(Ref<Object> prefab, Vec3 position, Quat rotation);
    template <class T>
    static Ref<T> Instantiate(Ref<Object> prefab, Vec3 position = kZero, Quat rotation = kIdentity) {
        const Ref<Object> copy = Instantiate(prefab, position, rotation);
        return copy ? copy->GetComponent<T>() : nullptr;
    }

    /// Replaces any pending release of the object.
    static void Release(Ref<Object> objectToDestroy, float delaySecs = 0.0f);
    static void PreSceneLoadCleanup();

    /// True while the copies are being made, so that their hooks can tell.
    static inline bool isInitializing = false;

private:
    void OnCreate() override;

    static inline Ref<ObjectPool> theObjectPool;
};

}  // namespace qh
