/*
 * Drives one friend card, which shows a friend or an invite and lets the player join, invite or
 * accept by shooting its trigger. A board creates the cards, assigns a user or invite, then calls
 * UpdateInfo to refresh texts, picture and offered action before showing the card. SetAction keeps
 * label, trigger and wait cursor in step with the current action. Showing and hiding run as
 * tweens, and a show requested during a picture download is queued until it ends. One pending
 * flag, shared by the cards, admits a single join or invite at a time.
 */
#include "game/platform/ui_friend.h"

#include "engine/base/math/random.h"
#include "engine/base/text/text.h"
#include "engine/online/picture_download.h"
#include "engine/render/assets/material.h"
#include "engine/render/components/renderer.h"
#include "engine/render/text/text_mesh.h"
#include "engine/scene/tween/tween.h"
#include "game/app/game_manager.h"
#include "game/app/game_metrics.h"
#include "game/app/profile/player_profile.h"
#include "game/core/game_utils.h"
#include "game/presentation/camera/camera_tracker.h"
#include "game/weapons/props/shootable_trigger.h"

namespace qh {
namespace {

constexpr float kShowTweenSecs = 0.2f;
constexpr float kActionFadeSecs = 0.4f;
constexpr float kInviteLapseSecs = 15.0f;

// An empty label is valid and belongs to None; null is the answer for a value outside the enum,
// and SetAction relies on the difference.
const char* ActionLabel(UIFriend::FriendAction action) {
    using enum UIFriend::FriendAction;
    switch (action) {
        case None: return "";
        case JoinGame: return "JOIN GAME";
        case Joining: return "JOINING...";
        case Joined: return "JOINED";
        case InviteToGame: return "INVITE TO GAME";
        case Inviting: return "INVITING...";
        case Invited: return "INVITED";
        case AcceptInvite: return "ACCEPT INVITE";
        case Accepted: return "ACCEPTED";
        case WrongVersion: return "WRONG GAME VERSION";
        case RoomFull: return "ROOM FULL";
    }
    return nullptr;
}

int PrivacyOf(const Online::Room& room) {
    return room.joinPolicy == Online::JoinPolicy::Everyone ? 0 : 1;
}

}  // namespace

void UIFriend::Describe(Type<UIFriend>& type) {
    QH_FIELDS(type, showSound, collapsedScale);
}

void UIFriend::OnCreate() {
    const Ref<Object> self = &GetObject();
    parent = GameUtils::FindChild(self, "parent");
    textName = GameUtils::FindChild<TextMesh>(parent, "text_name");
    textActivity = GameUtils::FindChild<TextMesh>(parent, "text_activity");
    textAction = GameUtils::FindChild<TextMesh>(parent, "text_action");
    profileImage = GameUtils::FindChild(parent, "profile_image");
    waitCursor = GameUtils::FindChild(parent, "wait_cursor");
    trigger = GameUtils::FindChild(parent, "trigger");
    shootableHighlight = trigger ? trigger->GetComponent<ShootableHighlight>() : nullptr;
    if (shootableHighlight) {
        shootableHighlight->OnTriggerActivated.Subscribe(this, &UIFriend::OnShootableTriggerActivated);
    } else {
        Log::Error("[UIFriend] Missing ShootableHighlight on the friend trigger!");
    }
    const Ref<Renderer> picture = profileImage ? profileImage->GetComponent<Renderer>() : nullptr;
    // After this return the card has no material and no default texture, which is why the later
    // methods test what they use.
    if (!parent || !textName || !textActivity || !textAction || !picture || !waitCursor || !trigger) {
        Log::Error(
            "[UIFriend] ERROR could not find one or all of text_name/text_activity/text_action/profile_image/"
            "wait_cursor objects!");
        return;
    }
    // Names and activities come from other players and from room owners.
    for (const Ref<TextMesh>& text : {textName, textActivity, textAction}) text->richText = false;
    profileMaterial = picture->OwnMaterial();
    // Taken before any profile picture is shown, so that the card can return to it.
    defaultProfileTexture = profileMaterial ? profileMaterial->GetTexture() : nullptr;
}

void UIFriend::OnDisable() {
    // The download ends with the object's routines; the next update tries the address again.
    loadingProfileImage = false;
}

void UIFriend::OnDestroy() {
    if (shootableHighlight) shootableHighlight->OnTriggerActivated.Unsubscribe(this);
    profileMaterial = nullptr;
}

void UIFriend::OnFrame() {
    if (!CameraTracker::IsValid()) return;
    Vec3 target = CameraTracker::position();
    // Levelled to the card's own height, so that the card turns about the vertical and does not
    // tilt. With the camera at (3, 5, 4) and the card at (0, 2, 0), the target is (3, 2, 4) and
    // the direction (-3, 0, -4).
    target.y = Position().y;
    // Text is read along the object's forward axis, so that points away from the viewer.
    const Vec3 fromCamera = Position() - target;
    // Straight above or below the camera the direction has no length and gives no rotation, so the
    // card keeps its last one.
    if (SqrLength(fromCamera) > 1e-6f) GetObject().SetRotation(LookRotation(fromCamera, kUp));
}

// Places one card on each child of the board's child called pointsName and returns false when
// there is no such child. Both lists are appended to, not cleared.
bool UIFriend::CreateCards(Object& board, std::string_view pointsName, Ref<Object> prefab, const JoinCallback& onJoin,
                           const Callback<>& onWrongVersion, FastList<Ref<Object>>& points,
                           FastList<Ref<UIFriend>>& cards) {
    Ref<Object> parentOfPoints;
    for (Object& child : board.Children()) {
        if (child.Name() == pointsName) {
            parentOfPoints = &child;
            break;
        }
    }
    if (!parentOfPoints) return false;
    for (Object& point : parentOfPoints->Children()) points.Add(&point);
    // The order is alphabetical without regard to case, not numeric: "p10" comes before "p2".
    points.Sort(
        [](const Ref<Object>& a, const Ref<Object>& b) { return ToLower(a->Name()).compare(ToLower(b->Name())); });
    for (const Ref<Object>& point : points) {
        const Ref<UIFriend> card = GameUtils::Instantiate<UIFriend>(prefab, point);
        // A failed instance is left out, so from there on the index of a card no longer equals
        // that of its point.
        if (!card) continue;
        card->OnJoinGame = onJoin;
        card->OnWrongVersion = onWrongVersion;
        cards.Add(card);
    }
    // Hides through the usual tween, kept very short, because its completion is what deactivates
    // the card's contents.
    for (const Ref<UIFriend>& card : cards) card->Show(false, 0.01f, 0.0f);
    return true;
}

std::shared_ptr<Texture> UIFriend::GetCachedProfileImage(uint64_t userId) {
    const auto found = profileImageCache.find(userId);
    return userId != 0 && found != profileImageCache.end() ? found->second : nullptr;
}

void UIFriend::CacheProfileImage(uint64_t userId, const std::shared_ptr<Texture>& texture) {
    // Id 0 means no user and is not stored. The first picture of a user stays; try_emplace does
    // not replace it.
    if (userId != 0 && texture) profileImageCache.try_emplace(userId, texture);
}

void UIFriend::SetUser(const UIFriendsBoard::VirtualFriend* listed) {
    if (!listed) {
        currentUser = nullptr;
        currentRoom = nullptr;
        SetAction(FriendAction::None);
        Hide();
        return;
    }
    const uint64_t before = FriendID();
    currentUser = listed->currentUser;
    currentRoom = listed->currentRoom;
    // A refresh with the same friend keeps the label, such as INVITED; a different friend starts
    // without an action.
    if (FriendID() != before) SetAction(FriendAction::None);
}

void UIFriend::SetInvite(const UIInvitesBoard::Invite* invite) {
    if (!invite) {
        ResetDefaultProfileImage();
        inviteID = 0;
        currentInvite.reset();
        currentRoom = nullptr;
        currentUser = nullptr;
        SetAction(FriendAction::None);
        Hide();
        return;
    }
    const uint64_t before = FriendID();
    currentInvite = *invite;
    currentUser = invite->user;
    currentRoom = invite->room;
    inviteID = invite->inviteID;
    if (FriendID() != before) SetAction(FriendAction::AcceptInvite);
}

// For the same user just the invite and the room are replaced, so that the label and the picture
// state survive a refresh. Anyone else goes through SetInvite.
void UIFriend::UpdateInvite(const UIInvitesBoard::Invite& invite) {
    if (!currentInvite || currentInvite->userID != invite.userID) return SetInvite(&invite);
    currentInvite = invite;
    currentRoom = invite.room;
}

void UIFriend::UpdateInfo(bool resetState) {
    // Has to come before EnableInvite below, which does nothing while the flag is set.
    if (resetState || Time::Now() > inviteExpireTime) invited = false;
    if (!currentUser) return;
    if (textName) textName->SetText(currentUser->name);
    if (textActivity) textActivity->SetText(GetActivityString());
    if (const std::shared_ptr<Texture> cached = GetCachedProfileImage(currentUser->id)) {
        ShowPicture(cached);
    } else {
        ShowPicture(defaultProfileTexture);
        const std::string& address = currentUser->smallImageUrl;
        // An address that was just tried is not requested again, whether it worked or not. One
        // download runs at a time, and an inactive card waits for a later update.
        if (!address.empty() && address != lastAttemptedImageUrl && !loadingProfileImage && IsActiveAndEnabled()) {
            StartRoutine(LoadProfileImage(currentUser->id, address));
        }
    }
    if (IsInviteCard()) {
        isJoinableOrInvitable = true;
    } else if (Platform::CurrentRoom()) {
        // In a room the card offers an invite, which needs the friend's token; outside one it
        // offers to join the friend's room, if that is joinable.
        EnableInvite(!currentUser->inviteToken.empty());
    } else {
        EnableJoin(Platform::IsRoomJoinable(currentRoom.get()));
    }
}

// A known room overrides the other texts: mode "arena" gives "PLAYING ARENA", and a room without a
// mode gives "MAIN MENU". Without a room, an invite card shows its waiting text and a friend card
// the presence.
std::string UIFriend::GetActivityString() const {
    std::string activity = IsInviteCard() ? "Waiting for Players" : currentUser ? currentUser->presence : "";
    if (currentRoom) {
        const auto mode = currentRoom->dataStore.find("gamemode");
        activity =
            mode == currentRoom->dataStore.end() || mode->second.empty() ? "Main Menu" : "playing " + mode->second;
    }
    return ToUpper(activity);
}

void UIFriend::SetAction(FriendAction value) {
    // Both go off first, so that an unknown value leaves the card with nothing to shoot and no
    // cursor, though its former action and label remain.
    GameUtils::SetActiveSelf(trigger, false);
    GameUtils::SetActiveSelf(waitCursor, false);
    const char* text = ActionLabel(value);
    if (!text) {
        Log::Error("[UIFriend] unhandled action {}", int(value));
        return;
    }
    action = value;
    if (textAction) textAction->SetText(text);
    using enum FriendAction;
    GameUtils::SetActiveSelf(trigger, value == JoinGame || value == InviteToGame || value == AcceptInvite);
    GameUtils::SetActiveSelf(waitCursor, value == Joining || value == Accepted);
}

void UIFriend::EnableJoin(bool enable) {
    SetAction(enable ? (IsInviteCard() ? FriendAction::AcceptInvite : FriendAction::JoinGame) : FriendAction::None);
    isJoinableOrInvitable = enable;
    FadeText(textAction, enable ? 1.0f : 0.0f, kActionFadeSecs, 0.0f);
}

void UIFriend::EnableInvite(bool enable) {
    // Leaves the label of the last invite in place until UpdateInfo finds that it has lapsed.
    if (invited) return;
    SetAction(enable ? FriendAction::InviteToGame : FriendAction::None);
    isJoinableOrInvitable = enable;
    FadeText(textAction, enable ? 1.0f : 0.0f, kActionFadeSecs, 0.0f);
}

void UIFriend::FadeText(const Ref<TextMesh>& text, float toAlpha, float secs, float delay) {
    if (!text) return;
    const auto step = [text](float alpha) {
        // Tested again at each step, because the text can be gone before the tween ends.
        if (text) text->SetColor(text->GetColor().WithAlpha(alpha));
    };
    // Starts from the present alpha, so that a fade which replaces another one does not jump. It
    // belongs to the card's object, and cancelling that object's tweens stops it.
    Tweens::Value(&GetObject(), text->GetColor().a, toAlpha, secs, {this, step})
        .SetEase(Ease::easeInOutQuad)
        .SetDelay(delay);
}

void UIFriend::Show(bool show, float tweenTime, float delay) {
    if (show) {
        if (!currentUser) return;
        const Platform::RoomPtr room = Platform::CurrentRoom();
        // The owner of the player's current room gets no card.
        if (room && room->owner && room->owner->id == currentUser->id) return;
        // The request is kept with its timing, and LoadProfileImage repeats it when the download
        // is over. A second request meanwhile overwrites the first.
        if (loadingProfileImage) {
            queuedShow = true;
            queuedTweenTime = tweenTime;
            queuedDelaySecs = delay;
            return;
        }
        queuedShow = false;
        GameUtils::SetActiveSelf(parent, true);
    }
    Tweens::Cancel(&GetObject());
    const float alpha = show ? 1.0f : 0.0f;
    FadeText(textName, alpha, tweenTime, delay);
    FadeText(textActivity, alpha, tweenTime, delay);
    // When showing, the action text stays faded out unless the card has something to offer; when
    // hiding, it always fades.
    if (!show || isJoinableOrInvitable) FadeText(textAction, alpha, tweenTime, delay);
    if (!parent) return;
    // The scale tween runs on parent, so the cancel on the card's object above does not reach it.
    Tweens::Cancel(parent);
    Tweens::Scale(*parent, show ? kOne : collapsedScale, tweenTime)
        .SetEase(Ease::easeInOutQuad)
        .SetDelay(delay)
        .OnComplete({this, show ? &UIFriend::OnVisible : &UIFriend::OnHidden});
}

void UIFriend::Show(float delay) {
    // The flag alone is not enough: Show can return early for a missing user or a running
    // download, yet the flag is set below. The test of parent lets a later call try again.
    if (!isVisible || (parent && !parent->IsActiveSelf())) Show(true, kShowTweenSecs, delay);
    isVisible = true;
}

void UIFriend::Hide() {
    // The random delay makes cards that are hidden together vanish one after another.
    if (isVisible) Show(false, kShowTweenSecs, Random::Range(0.0f, 0.6f));
}

void UIFriend::HideImmediate() {
    Show(false, 0.01f, 0.0f);
}

void UIFriend::OnVisible() {
    showSound.PlayAt(Position());
}

void UIFriend::OnHidden() {
    // Waits for the end of the tween; deactivating earlier would cut the collapse short.
    GameUtils::SetActiveSelf(parent, false);
    isVisible = false;
}

void UIFriend::ShowPicture(const std::shared_ptr<Texture>& texture) {
    if (profileMaterial) profileMaterial->SetTexture(texture);
}

void UIFriend::ResetDefaultProfileImage() {
    ShowPicture(defaultProfileTexture);
    loadedProfileTexture = nullptr;
    invited = false;
    inviteExpireTime = 0.0f;
    // A placeholder that differs from a real address, so that the next update can request the
    // picture again.
    lastAttemptedImageUrl = "none";
}

// The address is taken by value: the routine outlives the call that starts it, and the card's user
// can change between frames.
Routine UIFriend::LoadProfileImage(uint64_t userId, std::string address) {
    loadingProfileImage = true;
    {
        PictureDownload download(address);
        while (!download.Poll()) co_await NextFrame();
        loadedProfileTexture = download.Picture() ? download.Picture() : defaultProfileTexture;
        ShowPicture(loadedProfileTexture);
        // The fallback texture is not cached, since it would then pass for the user's own picture.
        if (download.Picture()) CacheProfileImage(userId, download.Picture());
    }
    loadingProfileImage = false;
    lastAttemptedImageUrl = address;  // also after a failure, so that it is not tried again
    // Must follow the clearing of loadingProfileImage, or Show would queue the request again
    // instead of running it.
    if (queuedShow) Show(true, queuedTweenTime, queuedDelaySecs);
}

void UIFriend::OnShootableTriggerActivated() {
    if (pendingJoinOrInvite) return;
    pendingJoinOrInvite = true;
    const Platform::RoomPtr room = Platform::CurrentRoom();
    // Outside a room, a card with a room joins it. Inside one, a friend card sends an invite.
    if (!room && currentRoom) {
        const GameModeType mode = Platform::GetRoomGameMode(currentRoom.get());
        if (!Platform::CheckValidRoomVersion(*currentRoom)) {
            SetAction(FriendAction::WrongVersion);
            // Nothing will answer in this case, so the flag is released here; the join and invite
            // paths release it in their callbacks.
            pendingJoinOrInvite = false;
            OnWrongVersion();
            return;
        }
        // Set before the call, so that an answer given at once is not overwritten by the waiting
        // label.
        SetAction(FriendAction::Joining);
        OnJoinGame(currentRoom, this);
        GameMetrics::MatchJoined(mode, PrivacyOf(*currentRoom), int(currentRoom->maxUsers));
    } else if (room && !IsInviteCard() && currentUser) {
        // InviteFriend can report failure before it returns, so this label has to be set first.
        SetAction(FriendAction::Inviting);
        Platform::InviteFriend(currentUser->id, {this, &UIFriend::OnInvitedFriendCallback});
        GameMetrics::InviteSent(Platform::GetRoomGameMode(room.get()), PrivacyOf(*room), int(room->maxUsers));
    } else {
        // Nothing to join or invite: a pending flag left set here would block every card.
        pendingJoinOrInvite = false;
    }
}

void UIFriend::OnJoinedGameCallback(bool success) {
    if (success) {
        SetAction(IsInviteCard() ? FriendAction::Accepted : FriendAction::Joined);
    } else {
        // After a failed join, a room that still looks joinable is shown as full; otherwise the
        // action is removed.
        SetAction(Platform::IsRoomJoinable(currentRoom.get()) ? FriendAction::RoomFull : FriendAction::None);
    }
    pendingJoinOrInvite = false;
}

void UIFriend::OnInvitedFriendCallback(bool success) {
    // Set after a failure too, which holds back a new offer for the same time. An answer at 100
    // seconds gives an expiry of 115, and the first UpdateInfo after that clears the flag.
    invited = true;
    inviteExpireTime = Time::Now() + kInviteLapseSecs;
    SetAction(success ? FriendAction::Invited : FriendAction::None);
    pendingJoinOrInvite = false;
    if (success && GameManager::UserProfile())
        GameManager::UserProfile()->AddAchievementCount(Achievement::zqv_hospitable, 1);
}

}  // namespace qh
