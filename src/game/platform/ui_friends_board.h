#pragma once

#include "game/core/lists/fast_list.h"
#include "game/platform/platform.h"

namespace qh {

class ActionFlow;
class TextMesh;
class UIFriend;

/// The hub's wall of friends: who is online and where, with a card to join or invite each. Flows show it and turn
/// its pages; every operation acts on the board that registered last, and does nothing without one.
class UIFriendsBoard : public Component {
public:
    enum class RoomQuery { Unknown = 0, InProgress = 1, Completed = 2 };

    /// A listed friend, and what is known of the room they are in.
    struct VirtualFriend {
        explicit VirtualFriend(Platform::UserPtr user) : userID(user->id), currentUser(std::move(user)) {}

        uint64_t userID = 0;
        Platform::UserPtr currentUser;
        Platform::RoomPtr currentRoom;
        RoomQuery roomQuery = RoomQuery::Unknown;
        float nextQueryTime = 0.0f;  ///< game time
    };
    using FriendPtr = std::shared_ptr<VirtualFriend>;

    static void Describe(Type<UIFriendsBoard>& type);
    static Ref<UIFriendsBoard> Instance() { return theFriendsBoard; }

    static void Show();
    static void Hide();
    static void NextPage();
    static void PrevPage();
    /// The cards' join callback.
    static void JoinGame(const Platform::RoomPtr& room, Ref<UIFriend> card);
    static void ShowWrongVersion();
    /// Positive when `a` belongs after `b`: friends in rooms come first, and of those the ones whose room can be
    /// joined.
    static int CompareUsers(const FriendPtr& a, const FriendPtr& b);

    /// The card of the join or invite that is running, on either board.
    static inline Ref<UIFriend> cachedFriend;

    void OnJoinedGame(bool success);
    void UpdateFriends();
    int PageCount() const;

    bool IsVisible() const { return isVisible; }
    int StartingIndex() const { return startingIdx; }
    int FriendsPerPage() const { return friendsPerPage; }
    bool PageControlVisible() const { return pageControlVisible; }
    const FastList<Ref<UIFriend>>& Cards() const { return friends; }
    const FastList<FriendPtr>& Friends() const { return virtualFriends; }

    Ref<Object> friendPrefab;
    float refreshDelaySecs = 10.0f;
    bool filterOfflineUsers = true;
    Ref<ActionFlow> onJoinedGameSuccess;
    Ref<ActionFlow> onJoinedGameFailure;
    Ref<ActionFlow> onShowWrongVersion;
    Ref<Object> pageControlParent;
    Ref<TextMesh> pageNumText;

private:
    void OnCreate() override;
    void OnDestroy() override;
    void OnFrame() override;
    void OnRoomCreatedOrJoined(Platform::RoomPtr room);
    void OnLeftPlatformRoom();
    void OnPreSceneLoad();
    void OnFriendsQueryCompleted(bool success);
    void OnReadyToShow();
    void OnRefreshUpdate();
    void UpdatePageControls();
    void InternalNextPage();
    void InternalPrevPage();
    void TurnTo(int page);
    void RefreshFriendsList(Callback<> callback);
    void CreateFriendObjects();
    void SubmitRoomQuery(const FriendPtr& listed);
    void OnGetUsersRoom(const FriendPtr& listed, const Platform::RoomReply& reply);
    void HideCards(bool immediately);

    static inline Ref<UIFriendsBoard> theFriendsBoard;
    static constexpr Vec2 visDelay{0.0f, 0.6f};  ///< seconds
    static constexpr size_t kMaxListed = 64;

    bool isVisible = false;
    float nextRefreshTime = 0.0f;  ///< game time
    bool resetFriends = false;
    bool suspendUpdates = false;
    int startingIdx = 0;
    int friendsPerPage = 10;
    bool pageControlVisible = false;
    Ref<ActionFlow> showPageControlActions;
    Ref<ActionFlow> hidePageControlActions;
    Ref<ActionFlow> hideImmediatePageControlActions;
    FastList<Ref<UIFriend>> friends;
    FastList<Ref<Object>> spawns;
    /// Shared with the room queries in flight, which drop their answer for a friend no longer listed.
    FastList<FriendPtr> virtualFriends;
    Callback<> onRefreshedCallback;
};

}  // namespace qh
