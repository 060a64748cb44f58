/*
 * Shows its panel through the inherited default handler when the game mode raises its start-round
 * event, and detaches with the same pair.
 */
#include "game/ui/match/ui_start_round.h"

#include "game/match/game_mode.h"

namespace qh {

void UIStartRound::SubscribeToEvents() {
    UIClientState::SubscribeToEvents();
    GameMode::OnShowStartRoundUI.Subscribe(this, &UIStartRound::DefaultShowEventHandler);
}

void UIStartRound::UnsubscribeFromEvents() {
    UIClientState::UnsubscribeFromEvents();
    GameMode::OnShowStartRoundUI.Unsubscribe(this, &UIStartRound::DefaultShowEventHandler);
}

}  // namespace qh
