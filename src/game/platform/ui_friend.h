/*
 * Declares the card that shows one listed friend or one invite and tracks the action it currently
 * offers. The friends board hands its cards their records with SetUser, refreshes them all with
 * UpdateInfo, then reveals them with Show and a delay. A join goes out through a callback that
 * carries the room and the card itself, so that the result can come back to the same card in
 * OnJoinedGameCallback. The pending flag and the picture cache are static, so cards of both boards
 * share them.
 */
#pragma once

#include "engine/audio/sound.h"
#include "game/platform/ui_friends_board.h"
#include "game/platform/ui_invites_board.h"

namespace qh {

class Material;
class ShootableHighlight;
class TextMesh;
class Texture;

/// A card of the friends or invites board: a friend, or the owner of a room that invited the player, with a picture,
/// what they are doing, and an action that a shot at the card's trigger takes.
class UIFriend : public Component {
public:
    enum class FriendAction {
        None = 0,
        JoinGame = 1,
        Joining = 2,
        Joined = 3,
        InviteToGame = 4,
        Inviting = 5,
        Invited = 6,
        AcceptInvite = 7,
        Accepted = 8,
        WrongVersion = 9,
        RoomFull = 10,
    };
    using JoinCallback = Callback<Platform::RoomPtr, Ref<UIFriend>>;

    static void Describe(Type<UIFriend>& type);

    /// Makes a card from `prefab` at each child of the board's direct child `pointsName`, in the order of their names,
    /// and hides them. False without that child.
    static bool CreateCards(Object& board, std::string_view pointsName, Ref<Object> prefab, const JoinCallback& onJoin,
                            const Callback<>& onWrongVersion, FastList<Ref<Object>>& points,
                            FastList<Ref<UIFriend>>& cards);
    // Looks in a cache keyed by user id and shared by all cards, so a picture stored for one card
    // can serve another that shows the same user.
    static std::shared_ptr<Texture> GetCachedProfileImage(uint64_t userId);
    static void CacheProfileImage(uint64_t userId, const std::shared_ptr<Texture>& texture);
    /// A join or invite from any card is running.
    static bool PendingJoinOrInvite() { return pendingJoinOrInvite; }
    // The friends board calls this when it is shown, when it is hidden and before a scene load, so
    // a request left unanswered does not leave the flag set across those points.
    static void ClearPendingJoinOrInvite() { pendingJoinOrInvite = false; }

    // The friends board passes null to a card that lies past the end of the list. The pointer is
    // borrowed: a later refresh may drop the record, so keep the shared pointers to its user and
    // room, not the record.
    void SetUser(const UIFriendsBoard::VirtualFriend* listed);
    void SetInvite(const UIInvitesBoard::Invite* invite);
    void UpdateInvite(const UIInvitesBoard::Invite& invite);
    // The friends board passes true on the first update after the player enters or leaves a room,
    // and false on the ordinary refreshes.
    void UpdateInfo(bool resetState);
    void SetAction(FriendAction action);
    void EnableJoin(bool enable);
    void EnableInvite(bool enable);
    void Show(bool show, float tweenTime, float delay);
    void Show(float delay);
    void Hide();
    void HideImmediate();
    void ResetDefaultProfileImage();
    std::string GetActivityString() const;
    void OnShootableTriggerActivated();
    // Called by UIFriendsBoard::OnJoinedGame on the card it remembered when the join began, for
    // failure as well as success.
    void OnJoinedGameCallback(bool success);
    void OnInvitedFriendCallback(bool success);

    const std::shared_ptr<Texture>& LoadedProfileTexture() const { return loadedProfileTexture; }
    // Returns 0 while the card has no user, so 0 means no friend here.
    uint64_t FriendID() const { return currentUser ? currentUser->id : 0; }
    uint64_t InviteID() const { return inviteID; }
    FriendAction Action() const { return action; }
    bool IsVisible() const { return isVisible; }
    const Platform::RoomPtr& CurrentRoom() const { return currentRoom; }
    Ref<TextMesh> NameText() const { return textName; }
    Ref<TextMesh> ActivityText() const { return textActivity; }
    Ref<TextMesh> ActionText() const { return textAction; }
    Ref<Object> Trigger() const { return trigger; }
    Ref<Object> Root() const { return parent; }

    SoundRef showSound;
    JoinCallback OnJoinGame;
    Callback<> OnWrongVersion;
    Vec3 collapsedScale{0.001f, 0.001f, 0.001f};

private:
    void OnCreate() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnFrame() override;
    void OnVisible();
    void OnHidden();
    void ShowPicture(const std::shared_ptr<Texture>& texture);
    void FadeText(const Ref<TextMesh>& text, float toAlpha, float secs, float delay);
    Routine LoadProfileImage(uint64_t userId, std::string address);
    bool IsInviteCard() const { return currentInvite.has_value(); }

    static inline bool pendingJoinOrInvite = false;
    // Being static, the map holds a reference to each picture and keeps it alive after the card
    // that loaded it is gone.
    static inline std::map<uint64_t, std::shared_ptr<Texture>> profileImageCache;

    Platform::UserPtr currentUser;
    std::optional<UIInvitesBoard::Invite> currentInvite;
    Platform::RoomPtr currentRoom;
    FriendAction action = FriendAction::None;
    bool isVisible = false;
    bool isJoinableOrInvitable = false;
    bool invited = false;
    float inviteExpireTime = 0.0f;  ///< game time
    bool loadingProfileImage = false;
    std::string lastAttemptedImageUrl = "none";
    std::shared_ptr<Texture> loadedProfileTexture;
    std::shared_ptr<Material> profileMaterial;
    std::shared_ptr<Texture> defaultProfileTexture;
    Ref<ShootableHighlight> shootableHighlight;
    uint64_t inviteID = 0;
    Ref<TextMesh> textName;
    Ref<TextMesh> textActivity;
    Ref<TextMesh> textAction;
    Ref<Object> profileImage;
    Ref<Object> waitCursor;
    Ref<Object> trigger;
    Ref<Object> parent;
    bool queuedShow = false;
    float queuedTweenTime = 0.4f;  ///< seconds
    float queuedDelaySecs = 0.0f;
};

}  // namespace qh
