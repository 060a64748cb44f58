#pragma once

#include "engine/net/template_pool.h"
#include "game/core/pools/object_cache.h"

namespace qh {

/// The scene's second pool, from which networked objects come too. Its copies are handed out inactive.
class ScenePool : public CopyStore, public TemplatePool {
public:
    static void Describe(Type<ScenePool>& type);

    static Ref<ScenePool> Instance() { return instance; }
    static Ref<ScenePool> NetworkInstance() { return networkScenePool; }

    /// An inactive copy of the template of that name, which is also looked for in the folder that it suggests.
    static Ref<Object> FallbackInstantiate(std::string_view templateName, Vec3 position, Quat rotation);

    /// A template that this pool does not hold is copied as it is.
    Ref<Object> InstantiateFromPool(Ref<Object> prefab, Vec3 position, Quat rotation);
    template <class T>
    Ref<T> Instantiate(Ref<Object> prefab, Vec3 position = kZero, Quat rotation = kIdentity) {
        const Ref<Object> copy = InstantiateFromPool(prefab, position, rotation);
        return copy ? copy->GetComponent<T>() : nullptr;
    }

    /// Replaces any pending release of the object.
    void Release(Ref<Object> objectToDestroy, float delaySecs = 0.0f) { ReleaseAfter(objectToDestroy, delaySecs); }
    bool IsActive(Ref<Object> object) const { return IsOut(object); }
    bool IsReleased(const Object& object) const { return object.Parent() == &GetObject(); }

    Ref<Object> Instantiate(std::string_view templateName, Vec3 position, Quat rotation) override;
    void Destroy(Object& object) override { Release(object); }
    bool Caches(const Object& original) const override;

    /// True while the copies are being made, so that their hooks can skip their usual work.
    static inline bool isInitializing = false;

    bool isNetworkScenePool = true;

private:
    void OnCreate() override;
    void OnDestroy() override;

    void InstallTemplatePool();
    void OnPreSceneLoad() { ReleaseAll(); }

    static inline Ref<ScenePool> instance;
    static inline Ref<ScenePool> networkScenePool;
    static inline Ref<TemplatePool> saveNetworkTemplatePool;
};

}  // namespace qh
