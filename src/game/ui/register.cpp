#include "game/registration.h"
#include "game/ui/ui_client_state.h"
#include "game/ui/ui_radial_button.h"
#include "game/ui/ui_radial_gauge.h"
#include "game/ui/ui_scoreboard.h"
#include "game/ui/ui_scoreboard_mini.h"
#include "game/ui/ui_start_round.h"
#include "game/ui/ui_waiting_for_players.h"

namespace qh {

void RegisterUITypes() {
    Types::Register<UIClientState, UIStartRound, UIRadialGauge, UIRadialButton>();
    Types::Register<UIScoreBoardBase, UIScoreBoardShootout, UIInGameScoreBoard, UIScoreBoardDeathmatch,
                    UIScoreBoardQuickdraw, UIScoreBoardHorde, UIScoreBoardSurvival>();
    Types::Register<UIScoreBoardMiniBase, UIScoreBoardDeathmatchMini, UIScoreBoardShootoutMini,
                    UIScoreBoardQuickdrawMini, UIScoreBoardHordeMini, UIScoreBoardSurvivalMini>();
    Types::Register<UIWaitingForPlayersBase, UIWaitingForPlayersShootout, UIWaitingForPlayersDeathmatch,
                    UIWaitingForPlayersQuickdraw, UIWaitingForPlayersHorde, UIWaitingForPlayersSurvival>();
}

}  // namespace qh
