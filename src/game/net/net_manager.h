#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

class NetManager : public Component {
public:
    static std::string ReleaseChannel() {
        Unbuilt();
        return {};
    }
    /// 0 unless the player's party has at least two members online.
    static uint64_t PlatformPartyID() { return platformPartyID; }
    static void SetPlayerPaused(bool /*paused*/) { Unbuilt(); }
    static void HandoffMasterClient() { Unbuilt(); }

private:
    static inline uint64_t platformPartyID = 0;
};

}  // namespace qh
