#pragma once

#include <vector>

#include "engine/base/system/files.h"
#include "engine/graph/blackboard.h"
#include "game/ai/bots/avatar_bot.h"
#include "game/match/game_mode.h"
#include "game/net/net_manager.h"
#include "support/stage.h"

namespace qh {

/// One player in a level on the fast path, offline, where bots take the other places.
class AFastMatch : public testing::Test {
protected:
    explicit AFastMatch(std::string_view level) {
        // In the settings too, so that the next level that the board loads is on the fast path as well.
        Files::Write(Files::DataDir() / "GameConfig.txt", "fast_path true");
        stage.Load(level);
        Blackboard::FindGlobal("levelGlobals")->SetValue("fastPath", true);
        NetManager::TakeOffline();
    }

    /// The bots that the match counts as ready.
    static std::vector<Ref<AvatarBot>> Bots() {
        std::vector<Ref<AvatarBot>> bots;
        for (const Ref<AvatarBot>& bot : AvatarBot::allBots) {
            if (bot && GameMode::Get()->IsAvatarReady(bot)) bots.push_back(bot);
        }
        return bots;
    }

    Stage stage;
};

}  // namespace qh
