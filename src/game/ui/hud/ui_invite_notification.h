#pragma once

#include "game/platform/platform.h"

namespace qh {

class ActionFlow;
class TextMesh;

/// A panel before the eyes, in the hub and in a match alike: who has invited the player, and to what, or why a way
/// into a game has failed. Its "show" flow shows it a while.
class UIInviteNotification : public Component {
public:
    static void Describe(Type<UIInviteNotification>& type);
    static Ref<UIInviteNotification> Instance() { return theNotification; }

    /// Player names come in these, so they are shown as written.
    static void Show(const std::string& heading, const std::string& text);
    /// What the game variable RoomJoinError says, if anything.
    static void ShowJoinError();

    Ref<TextMesh> headingText;
    Ref<TextMesh> bodyText;
    Ref<ActionFlow> showActions;

private:
    void OnCreate() override;
    void OnDestroy() override;
    void OnReceivedInvite(const std::string& roomId, bool accepted);
    void OnInvitedRoom(const Platform::RoomReply& reply);

    static inline Ref<UIInviteNotification> theNotification;
};

}  // namespace qh
