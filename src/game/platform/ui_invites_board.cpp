/*
 * Fills a row of cards with the invites whose rooms can be joined, and joins the room of the card
 * that is accepted. A refresh has two stages: one query for the invite list, then a room look-up
 * for each invite; the last answer runs the callback that redraws the cards. Each refresh takes a
 * new number that its answers carry, so late answers of a replaced one are ignored. Show
 * subscribes and refreshes before the cards appear; after that OnFrame, incoming invites and
 * accepted ones lead to further refreshes. The card whose join is pending sits in
 * UIFriendsBoard::cachedFriend, a slot shared with that board.
 */
#include "game/platform/ui_invites_board.h"

#include <algorithm>

#include "engine/base/enum.h"
#include "engine/base/math/random.h"
#include "game/app/game_manager.h"
#include "game/app/game_metrics.h"
#include "game/flow/action_flow.h"
#include "game/match/game_variables_manager.h"
#include "game/platform/ui_friend.h"
#include "game/platform/ui_friends_board.h"

namespace qh {
namespace {

constexpr float kRefreshAfterInviteSecs = 1.0f;
constexpr float kMarkReadAfterJoinSecs = 2.0f;

// Wall-clock time, on the same scale as sentTime. Time::Now() is game time and could not be sorted
// against it.
int64_t SecondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void UIInvitesBoard::Describe(Type<UIInvitesBoard>& type) {
    QH_FIELDS(type, invitePrefab, refreshDelaySecs, newInviteSound, onJoinedGameSuccess, onJoinedGameFailure,
              onShowWrongVersion);
}

void UIInvitesBoard::OnCreate() {
    theInvitesBoard = this;
    CreateInviteObjects();
    GameManager::OnPreSceneLoad.Subscribe(this, &UIInvitesBoard::OnPreSceneLoad);
}

void UIInvitesBoard::OnDestroy() {
    SubscribeToInvites(false);
    GameManager::OnPreSceneLoad.Unsubscribe(this);
    // A newer board may have registered by now, and the end of the old one must not unregister it.
    if (theInvitesBoard == this) theInvitesBoard = nullptr;
}

void UIInvitesBoard::CreateInviteObjects() {
    // Neither callback is bound to this board. Both look up the registered one when they run,
    // which may be a later board than the one that made the cards.
    const auto accept = UIFriend::JoinCallback::Unowned(&UIInvitesBoard::AcceptInvite);
    const auto wrongVersion = Callback<>::Unowned([] {
        if (theInvitesBoard) theInvitesBoard->ShowWrongVersion();
    });
    if (!UIFriend::CreateCards(GetObject(), "InvitePoints", invitePrefab, accept, wrongVersion, spawns, friends)) {
        Log::Error("[UIInvitesBoard] Missing InvitePoints child object!");
    }
}

void UIInvitesBoard::SubscribeToInvites(bool subscribe) {
    // Makes repeated calls harmless: two Shows in a row still leave one subscription for each
    // event.
    if (subscribe == subscribed) return;
    if (subscribe) {
        Platform::OnRoomCreatedOrJoined.Subscribe(this, &UIInvitesBoard::OnRoomCreatedOrJoined);
        Platform::OnReceivedInvite.Subscribe(this, &UIInvitesBoard::OnReceivedInvite);
    } else {
        Platform::OnRoomCreatedOrJoined.Unsubscribe(this, &UIInvitesBoard::OnRoomCreatedOrJoined);
        Platform::OnReceivedInvite.Unsubscribe(this, &UIInvitesBoard::OnReceivedInvite);
    }
    subscribed = subscribe;
}

void UIInvitesBoard::Show() {
    if (!theInvitesBoard) return;
    theInvitesBoard->SubscribeToInvites(true);
    // The cards are filled and shown by OnReadyToShow, once the refresh has its answers.
    theInvitesBoard->RefreshInvitesList({theInvitesBoard.Get(), &UIInvitesBoard::OnReadyToShow});
}

void UIInvitesBoard::Hide() {
    if (!theInvitesBoard) return;
    UIInvitesBoard& board = *theInvitesBoard;
    board.SubscribeToInvites(false);
    for (const Ref<UIFriend>& card : board.friends) {
        if (card) card->Hide();
    }
    // Stops the periodic refresh in OnFrame, and makes OnRefreshUpdate ignore a refresh that ends
    // later.
    board.isVisible = false;
}

void UIInvitesBoard::RefreshInvitesList(Callback<> callback) {
    // There is one callback slot. A refresh that starts while another runs takes it over, and the
    // earlier callback is not called.
    onRefreshedCallback = std::move(callback);
    const int refresh = ++refreshCount;
    Platform::QueryInvites({this, [this, refresh](bool success, const std::vector<Online::Invite>& list) {
                                OnInvitesQueryCompleted(refresh, success, list);
                            }});
}

void UIInvitesBoard::OnInvitesQueryCompleted(int refresh, bool success, const std::vector<Online::Invite>& list) {
    // A failed query keeps the previous list, the queried invites and the cards as they were.
    if (refresh != refreshCount || !success) return;
    cachedInviteList = list;
    // Set to the full length before the first look-up goes out, so that an early answer cannot
    // bring the count to zero and end the refresh too soon.
    invitesToQuery = int(list.size());
    queriedInvites.Clear();
    for (const Online::Invite& invite : list) {
        Platform::GetJoinableRoomInfo(invite.roomId, {this, [this, refresh](const Platform::RoomReply& reply) {
                                                          OnGetJoinableRoomResponse(refresh, reply);
                                                      }});
    }
    // Without invites there is no look-up whose answer could end the refresh, so it ends here and
    // the cards are emptied.
    if (list.empty()) onRefreshedCallback.CallOnce();
}

void UIInvitesBoard::OnGetJoinableRoomResponse(int refresh, const Platform::RoomReply& reply) {
    // The answers of a refresh that a newer one replaced, or of one from before a scene change, count for nothing.
    if (refresh != refreshCount || !cachedInviteList) return;
    // Counted before the checks below, so that an answer with an error or a room of another
    // application still brings the refresh nearer its end. Every exit from here on goes through
    // CheckInvitesQueried for the same reason.
    --invitesToQuery;
    if (reply.IsError() || !reply.payload) return CheckInvitesQueried();
    const Online::Room& room = *reply.payload;
    if (room.applicationId != Platform::AppID()) return CheckInvitesQueried();
    const auto found = std::ranges::find_if(*cachedInviteList, [&](const auto& one) { return one.roomId == room.id; });
    // An invite without a match in the list gets ID 0 and the present time, which sorts it among
    // the newest.
    const bool hasNotification = found != cachedInviteList->end();
    // Three outcomes: an occupied room with an owner that is joinable is offered; one that is not
    // joinable is left out but stays unread, so a later refresh can offer it; a room without owner
    // or users has its invite marked as read.
    if (room.owner && !room.users.empty()) {
        if (Platform::IsRoomJoinable(&room)) {
            const GameModeType mode = Platform::GetRoomGameMode(&room);
            Log::Info("[UIInvitesBoard] Invite received from {} | {} | {}", room.owner->name, room.id, EnumName(mode));
            queriedInvites.Add({.inviteID = hasNotification ? found->id : 0,
                                .user = std::make_shared<const Online::User>(*room.owner),
                                .userID = room.owner->id,
                                .userName = room.owner->name,
                                .gameMode = mode,
                                .room = std::make_shared<const Online::Room>(room),
                                .roomID = room.id,
                                .sentTime = hasNotification ? found->sentTime : SecondsNow()});
            // The list is static, so a room counts once in the metrics however many refreshes, or
            // boards, see it again.
            if (!inviteRooms.Contains(room.id)) {
                inviteRooms.Add(room.id);
                GameMetrics::InviteReceived(mode, int(room.maxUsers));
            }
        }
    } else if (hasNotification) {
        Platform::MarkInviteAsRead(found->id);
    }
    CheckInvitesQueried();
}

void UIInvitesBoard::CheckInvitesQueried() {
    // With three invites the answers take the count from 3 to 2, 1 and 0, and the third one runs
    // the callback.
    if (invitesToQuery <= 0) onRefreshedCallback.CallOnce();
}

void UIInvitesBoard::OnReadyToShow() {
    UpdateInvites();
    ShowCards();
}

void UIInvitesBoard::ShowCards() {
    for (const Ref<UIFriend>& card : friends) {
        // Each card draws its own delay from visDelay, up to 0.6 seconds, so they do not all
        // appear at once.
        if (card) card->Show(Random::Range(visDelay.x, visDelay.y));
    }
    isVisible = true;
    nextRefreshTime = Time::Now() + refreshDelaySecs;
}

void UIInvitesBoard::OnRefreshUpdate() {
    // The board may have been hidden while the refresh ran. The new data is then kept, but the
    // cards are not touched.
    if (isVisible) OnReadyToShow();
}

void UIInvitesBoard::UpdateInvites() {
    // Compares counts, not invites: going from 2 to 3 plays the sound, while one invite replacing
    // another does not. It plays at the first card's place, so it needs a spawn point.
    if (queriedInvites.Count() > lastQueriedInvites && !spawns.IsEmpty() && spawns[0]) {
        newInviteSound.PlayAt(spawns[0]->Position());
    }
    lastQueriedInvites = queriedInvites.Count();
    // Newest first, because the cards take invites from the front: with five invites and three
    // cards, the two oldest are not shown.
    queriedInvites.Sort([](const Invite& a, const Invite& b) { return a.sentTime > b.sentTime ? 1 : 0; });
    for (int i = 0; i < friends.Count(); ++i) {
        // Cards beyond the last invite get null, which takes away what an earlier refresh gave
        // them.
        if (friends[i]) friends[i]->SetInvite(i < queriedInvites.Count() ? &queriedInvites[i] : nullptr);
    }
    for (const Ref<UIFriend>& card : friends) {
        if (card) card->UpdateInfo(false);
    }
}

void UIInvitesBoard::OnFrame() {
    if (!isVisible || Time::Now() <= nextRefreshTime) return;
    // Moved on before the query starts, so that a slow answer does not cause a new query in every
    // frame. QueueRefresh sets the time to 0, which makes the next frame of a visible board
    // refresh.
    nextRefreshTime = Time::Now() + refreshDelaySecs;
    RefreshInvitesList({this, &UIInvitesBoard::OnRefreshUpdate});
}

void UIInvitesBoard::OnReceivedInvite(const std::string& /*roomId*/, bool /*accepted*/) {
    CallAfter(kRefreshAfterInviteSecs, &UIInvitesBoard::DelayedRefreshUpdate);
}

void UIInvitesBoard::DelayedRefreshUpdate() {
    RefreshInvitesList({this, &UIInvitesBoard::OnRefreshUpdate});
}

void UIInvitesBoard::OnRoomCreatedOrJoined(Platform::RoomPtr room) {
    // There is no list before the first successful query or after a scene change.
    if (!room || !cachedInviteList) return;
    const auto found = std::ranges::find_if(*cachedInviteList, [&](const auto& one) { return one.roomId == room->id; });
    // Matches by room, so an invite is also marked as read when the player gets into its room by
    // another way than its card.
    if (found != cachedInviteList->end()) StartRoutine(DelayedMarkAsRead(found->id));
}

// Takes the ID by value, since a refresh may replace cachedInviteList during the wait and a
// reference into it would dangle.
Routine UIInvitesBoard::DelayedMarkAsRead(uint64_t notificationId) {
    co_await Seconds(kMarkReadAfterJoinSecs);
    Platform::MarkInviteAsRead(notificationId);
}

// Ends the board's work for this scene. Every invite of the last list is marked as read, including
// those that had no card, and the new refresh number makes answers still under way count for
// nothing.
void UIInvitesBoard::OnPreSceneLoad() {
    for (const Ref<UIFriend>& card : friends) {
        if (card) card->HideImmediate();
    }
    isVisible = false;
    if (cachedInviteList) {
        for (const Online::Invite& invite : *cachedInviteList) Platform::MarkInviteAsRead(invite.id);
    }
    cachedInviteList.reset();
    ++refreshCount;
}

void UIInvitesBoard::AcceptInvite(const Platform::RoomPtr& room, Ref<UIFriend> card) {
    if (!room || !theInvitesBoard) return;
    if (UIFriendsBoard::cachedFriend) Log::Error("[UIInvitesBoard] player is joining too many rooms at one time!");
    // Set before the join request, so that OnJoinedGame finds the card however soon the answer
    // comes.
    UIFriendsBoard::cachedFriend = card;
    if (card) Platform::MarkInviteAsRead(card->InviteID());
    Platform::JoinRoom(room->id, {theInvitesBoard.Get(), &UIInvitesBoard::OnJoinedGame});
    // Counts the attempt; whether the join succeeds is not known yet.
    GameMetrics::InviteJoined(Platform::GetRoomGameMode(room.get()));
    theInvitesBoard->QueueRefresh();
}

void UIInvitesBoard::OnJoinedGame(bool success) {
    // Stored first, so that the text is in place when the card's callback and the failure flow
    // run.
    if (!success) GameVariablesManager::SetRoomJoinError(Platform::JoinFailureText());
    // The slot is emptied before the card is told, so it is free again if the callback leads to
    // another join.
    if (const Ref<UIFriend> card = std::exchange(UIFriendsBoard::cachedFriend, nullptr)) {
        card->OnJoinedGameCallback(success);
    }
    const Ref<ActionFlow>& flow = success ? onJoinedGameSuccess : onJoinedGameFailure;
    if (flow) flow->StartActions();
}

void UIInvitesBoard::ShowWrongVersion() {
    if (onShowWrongVersion) onShowWrongVersion->StartActions();
}

}  // namespace qh
