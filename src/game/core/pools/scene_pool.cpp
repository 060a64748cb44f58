/*
 * Hands out copies by template or by name, and can stand in as the network's template pool.
 * OnCreate claims the single instance, builds the copies and then, if the pool is a networked one,
 * installs it while remembering the pool it replaces. OnDestroy puts that one back. Lookups by
 * name try the caches first and fall back to the stored templates only for names that contain a
 * slash.
 */
#include "game/core/pools/scene_pool.h"

#include "engine/base/text/text.h"
#include "engine/net/network.h"
#include "engine/scene/loading/templates.h"
#include "engine/scene/object_log.h"
#include "game/app/game_manager.h"

namespace qh {
namespace {

// The name may come from a peer, so it is only ever looked up among the templates.
Ref<Object> FindTemplate(std::string_view name) {
    // The order matters: "dmbot" also contains "bot", so it has to come first to reach its own
    // folder.
    constexpr std::pair<std::string_view, std::string_view> kFolders[] = {
        {"wpn_", "Weapons/"}, {"player", "Player/"}, {"dmbot", "Bots/Deathmatch/"}, {"bot", "Bots/"}};

    if (const Ref<Object> found = Templates::Find(name)) return found;
    for (const auto& [fragment, folder] : kFolders) {
        // The first fragment that matches settles the search, even when its folder holds no such
        // template.
        if (ContainsIgnoreCase(name, fragment)) return Templates::Find(std::string(folder).append(name));
    }
    return nullptr;
}

}  // namespace

void ScenePool::Describe(Type<ScenePool>& type) {
    QH_FIELDS(type.Base<CopyStore>(), isNetworkScenePool, verboseLogging);
}

Ref<Object> ScenePool::FallbackInstantiate(std::string_view templateName, Vec3 position, Quat rotation) {
    const Ref<Object> prefab = FindTemplate(templateName);
    if (!prefab) return nullptr;
    Object& copy = InstantiateInactive(*prefab);
    copy.SetPose(position, rotation);
    return copy;
}

Ref<Object> ScenePool::InstantiateFromPool(Ref<Object> prefab, Vec3 position, Quat rotation) {
    if (!prefab) return nullptr;
    if (ObjectCache* cache = FindCache(prefab)) return Take(*cache, position, rotation);
    Log::Error("[ScenePool] Cache miss for {}", prefab->Name());
    return qh::Instantiate(*prefab, position, rotation);
}

Ref<Object> ScenePool::Instantiate(std::string_view templateName, Vec3 position, Quat rotation) {
    const auto cache = std::ranges::find_if(objectCaches, [&](const ObjectCache& candidate) {
        return candidate.prefab && EqualsIgnoreCase(candidate.prefab->Name(), templateName);
    });
    const Ref<Object> copy = cache != objectCaches.end() ? Take(*cache, position, rotation) : nullptr;
    // A cached copy wins. Failing that, "Weapons/wpn_a" is looked for among the templates, while a
    // plain "wpn_a" gives null.
    return copy || !Contains(templateName, "/") ? copy : FallbackInstantiate(templateName, position, rotation);
}

bool ScenePool::Caches(const Object& original) const {
    return std::ranges::any_of(objectCaches, [&](const ObjectCache& cache) { return cache.prefab == &original; });
}

void ScenePool::OnCreate() {
    if (instance) {
        // With its list emptied, a surplus pool makes no copies and finds no cache, and the first
        // pool stays the instance.
        objectCaches.list.clear();
        return Log::Error("[ScenePool] Multiple ScenePool objects detected.  This is not allowed.");
    }
    instance = this;
    isInitializing = true;
    InitObjectCache();
    isInitializing = false;
    if (isNetworkScenePool) InstallTemplatePool();
    GameManager::OnPreSceneLoad.Subscribe(this, &ScenePool::OnPreSceneLoad);
}

void ScenePool::OnDestroy() {
    // Restores only while this pool is still the installed one, so a pool that has since taken
    // over is left in place.
    if (Network::Pool() == this) Network::SetPool(std::exchange(saveNetworkTemplatePool, nullptr));
}

void ScenePool::InstallTemplatePool() {
    // Saved only once, so when one scene pool overrides another, the network still gets back the
    // pool from before both.
    if (!saveNetworkTemplatePool) saveNetworkTemplatePool = Network::Pool();
    if (networkScenePool) {
        Log::Error(GetObject(), "[ScenePool] The network scene pool {} is already defined, and is overridden by {}.",
                   networkScenePool->Name(), Name());
    }
    Log::Info("[ScenePool] Setting the network's template pool to {}", Name());
    Network::SetPool(this);
    networkScenePool = this;
}

}  // namespace qh
