/*
 * Sets up an offline level in a temporary data folder and steps it frame by frame. The folder
 * comes first, since without one the constructor stops before it installs the engine.
 */
#include "level.h"

#include <unistd.h>

#include "engine/base/system/files.h"
#include "engine/host/engine.h"
#include "engine/scene/frame.h"
#include "engine/scene/loading/scenes.h"
#include "engine/scene/time.h"
#include "game/bosses/boss.h"
#include "game/game.h"
#include "game/match/modes/horde_survival_base.h"
#include "game/net/net_manager.h"

namespace qh {

DataFolder::DataFolder() {
    std::string made = std::filesystem::temp_directory_path() / "quillhaven-bench-XXXXXX";
    if (mkdtemp(made.data())) path = made;
}

DataFolder::~DataFolder() {
    if (!path.empty()) std::filesystem::remove_all(path);
}

OfflineLevel::OfflineLevel(std::string_view scene, std::string_view settings) {
    if (folder.path.empty()) return;
    Files::SetDataDir(folder.path);
    // Comes after SetDataDir, as the path is built from DataDir(), and before the engine and the
    // game are installed.
    if (!settings.empty()) Files::Write(Files::DataDir() / "GameConfig.txt", settings);
    InstallEngine();
    InstallGame();
    Scenes::LoadNow(scene);
    NetManager::TakeOffline();
}

void OfflineLevel::Step() {
    Frame::Step(Time::kFrameStep);
}

bool BossFights() {
    const Ref<HordeSurvivalBase> mode = HordeSurvivalBase::GetHordeMode();
    if (!mode) return false;
    const EBossMetaState phase = mode->BossMetaState();
    // The phase alone is not enough: a Boss must also be found in the scene.
    return phase != EBossMetaState::None && phase != EBossMetaState::Intro && !Scenes::FindAll<Boss>().empty();
}

}  // namespace qh
