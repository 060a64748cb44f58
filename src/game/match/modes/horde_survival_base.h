#pragma once

#include "engine/base/unbuilt.h"
#include "game/match/game_mode.h"

namespace qh {

enum class EBossMetaState { None = -1, Intro, Phase1, Phase2, Phase3 };

class HordeSurvivalBase : public GameMode {
public:
    struct GameModeData : GameMode::GameModeData {};

    /// The active mode when it is a wave mode.
    static Ref<HordeSurvivalBase> GetHordeMode() { return GameMode::Get<HordeSurvivalBase>(); }

    /// The current wave's boss phase; `None` without a wave.
    EBossMetaState BossMetaState() const {
        Unbuilt();
        return EBossMetaState::None;
    }
};

}  // namespace qh
