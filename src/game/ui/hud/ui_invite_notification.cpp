/*
 * Fills and shows one panel, fed either by platform invites or by a stored join error. An invite
 * arrives as a room id, so the room is looked up first and the panel is filled once the reply is
 * there. The static functions reach the panel through a pointer set on creation, and Show does
 * nothing while that is null.
 */
#include "game/ui/hud/ui_invite_notification.h"

#include "engine/base/enum.h"
#include "engine/base/text/text.h"
#include "engine/render/text/text_mesh.h"
#include "game/flow/action_flow.h"
#include "game/match/game_variables_manager.h"

namespace qh {

void UIInviteNotification::Describe(Type<UIInviteNotification>& type) {
    QH_FIELDS(type, headingText, bodyText, showActions);
}

void UIInviteNotification::OnCreate() {
    theNotification = this;
    for (const Ref<TextMesh>& text : {headingText, bodyText}) {
        if (text) text->richText = false;
    }
    Platform::OnReceivedInvite.Subscribe(this, &UIInviteNotification::OnReceivedInvite);
}

void UIInviteNotification::OnDestroy() {
    Platform::OnReceivedInvite.Unsubscribe(this);
    // Another instance may have taken the pointer over since, so it is cleared only by its current
    // holder.
    if (theNotification == this) theNotification = nullptr;
}

void UIInviteNotification::Show(const std::string& heading, const std::string& text) {
    if (!theNotification) return;
    UIInviteNotification& self = *theNotification;
    if (self.headingText) self.headingText->SetText(heading);
    if (self.bodyText) self.bodyText->SetText(text);
    if (self.showActions) self.showActions->RestartActions();
}

void UIInviteNotification::ShowJoinError() {
    const std::string error = GameVariablesManager::RoomJoinError();
    if (!error.empty()) Show("COULD NOT JOIN", error);
}

// One accepted outside the game is on its way there already.
void UIInviteNotification::OnReceivedInvite(const std::string& roomId, bool accepted) {
    if (!accepted) Platform::GetJoinableRoomInfo(roomId, {this, &UIInviteNotification::OnInvitedRoom});
}

// What the invites board would leave out is not announced either.
void UIInviteNotification::OnInvitedRoom(const Platform::RoomReply& reply) {
    if (reply.IsError() || !reply.payload) return;
    const Online::Room& room = *reply.payload;
    // The heading below dereferences the owner, so a room without one has to be dropped here.
    if (room.applicationId != Platform::AppID() || !room.owner || room.users.empty()) return;
    if (!Platform::IsRoomJoinable(&room)) return;
    const GameModeType mode = Platform::GetRoomGameMode(&room);
    // With an undefined mode the body reads "to play with them. Accept it on the invites board, in
    // town."
    const std::string game = mode == GameModeType::Undefined ? "to play with them" : "to a " + EnumName(mode);
    Show(ToUpper(room.owner->name) + " INVITES YOU", game + ". Accept it on the invites board, in town.");
}

}  // namespace qh
