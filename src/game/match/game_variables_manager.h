#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

class GameVariablesManager : public Component {
public:
    static bool IsValid() {
        Unbuilt();
        return false;
    }
    static bool GameOver() {
        Unbuilt();
        return false;
    }
    static float DefaultPlayerHeight() {
        Unbuilt();
        return 0.0f;
    }
    static void SetLevelName(const std::string&) { Unbuilt(); }
    static void SetLevelNameShort(const std::string&) { Unbuilt(); }
    static void SetDisconnectedPlayer(const std::string&) { Unbuilt(); }
    static void SetMainMenuReloaded(bool) { Unbuilt(); }
};

}  // namespace qh
