/*
 * Hands the UI's component types to the type registry in one function, grouped by where they are
 * used. Register is a template over the types themselves, so each class has to be declared by one
 * of the includes here before it can be listed. A new UI component therefore needs both its
 * include and an entry in a list.
 */
#include "game/registration.h"
#include "game/ui/hud/ui_invite_notification.h"
#include "game/ui/hud/ui_kill_icon.h"
#include "game/ui/hud/ui_kill_notification.h"
#include "game/ui/hud/ui_lives_counter.h"
#include "game/ui/hud/ui_monster_indicators.h"
#include "game/ui/hud/ui_name_tag.h"
#include "game/ui/hud/ui_notification.h"
#include "game/ui/hud/ui_player_level.h"
#include "game/ui/hud/ui_respawn_now.h"
#include "game/ui/hud/ui_robbery_zones.h"
#include "game/ui/hud/ui_spectator_logo.h"
#include "game/ui/hud/ui_subtitle.h"
#include "game/ui/match/ui_client_state.h"
#include "game/ui/match/ui_next_map.h"
#include "game/ui/match/ui_quick_draw.h"
#include "game/ui/match/ui_scoreboard.h"
#include "game/ui/match/ui_scoreboard_in_world.h"
#include "game/ui/match/ui_scoreboard_mini.h"
#include "game/ui/match/ui_start_round.h"
#include "game/ui/match/ui_waiting_for_players.h"
#include "game/ui/menus/diorama_man.h"
#include "game/ui/menus/ui_avatar_icon.h"
#include "game/ui/menus/ui_avatar_loader.h"
#include "game/ui/menus/ui_character_select.h"
#include "game/ui/menus/ui_end_menu.h"
#include "game/ui/menus/ui_event_state.h"
#include "game/ui/menus/ui_keyboard.h"
#include "game/ui/menus/ui_menu_loader.h"
#include "game/ui/menus/ui_radial_button.h"
#include "game/ui/menus/ui_radial_gauge.h"
#include "game/ui/menus/ui_radial_menu_manager.h"
#include "game/ui/menus/ui_settings_menu.h"
#include "game/ui/slideshows.h"
#include "game/ui/ui_mesh_loader.h"
#include "game/ui/ui_mini_dude.h"

namespace qh {

// One include can serve several entries: UISelectLocomotion comes with the settings menu's header,
// and the slideshow header also brings Billboard2 and UIControllerIndicators.
void RegisterUITypes() {
    Types::Register<UIClientState, UIStartRound, UIRadialGauge, UIRadialButton>();
    // Shootout, Deathmatch, Quickdraw, Horde and Survival recur in three families: these boards,
    // the mini boards and the waiting panels. A new mode that wants all three needs an entry in
    // each list.
    Types::Register<UIScoreBoardBase, UIScoreBoardShootout, UIInGameScoreBoard, UIScoreBoardDeathmatch,
                    UIScoreBoardQuickdraw, UIScoreBoardHorde, UIScoreBoardSurvival>();
    Types::Register<UIScoreBoardInWorld, UIScoreBoardInWorldDeathmatch, UIScoreboardAnchor, UIScoreCounter,
                    UIScoreBoardOLD>();
    Types::Register<UIScoreBoardMiniBase, UIScoreBoardDeathmatchMini, UIScoreBoardShootoutMini,
                    UIScoreBoardQuickdrawMini, UIScoreBoardHordeMini, UIScoreBoardSurvivalMini>();
    Types::Register<UIKillNotification, UIKillIcon, UIRespawnNow, UILivesCounter, UISpectatorLogo>();
    Types::Register<UIAvatarLoader, UIAvatarIcon, UIMeshLoader, DioramaMan>();
    Types::Register<UIWaitingForPlayersBase, UIWaitingForPlayersShootout, UIWaitingForPlayersDeathmatch,
                    UIWaitingForPlayersQuickdraw, UIWaitingForPlayersHorde, UIWaitingForPlayersSurvival>();
    Types::Register<UIMonsterIndicators, UINameTag, UIMiniDude>();
    Types::Register<UINextMap, UIRobberyZones>();
    // UIQuickDrawScoreBoard is a different type from UIScoreBoardQuickdraw above; both have to
    // stay listed.
    Types::Register<UIQuickDrawScoreBoard, UIQuickDrawEndMatch, UIQuickDrawOutcome, UIQuickDrawWinLose>();
    // The option groups nested in UISettingsMenu have their own Describe but are not entries here.
    Types::Register<UIRadialMenuManager, UISubtitle, UIPlayerLevel, UINotification, UIInviteNotification,
                    UISettingsMenu, UISelectLocomotion>();
    Types::Register<UIEventState, UIEndMenu, UIMenuLoader>();
    // ScreenshotSlideshow is the base whose fields the three slideshows after it take over through
    // Base in their Describe.
    Types::Register<UIKeyboard, UIKey2, ScreenshotSlideshow, TextureSlideshow, Slideshow, StreamingSlideshow,
                    Billboard2, UIControllerIndicators>();
    Types::Register<UICharacterSelect>();
}

}  // namespace qh
