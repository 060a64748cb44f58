/*
 * Reacts to the local player's kill event with a sound and, where the mode allows kill
 * notifications, with the victim's name and the show flow. The flows are looked up by name on
 * creation, and the subscription lasts from creation to destruction.
 */
#include "game/ui/hud/ui_kill_icon.h"

#include "engine/base/text/format.h"
#include "engine/render/text/text_mesh.h"
#include "game/app/localization.h"
#include "game/avatar/avatar_base.h"
#include "game/flow/action_flow.h"
#include "game/match/game_mode.h"

namespace qh {

void UIKillIcon::Describe(Type<UIKillIcon>& type) {
    QH_FIELDS(type, killStingerSound, targetName, killedTextFormat);
}

void UIKillIcon::OnCreate() {
    if (targetName) {
        targetName->SetText("");
        targetName->smallCaps = true;
        targetName->richText = false;  // it holds a player's name
    }
    showActions = ActionFlow::Find(&GetObject(), "show");
    hideActions = ActionFlow::Find(&GetObject(), "hide");
    AvatarBase::OnLocalPlayerGotKill.Subscribe(this, &UIKillIcon::OnLocalPlayerGotKill);
}

void UIKillIcon::OnDestroy() {
    AvatarBase::OnLocalPlayerGotKill.Unsubscribe(this);
}

void UIKillIcon::OnLocalPlayerGotKill(Ref<AvatarBase> killer, Ref<AvatarBase> victim) {
    // Killing oneself gives neither sound nor popup. An event without a killer passes this test.
    if (killer && killer == victim) return;
    killStingerSound.Play();
    if (!GameMode::EnableKillNotifications()) return;
    if (targetName && victim) {
        const std::string format = Localization::GetLocalizedText(killedTextFormat);
        targetName->SetText(TryFormat(format, victim->PlayerName()).value_or(format));
    }
    if (!showActions) return;
    // The hide flow is stopped first, so that it does not work against the show flow.
    if (hideActions) hideActions->StopActions();
    showActions->RestartActions();
}

}  // namespace qh
