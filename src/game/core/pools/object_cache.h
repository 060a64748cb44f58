#pragma once

#include <unordered_map>

#include "engine/scene/component.h"
#include "engine/scene/types/bounded.h"
#include "game/core/lists/reorderable_list.h"

namespace qh {

class CopyStore;

/// A ring of inactive copies of one template.
struct ObjectCache {
    static void Describe(Type<ObjectCache>& type);

    void Initialize(Object& parent);
    /// The next inactive copy. With none, one that is in use is taken back to `store`.
    Ref<Object> GetNextObjectInCache(CopyStore& store);

    /// The most copies that one cache makes; the largest in the game's content is 64.
    static constexpr int kMostCached = 1024;

    Ref<Object> prefab;
    Bounded<int, 0, kMostCached> cacheSize = 10;
    std::vector<Ref<Object>> objects;
    int cacheIndex = 0;
};

using ObjectPoolList = ReorderableList<ObjectCache>;

/// What both pools do with their caches: hand copies out, and take them back at once or later.
class CopyStore : public Component {
public:
    static void Describe(Type<CopyStore>& type);

    ObjectPoolList objectCaches;
    bool verboseLogging = false;

protected:
    friend struct ObjectCache;

    /// Drops unusable entries, and makes the copies below this object.
    void InitObjectCache();

    ObjectCache* FindCache(Ref<Object> prefab);
    /// A copy, detached and placed but still inactive.
    Ref<Object> Take(ObjectCache& cache, Vec3 position, Quat rotation);

    /// Replaces any pending release of the object. What this store never handed out is destroyed.
    void ReleaseAfter(Ref<Object> object, float delaySecs);
    /// Takes back every copy that is out and active. Gives how many of those handed out have been destroyed.
    int ReleaseAll();

    bool IsOut(Ref<Object> object) const;

private:
    enum class State { NeverOut, Out, Back };

    struct DelayedRelease {
        Ref<Object> object;
        float dueTime;
    };

    void OnFrame() override;

    State StateOf(Ref<Object> object) const;
    void ReleaseObject(Ref<Object> object);

    std::unordered_map<Ref<Object>, State> activeCachedObjects;
    std::vector<DelayedRelease> delayedReleaseObjects;
};

}  // namespace qh
