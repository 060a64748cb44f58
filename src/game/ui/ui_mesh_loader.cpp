/*
 * Keeps one child instance in step with a bindable template. Each frame compares the bound value
 * with the one last loaded, and a difference leads to Load, which swaps the instance.
 */
#include "game/ui/ui_mesh_loader.h"

#include "game/core/pools/object_pool.h"
#include "game/presentation/effects/fx_manager.h"

namespace qh {

void UIMeshLoader::Describe(Type<UIMeshLoader>& type) {
    QH_FIELDS(type, meshPrefab, meshOffset, meshAngles, respawnFXPrefab);
}

void UIMeshLoader::OnCreate() {
    Load();
    created = true;
}

void UIMeshLoader::OnEnable() {
    // Skipped until OnCreate has loaded once; later enables rebuild the copy even if the template
    // is unchanged.
    if (created) Load();
}

void UIMeshLoader::OnFrame() {
    if (meshPrefab.Get() != lastPrefab) Load();
}

void UIMeshLoader::Load() {
    if (currentObject) ObjectPool::Release(currentObject);  // the pool destroys what it did not make
    currentObject = nullptr;
    const Ref<Object> wanted = meshPrefab.Get();
    if (wanted) {
        currentObject = &Instantiate(*wanted, &GetObject());
        currentObject->SetLocalPose(meshOffset, Quat(glm::radians(meshAngles)));
        if (respawnFXPrefab) FXManager::StartFX(respawnFXPrefab, Position(), Rotation(), nullptr, 2.0f);
    }
    // Recorded even when null, so an emptied template is not loaded again every frame.
    lastPrefab = wanted;
}

}  // namespace qh
