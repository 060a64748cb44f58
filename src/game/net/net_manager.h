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
    static void SetPlayerPaused(bool /*paused*/) { Unbuilt(); }
    static void HandoffMasterClient() { Unbuilt(); }
};

}  // namespace qh
