/*
 * Keeps a paged list of friends in step with the platform and deals it out to a fixed set of
 * cards. A refresh queries the platform, and its callback rebuilds the list, fills the cards of
 * the current page and shows them. While the board is visible, each frame also sends room queries
 * for friends whose last answer has aged, and those rooms decide the order at the next rebuild.
 * The static functions forward to the board registered last, and joins pass through here so that
 * the result reaches both the card and the outcome flows.
 */
#include "game/platform/ui_friends_board.h"

#include "engine/base/math/random.h"
#include "engine/base/text/text.h"
#include "engine/render/text/text_mesh.h"
#include "game/app/game_manager.h"
#include "game/core/game_utils.h"
#include "game/flow/action_flow.h"
#include "game/match/game_variables_manager.h"
#include "game/platform/ui_friend.h"

namespace qh {
namespace {

constexpr float kFirstRequeryDelaySecs = 8.0f;
constexpr float kLastRequeryDelaySecs = 10.0f;

// Either signal is enough: the status value, or the presence text "Online" in any letter case.
bool IsOnline(const Online::User& user) {
    return user.presenceStatus == Online::PresenceStatus::Online || EqualsIgnoreCase(user.presence, "Online");
}

}  // namespace

void UIFriendsBoard::Describe(Type<UIFriendsBoard>& type) {
    QH_FIELDS(type, friendPrefab, refreshDelaySecs, filterOfflineUsers, onJoinedGameSuccess, onJoinedGameFailure,
              onShowWrongVersion, pageControlParent, pageNumText);
}

void UIFriendsBoard::OnCreate() {
    theFriendsBoard = this;
    CreateFriendObjects();
    Platform::OnRoomCreatedOrJoined.Subscribe(this, &UIFriendsBoard::OnRoomCreatedOrJoined);
    Platform::OnRoomLeft.Subscribe(this, &UIFriendsBoard::OnLeftPlatformRoom);
    GameManager::OnPreSceneLoad.Subscribe(this, &UIFriendsBoard::OnPreSceneLoad);
}

void UIFriendsBoard::OnDestroy() {
    Platform::OnRoomCreatedOrJoined.Unsubscribe(this);
    Platform::OnRoomLeft.Unsubscribe(this);
    GameManager::OnPreSceneLoad.Unsubscribe(this);
    // A newer board may have registered since, and destroying the older one must not unregister
    // it.
    if (theFriendsBoard == this) theFriendsBoard = nullptr;
}

void UIFriendsBoard::CreateFriendObjects() {
    // The callbacks are static functions that look up the registered board when called, so the
    // cards are not tied to this instance.
    if (!UIFriend::CreateCards(GetObject(), "GhostPoints", friendPrefab,
                               UIFriend::JoinCallback::Unowned(&UIFriendsBoard::JoinGame),
                               Callback<>::Unowned(&UIFriendsBoard::ShowWrongVersion), spawns, friends)) {
        Log::Error("[UIFriendsBoard] Missing GhostPoints child object!");
        return;
    }
    // One page is exactly one card per spawn point.
    friendsPerPage = spawns.Count();
    if (pageControlParent) {
        showPageControlActions = ActionFlow::Find(pageControlParent, "show");
        hidePageControlActions = ActionFlow::Find(pageControlParent, "hide");
        hideImmediatePageControlActions = ActionFlow::Find(pageControlParent, "immediate_hide");
        if (!showPageControlActions || !hidePageControlActions || !hideImmediatePageControlActions) {
            Log::Error("[UIFriendsBoard] could not find the page control actions!!");
            // Clearing the parent turns paging controls off as a whole: UpdatePageControls then
            // returns at once and never reaches a flow that was not found.
            pageControlParent = nullptr;
        }
    }
    if (pageNumText) {
        pageNumText->richText = false;
        pageNumText->SetText("");
    }
}

void UIFriendsBoard::Show() {
    if (!theFriendsBoard) return;
    // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage): a live Ref always has its target
    theFriendsBoard->RefreshFriendsList({theFriendsBoard.Get(), &UIFriendsBoard::OnReadyToShow});
    UIFriend::ClearPendingJoinOrInvite();
}

void UIFriendsBoard::Hide() {
    if (!theFriendsBoard) return;
    theFriendsBoard->HideCards(false);
    UIFriend::ClearPendingJoinOrInvite();
    // Must follow HideCards, which clears isVisible; UpdatePageControls reads that flag to decide
    // that the controls should go.
    theFriendsBoard->UpdatePageControls();
}

void UIFriendsBoard::HideCards(bool immediately) {
    for (const Ref<UIFriend>& card : friends) {
        if (!card) continue;
        if (immediately) {
            card->HideImmediate();
        } else {
            card->Hide();
        }
    }
    isVisible = false;
}

void UIFriendsBoard::OnPreSceneLoad() {
    HideCards(true);
    UIFriend::ClearPendingJoinOrInvite();
    // From here on RefreshFriendsList starts nothing and late query answers are dropped, so cards
    // are not filled or shown again by a refresh during the load. Nothing in this class clears the
    // flag.
    suspendUpdates = true;
}

void UIFriendsBoard::RefreshFriendsList(Callback<> callback) {
    if (suspendUpdates) return;
    // There is a single slot, so a refresh started before the previous answer arrives replaces
    // that refresh's callback.
    onRefreshedCallback = std::move(callback);
    // UpdateFriends makes the same choice between invitable and logged-in friends. Change both
    // together, or the board would query one list and display the other.
    const auto type = Platform::CurrentRoom() ? Platform::QueryType::InvitableToRoom : Platform::QueryType::LoggedIn;
    Platform::QueryFriends(type, {this, &UIFriendsBoard::OnFriendsQueryCompleted});
}

// The result is ignored on purpose of the flow: after a failed query the callback still runs and
// the board is rebuilt from the lists the platform then returns.
void UIFriendsBoard::OnFriendsQueryCompleted(bool /*success*/) {
    if (suspendUpdates) return;
    onRefreshedCallback.CallOnce();
}

void UIFriendsBoard::OnReadyToShow() {
    UpdateFriends();
    for (const Ref<UIFriend>& card : friends) {
        // A separate random delay of 0 to 0.6 seconds per card makes them appear staggered instead
        // of all at once.
        if (card) card->Show(Random::Range(visDelay.x, visDelay.y));
    }
    isVisible = true;
    nextRefreshTime = Time::Now() + refreshDelaySecs;
    UpdatePageControls();
}

void UIFriendsBoard::OnRefreshUpdate() {
    // Unlike a refresh that opens the board, a periodic one may be answered after Hide, and this
    // check keeps it from bringing the cards back.
    if (isVisible) OnReadyToShow();
}

void UIFriendsBoard::OnFrame() {
    if (!isVisible) return;
    // A query may answer at once and change the list, so walk a copy.
    const FastList<FriendPtr> listed = virtualFriends;
    for (const FriendPtr& one : listed) SubmitRoomQuery(one);
    if (Time::Now() > nextRefreshTime) {
        // Moved forward before the query starts; otherwise a slow answer would let every following
        // frame start another one.
        nextRefreshTime = Time::Now() + refreshDelaySecs;
        RefreshFriendsList({this, &UIFriendsBoard::OnRefreshUpdate});
    }
}

void UIFriendsBoard::SubmitRoomQuery(const FriendPtr& listed) {
    if (listed->roomQuery == RoomQuery::InProgress) return;
    if (listed->roomQuery == RoomQuery::Completed && Time::Now() < listed->nextQueryTime) return;
    // Set before the call because the answer may come at once. Set afterwards, it would overwrite
    // Completed and this friend would never be queried again.
    listed->roomQuery = RoomQuery::InProgress;
    // The lambda holds its own shared pointer, so the record outlives its removal from the list
    // until the answer arrives.
    Platform::GetUsersCurrentRoom(*listed->currentUser, {this, [this, listed](const Platform::RoomReply& reply) {
                                                             OnGetUsersRoom(listed, reply);
                                                         }});
}

void UIFriendsBoard::OnGetUsersRoom(const FriendPtr& listed, const Platform::RoomReply& reply) {
    // Compares the record, not the user id: a friend who left the list and came back has a new
    // record, and the answer for the old one is dropped.
    if (!virtualFriends.Contains(listed)) return;  // no longer listed
    if (reply.IsError() || !reply.payload) {
        listed->currentRoom = nullptr;
    } else if (reply.payload->applicationId == Platform::AppID()) {
        listed->currentRoom = std::make_shared<const Online::Room>(*reply.payload);
    }
    listed->roomQuery = RoomQuery::Completed;
    // The random 8 to 10 seconds spread out queries that were first sent in the same frame.
    listed->nextQueryTime = Time::Now() + Random::Range(kFirstRequeryDelaySecs, kLastRequeryDelaySecs);
}

int UIFriendsBoard::CompareUsers(const FriendPtr& a, const FriendPtr& b) {
    if (bool(a->currentRoom) != bool(b->currentRoom)) return a->currentRoom ? -1 : 1;
    // Past the check above, both have a room or neither has. Two friends without one tie, so the
    // code below can use both rooms.
    if (!a->currentRoom) return 0;
    const bool aJoinable = Platform::IsRoomJoinable(a->currentRoom.get());
    const bool bJoinable = Platform::IsRoomJoinable(b->currentRoom.get());
    return aJoinable == bJoinable ? 0 : aJoinable ? -1 : 1;
}

void UIFriendsBoard::UpdateFriends() {
    const Platform::UserList source =
        Platform::CurrentRoom() ? Platform::InvitableFriends() : Platform::LoggedInFriends();
    // Without a source list this stays empty, and the loops below then empty the board.
    std::vector<Platform::UserPtr> kept;
    if (source) {
        for (const Online::User& user : *source) {
            if (!filterOfflineUsers || IsOnline(user)) kept.push_back(std::make_shared<const Online::User>(user));
        }
    }
    // Existing records are kept and only their user is replaced, so the known room and query state
    // survive a refresh. Walking backwards lets RemoveAt shift only entries already visited.
    for (int i = virtualFriends.Count(); i-- > 0;) {
        const FriendPtr& listed = virtualFriends[i];
        const auto fresh = std::ranges::find_if(kept, [&](const auto& user) { return user->id == listed->userID; });
        if (fresh == kept.end()) {
            virtualFriends.RemoveAt(i);
        } else {
            listed->currentUser = *fresh;
        }
    }
    for (const Platform::UserPtr& user : kept) {
        // The search includes records added earlier in this loop, so a user id that occurs twice
        // in the source is listed once.
        const bool known = virtualFriends.FindIndex([&](const FriendPtr& one) { return one->userID == user->id; }) >= 0;
        if (!known) virtualFriends.Add(std::make_shared<VirtualFriend>(user));
    }
    virtualFriends.Sort(&UIFriendsBoard::CompareUsers);
    if (virtualFriends.Count() > int(kMaxListed)) virtualFriends.TrimSize(virtualFriends.Count() - int(kMaxListed));
    for (int i = 0; i < friends.Count(); ++i) {
        const Ref<UIFriend>& card = friends[i];
        if (!card) continue;
        // With 10 cards, 12 friends and startingIdx 10, cards 0 and 1 get friends 10 and 11, and
        // card 2 onwards get null.
        const int index = startingIdx + i;
        card->SetUser(index < virtualFriends.Count() ? virtualFriends[index].get() : nullptr);
    }
    for (const Ref<UIFriend>& card : friends) {
        if (card) card->UpdateInfo(resetFriends);
    }
    // The reset applies to one pass, so later refreshes leave the cards' state to
    // UpdateInfo(false).
    resetFriends = false;
}

// The room event hands its handlers their own copy.
void UIFriendsBoard::OnRoomCreatedOrJoined(Platform::RoomPtr /*room*/) {  // NOLINT(performance-unnecessary-value-param)
    RefreshFriendsList({this, &UIFriendsBoard::OnReadyToShow});
    resetFriends = true;
}

void UIFriendsBoard::OnLeftPlatformRoom() {
    RefreshFriendsList({this, &UIFriendsBoard::OnReadyToShow});
    resetFriends = true;
}

int UIFriendsBoard::PageCount() const {
    // Rounds up: 23 friends at 10 per page give (23 + 9) / 10 = 3 pages, and an empty list gives
    // 0. A page size of 0 also gives 0, which makes the callers return before they divide by it.
    return friendsPerPage > 0 ? (virtualFriends.Count() + friendsPerPage - 1) / friendsPerPage : 0;
}

void UIFriendsBoard::NextPage() {
    if (theFriendsBoard) theFriendsBoard->InternalNextPage();
}

void UIFriendsBoard::PrevPage() {
    if (theFriendsBoard) theFriendsBoard->InternalPrevPage();
}

void UIFriendsBoard::InternalNextPage() {
    const int pages = PageCount();
    if (pages <= 1) return;
    TurnTo((startingIdx / friendsPerPage + 1) % pages);
}

void UIFriendsBoard::InternalPrevPage() {
    const int pages = PageCount();
    if (pages <= 1) return;
    // Adding the page count first keeps the value from going negative: from page 0 of 3, (0 + 3 -
    // 1) % 3 wraps to page 2.
    TurnTo((startingIdx / friendsPerPage + pages - 1) % pages);
}

void UIFriendsBoard::TurnTo(int page) {
    startingIdx = page * friendsPerPage;
    // Written here because UpdatePageControls sets the text only when the controls appear, not
    // while they stay visible. Pages count from 0 inside and from 1 on screen.
    if (pageNumText) pageNumText->SetText(fmt::format("{}/{}", page + 1, PageCount()));
    OnReadyToShow();
}

void UIFriendsBoard::UpdatePageControls() {
    if (!pageControlParent) return;
    if (isVisible && PageCount() > 1) {
        // Flows start only when visibility changes, so the repeated calls from each refresh do not
        // restart the animation.
        if (pageControlVisible) return;
        // The opposite flow is stopped first, so that a hide still running does not work against
        // the show.
        hidePageControlActions->StopActions();
        showPageControlActions->StartActions();
        if (pageNumText) pageNumText->SetText(fmt::format("{}/{}", startingIdx / friendsPerPage + 1, PageCount()));
        pageControlVisible = true;
    } else if (pageControlVisible) {
        showPageControlActions->StopActions();
        hidePageControlActions->StartActions();
        pageControlVisible = false;
    }
}

void UIFriendsBoard::JoinGame(const Platform::RoomPtr& room, Ref<UIFriend> card) {
    if (!room || !theFriendsBoard) return;
    if (cachedFriend) Log::Error("[UIFriendsBoard] player is joining too many rooms at one time!");
    // Stored before JoinRoom so that OnJoinedGame finds the card even if the answer comes at once.
    cachedFriend = card;
    Platform::JoinRoom(room->id, {theFriendsBoard.Get(), &UIFriendsBoard::OnJoinedGame});
}

void UIFriendsBoard::OnJoinedGame(bool success) {
    // The reason is stored before the card and the failure flow run, so both can already read it.
    if (!success) GameVariablesManager::SetRoomJoinError(Platform::JoinFailureText());
    // The slot is emptied before the card is called, so a join started from inside that callback
    // finds it free and is not wiped afterwards.
    if (const Ref<UIFriend> card = std::exchange(cachedFriend, nullptr)) card->OnJoinedGameCallback(success);
    const Ref<ActionFlow>& flow = success ? onJoinedGameSuccess : onJoinedGameFailure;
    if (flow) flow->StartActions();
}

void UIFriendsBoard::ShowWrongVersion() {
    if (theFriendsBoard && theFriendsBoard->onShowWrongVersion) theFriendsBoard->onShowWrongVersion->StartActions();
}

}  // namespace qh
