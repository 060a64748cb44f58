/*
 * Starts the show flow of the last end menu created, doing nothing without a menu and logging an
 * error without a flow.
 */
#include "game/ui/menus/ui_end_menu.h"

#include "game/flow/action_flow.h"

namespace qh {

void UIEndMenu::Describe(Type<UIEndMenu>& type) {
    QH_FIELDS(type, showActions);
}

void UIEndMenu::OnCreate() {
    theEndMenu = this;
}

void UIEndMenu::Show() {
    if (!theEndMenu) return;
    if (!theEndMenu->showActions) {
        Log::Error("[UIEndMenu]  show actions not defined!");
        return;
    }
    theEndMenu->showActions->StartActions();
}

}  // namespace qh
