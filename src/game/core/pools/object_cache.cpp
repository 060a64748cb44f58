/*
 * Keeps rings of ready-made copies and moves them between use and rest. InitObjectCache has to run
 * first, as it fills the rings and enters each copy in the state map. Take then picks a copy,
 * cancels its pending release and marks it as out, while ReleaseAfter returns it at once or queues
 * it for OnFrame. The ring search goes by whether a copy is active; the state map decides whether
 * a release recycles an object or destroys it.
 */
#include "game/core/pools/object_cache.h"

#include <algorithm>
#include "engine/scene/object_log.h"

namespace qh {

void ObjectCache::Describe(Type<ObjectCache>& type) {
    QH_FIELDS(type, cacheSize).Field("template", &ObjectCache::prefab);
}

void ObjectCache::Initialize(Object& parent) {
    // The ring needs at least one slot, since GetNextObjectInCache takes its index modulo
    // cacheSize.
    if (cacheSize <= 0) {
        Log::Error("[ObjectCache] WARNING: cacheSize for '{}' was set to 0.  Defaulting to 1", prefab->Name());
        cacheSize = 1;
    }
    for (int i = 0; i < cacheSize; ++i) {
        Object& copy = Instantiate(*prefab, parent.Position(), kIdentity);
        copy.SetActive(false);
        copy.SetName(fmt::format("{}_{:03}", prefab->Name(), i));
        copy.SetParent(parent);
        objects.push_back(copy);
    }
}

Ref<Object> ObjectCache::GetNextObjectInCache(CopyStore& store) {
    // Round the ring and one further, so that the search ends on the slot where it began.
    Ref<Object> copy;
    for (int i = 0; i <= cacheSize; ++i) {
        copy = At(objects, cacheIndex);
        // The index moves on before the copy is judged, so the next search starts behind this
        // slot. With three slots and an index of 1, a full search visits 1, 2, 0 and 1.
        cacheIndex = (cacheIndex + 1) % cacheSize;
        if (!copy) {
            Log::Error("[ObjectPool] ERROR !!! invalid cache list: {} - Pool object NUKED out of ObjectPool!!",
                       prefab->Name());
        } else if (!copy->IsActiveSelf()) {
            return copy;
        }
    }
    if (!copy) {
        Log::Error("[ObjectPool] No copy of {} is left to hand out.", prefab->Name());
        return nullptr;
    }
    Log::Error("[ObjectPool] Spawn of {} exceeds cache size of {}! Reusing already active object: {}", prefab->Name(),
               int(cacheSize), copy->Name());
    // With no delay the release happens right here, so the copy is deactivated and back under the
    // store before its next user gets it.
    store.ReleaseAfter(copy, 0.0f);
    cacheIndex = (cacheIndex + 1) % cacheSize;
    return copy;
}

void CopyStore::Describe(Type<CopyStore>& type) {
    QH_FIELDS(type, objectCaches);
}

void CopyStore::InitObjectCache() {
    bool anyMissing = false;
    // The list is emptied first and refilled with the entries worth keeping. FindCache therefore
    // sees only those already kept, and of two entries with the same template the first wins.
    for (ObjectCache& cache : std::exchange(objectCaches.list, {})) {
        anyMissing |= !cache.prefab;
        if (cache.prefab && !FindCache(cache.prefab)) objectCaches.list.push_back(std::move(cache));
    }
    if (anyMissing) Log::Error(GetObject(), "[ObjectPool] InitObjectCache: ERROR - null prefab entries!");

    for (ObjectCache& cache : objectCaches) {
        cache.Initialize(GetObject());
        for (const Ref<Object>& copy : cache.objects) activeCachedObjects[copy] = State::NeverOut;
    }
    delayedReleaseObjects.reserve(activeCachedObjects.size());
}

// The result points into the list's own storage, so it holds only while no entry is added or
// removed.
ObjectCache* CopyStore::FindCache(Ref<Object> prefab) {
    const auto found = std::ranges::find(objectCaches.list, prefab, &ObjectCache::prefab);
    return found == objectCaches.list.end() ? nullptr : &*found;
}

Ref<Object> CopyStore::Take(ObjectCache& cache, Vec3 position, Quat rotation) {
    const Ref<Object> copy = cache.GetNextObjectInCache(*this);
    if (!copy) return nullptr;
    // A release that was meant for the copy's last user must not recall it from the next.
    std::erase_if(delayedReleaseObjects, [&](const DelayedRelease& release) { return release.object == copy; });
    copy->SetParent(nullptr);
    copy->SetPose(position, rotation);
    activeCachedObjects[copy] = State::Out;
    if (verboseLogging) Log::Info("[ScenePool] Pooled INSTANTIATE: {}", cache.prefab->Name());
    return copy;
}

void CopyStore::ReleaseAfter(Ref<Object> object, float delaySecs) {
    std::erase_if(delayedReleaseObjects, [&](const DelayedRelease& release) { return release.object == object; });
    // Only a delay of exactly zero acts at once. Any other waits for OnFrame: 2 seconds asked for
    // at time 10 fall due at 12, and a negative delay is due at the next check.
    if (delaySecs == 0.0f) return ReleaseObject(object);
    delayedReleaseObjects.push_back({object, Time::Now() + delaySecs});
}

int CopyStore::ReleaseAll() {
    int missing = 0;
    for (const ObjectCache& cache : objectCaches) {
        for (const Ref<Object>& copy : cache.objects) {
            // This comes before the null test, so a copy that was never handed out does not count
            // as missing.
            if (StateOf(copy) == State::NeverOut) continue;
            if (!copy) ++missing;
            if (copy && copy->IsActiveSelf()) ReleaseAfter(copy, 0.0f);
        }
    }
    return missing;
}

bool CopyStore::IsOut(Ref<Object> object) const {
    return StateOf(object) == State::Out;
}

void CopyStore::OnFrame() {
    // Each is looked for afresh, since a release runs hooks that release and take others.
    const auto isDue = [now = Time::Now()](const DelayedRelease& release) { return release.dueTime <= now; };
    // The count is fixed at the start, so releases that hooks queue meanwhile cannot keep the loop
    // running without end.
    for (size_t left = delayedReleaseObjects.size(); left > 0; --left) {
        const auto due = std::ranges::find_if(delayedReleaseObjects, isDue);
        if (due == delayedReleaseObjects.end()) return;
        // The object is passed by value, because ReleaseAfter erases the very entry that due
        // points to.
        ReleaseAfter(due->object, 0.0f);
    }
}

CopyStore::State CopyStore::StateOf(Ref<Object> object) const {
    const auto found = activeCachedObjects.find(object);
    // An object unknown to this store reads as NeverOut too, which is what makes ReleaseObject
    // destroy it.
    return found == activeCachedObjects.end() ? State::NeverOut : found->second;
}

void CopyStore::ReleaseObject(Ref<Object> object) {
    if (!object) return;
    if (StateOf(object) == State::NeverOut) {
        if (verboseLogging) Log::Info("[ScenePool] NON-POOL object destroyed: {}", object->Name());
        return Destroy(object);
    }
    if (verboseLogging) Log::Info("[ScenePool] Pooled RELEASE: {}", object->Name());
    // The state changes before the object is touched, so a hook that runs during the steps below
    // already finds it returned.
    activeCachedObjects[object] = State::Back;
    object->SetParent(GetObject());
    if (object) object->SetActive(false);
}

}  // namespace qh
