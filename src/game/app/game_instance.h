#pragma once

#include "engine/scene/component.h"
#include "game/app/game_settings.h"
#include "game/core/types/game_types.h"

namespace qh {

/// Holds a scene's managers, so that any scene can be started alone. The first of a process persists; a later one
/// hands its scene's values to that one's managers and switches itself off.
class GameInstance : public Component {
public:
    static constexpr GameSettings::TargetPlatform TARGET_PLATFORM = GameSettings::TargetPlatform::Standalone;
    static constexpr InputModel INPUT_MODEL = InputModel::Standalone;

    static void Describe(Type<GameInstance>& type);

    bool updateGameManager = true;
    bool updateMusicManager = true;

private:
    void OnCreate() override;
};

}  // namespace qh
