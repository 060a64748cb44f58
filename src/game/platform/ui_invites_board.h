#pragma once

#include <chrono>

#include "engine/audio/sound.h"
#include "game/core/lists/fast_list.h"
#include "game/platform/platform.h"

namespace qh {

class ActionFlow;
class UIFriend;

/// The hub's list of invites waiting for the player, a card for each to accept. Every operation acts on the board
/// that registered last, and does nothing without one.
class UIInvitesBoard : public Component {
public:
    /// An invite that can be taken up: its room is joinable and of this game.
    struct Invite {
        uint64_t inviteID = 0;   ///< the notification's; 0 when it was not found
        Platform::UserPtr user;  ///< the owner of the room, shown as the inviter
        uint64_t userID = 0;
        std::string userName;
        GameModeType gameMode = GameModeType::Undefined;
        Platform::RoomPtr room;
        uint64_t roomID = 0;
        int64_t sentTime = 0;  ///< seconds since 1970
    };

    static void Describe(Type<UIInvitesBoard>& type);
    static Ref<UIInvitesBoard> Instance() { return theInvitesBoard; }

    static void Show();
    static void Hide();
    /// The cards' join callback.
    static void AcceptInvite(const Platform::RoomPtr& room, Ref<UIFriend> card);

    void QueueRefresh() { nextRefreshTime = 0.0f; }
    void SubscribeToInvites(bool subscribe);
    void RefreshInvitesList(Callback<> callback);
    void UpdateInvites();
    void ShowWrongVersion();
    void OnJoinedGame(bool success);

    bool IsVisible() const { return isVisible; }
    const FastList<Ref<UIFriend>>& Cards() const { return friends; }
    const FastList<Invite>& QueriedInvites() const { return queriedInvites; }
    /// Room look-ups of the latest refresh still unanswered.
    int PendingLookups() const { return invitesToQuery; }

    Ref<Object> invitePrefab;
    float refreshDelaySecs = 10.0f;
    SoundRef newInviteSound;
    Ref<ActionFlow> onJoinedGameSuccess;
    Ref<ActionFlow> onJoinedGameFailure;
    Ref<ActionFlow> onShowWrongVersion;

private:
    void OnCreate() override;
    void OnDestroy() override;
    void OnFrame() override;
    void CreateInviteObjects();
    void ShowCards();
    void OnReceivedInvite(const std::string& roomId, bool accepted);
    void DelayedRefreshUpdate();
    void OnRoomCreatedOrJoined(Platform::RoomPtr room);
    Routine DelayedMarkAsRead(uint64_t notificationId);
    void OnRefreshUpdate();
    void OnReadyToShow();
    void OnPreSceneLoad();
    void OnInvitesQueryCompleted(int refresh, bool success, const std::vector<Online::Invite>& list);
    void OnGetJoinableRoomResponse(int refresh, const Platform::RoomReply& reply);
    /// Runs the refresh's callback once its last look-up has answered.
    void CheckInvitesQueried();

    static inline Ref<UIInvitesBoard> theInvitesBoard;
    static inline FastList<uint64_t> inviteRooms;  ///< rooms already reported to the metrics
    static constexpr Vec2 visDelay{0.0f, 0.6f};    ///< seconds

    bool isVisible = false;
    float nextRefreshTime = 0.0f;  ///< game time
    FastList<Ref<UIFriend>> friends;
    FastList<Ref<Object>> spawns;
    Callback<> onRefreshedCallback;
    bool subscribed = false;
    int lastQueriedInvites = 0;
    FastList<Invite> queriedInvites;
    std::optional<std::vector<Online::Invite>> cachedInviteList;
    int invitesToQuery = 0;
    /// Counts refreshes, so that the answers of one that a later one or a scene change replaced are dropped.
    int refreshCount = 0;
};

}  // namespace qh
