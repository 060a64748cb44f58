#pragma once

#include "game/ui/match/ui_client_state.h"

namespace qh {

/// The short panel shown as the round starts; the mode's hide-all event takes it down.
class UIStartRound : public UIClientState {
protected:
    void SubscribeToEvents() override;
    void UnsubscribeFromEvents() override;
};

}  // namespace qh
