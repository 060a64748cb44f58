/*
 * Settles, as a scene wakes, which managers stay. While no game manager is registered, this object
 * is made persistent; otherwise it passes its children's values on and switches off.
 */
#include "game/app/game_instance.h"

#include "game/app/game_manager.h"
#include "game/presentation/audio/music_manager.h"

namespace qh {

void GameInstance::Describe(Type<GameInstance>& type) {
    // Ahead of everything below it, which must not wake when this switches itself off.
    QH_FIELDS(type.Early(Priority::Engine), updateGameManager, updateMusicManager);
}

void GameInstance::OnCreate() {
    if (GameManager::Instance()) {
        if (updateGameManager) GameManager::UpdateFromLoadedScene(GetComponentInChildren<GameManager>());
        // Asked separately, since a game manager can exist with no music manager loaded; the
        // scene's music values are then passed over.
        if (updateMusicManager && MusicManager::IsLoaded()) {
            MusicManager::UpdateFromLoadedScene(GetComponentInChildren<MusicManager>());
        }
        GetObject().SetActive(false);
    } else {
        GetObject().MakePersistent();
    }
    Log::Info("[GameInstance] Target platform: {}, input model: {}", EnumName(TARGET_PLATFORM), EnumName(INPUT_MODEL));
}

}  // namespace qh
