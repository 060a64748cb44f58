#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

class VoipManager : public Component {
public:
    static bool PushToTalk() {
        Unbuilt();
        return false;
    }
    static void SetPushToTalk(bool) { Unbuilt(); }
    static bool SuppressPartyVoip() {
        Unbuilt();
        return false;
    }
    static void SetSuppressPartyVoip(bool) { Unbuilt(); }
};

}  // namespace qh
