#pragma once

#include "engine/base/text/log.h"
#include "engine/graph/bindable.h"
#include "engine/online/online.h"
#include "engine/scene/component.h"
#include "game/core/types/game_types.h"
#include "game/core/types/online_types.h"

namespace qh {

enum class RoomPrivacy { Public, FriendsOnly, InviteOnly };

/// The game's one way to the online services: the user, friends, rooms, matchmaking, invites, presence and scores.
/// Each kind of request has one completion slot, so a second request replaces the first one's completion. Completions
/// and events run inside this component's frame, or inside the caller's own call when nothing could be sent.
class Platform : public Component {
public:
    using Leaderboard = qh::Leaderboard;
    using Achievement = qh::Achievement;
    using Completion = Callback<bool>;
    /// Records are shared, so that one stays readable while a handler leaves the room or asks again. Null is none.
    template <class T>
    using Shared = std::shared_ptr<const T>;
    using UserPtr = Shared<Online::User>;
    using RoomPtr = Shared<Online::Room>;
    using UserList = Shared<std::vector<Online::User>>;
    /// The list is empty after a failure.
    template <class T>
    using ListCompletion = Callback<bool, const std::vector<T>&>;
    using RoomReply = Online::Message<Online::MaybeRoom>;
    using RoomHandler = Online::Handler<Online::MaybeRoom>;
    using GameModes = std::vector<GameModeType>;

    enum class QueryType { LoggedIn, InvitableToRoom };

    struct MatchmakingPool {
        static void Describe(Type<MatchmakingPool>& type);

        GameModeType gameModeType = GameModeType::Shootout;
        std::string name = "zqv_matchmaking_shootout";
        int maxPlayers = 4;
    };

    static void Describe(Type<Platform>& type);

    static Ref<Platform> Instance() { return platformManager; }
    static bool IsInitialized() { return platformManager && Online::IsInitialized(); }
    static bool IsLoggedIn() { return CurrentUser() != nullptr; }
    static bool VerboseLogging() { return platformManager && platformManager->verboseLogging; }
    static UserPtr CurrentUser() { return platformManager ? platformManager->currentUser : nullptr; }
    static uint64_t AppID() { return platformManager ? appIDValue : 0; }
    static std::string UserIDInfo() { return platformManager ? platformManager->GetUserIDStr() : "n/a"; }
    std::string GetUserIDStr() const;
    void Init();
    /// Null when no request could be made.
    void OnGetLoggedInUserResponse(const Online::Message<Online::User>* reply);

    static RoomPtr CurrentRoom() { return platformManager ? platformManager->currentRoom : nullptr; }
    static bool IsRoomOwner();
    static UserPtr FindUserInRoom(uint64_t userId);
    /// A mode without a pool uses the first.
    static std::optional<MatchmakingPool> FindPool(GameModeType mode);
    static int GetBitsForGameModes(const GameModes& modes);
    static void JoinQuickMatch(GameModeType mode, Completion onCompleted);
    static void JoinQuickMatch2(const GameModes& modes, Completion onCompleted);
    /// Completes once the wider search is queued; the match still goes to the running quick match's completion.
    static void ExpandQuickMatchSearch(const GameModes& modes, const Completion& onCompleted);
    static void ReEnqueueQuickMatchSearch(const GameModes& modes, Completion onCompleted);
    static void CancelQuickMatchSearch(Completion onCompleted, bool displayErrors);
    static void CreateRoom(GameModeType mode, RoomPrivacy privacy, int maxPlayers, Completion onCompleted);
    static void CreateRoom2(const GameModes& modes, RoomPrivacy privacy, int maxPlayers, Completion onCompleted);
    /// False, with nothing sent and no completion, for a text that is no id.
    static bool JoinRoom(std::string_view roomId, Completion onCompleted);
    static void JoinRoom(uint64_t roomId, Completion onCompleted);
    /// Why the last join was refused, as the service says it ("the room is full"); empty after one that worked.
    static const std::string& LastJoinRoomError() { return lastJoinRoomError; }
    /// What a player reads of it.
    static std::string JoinFailureText();
    static void LeaveRoom(Completion onCompleted);
    static void SetRoomLockStatus(bool locked, Completion onCompleted);
    /// Unlocking also puts the room back into matchmaking.
    static void SetRoomLockStatus2(bool locked, Completion onCompleted);
    static void SetRoomPrivacyMode(RoomPrivacy privacy, Completion onCompleted);
    static void SetMatchStarted(bool started, const Completion& onCompleted);
    static void GetUsersCurrentRoom(const Online::User& user, const RoomHandler& handler);
    /// False, with nothing sent and no reply, for a text that is no id.
    static bool GetJoinableRoomInfo(std::string_view roomId, const RoomHandler& handler);
    static void GetJoinableRoomInfo(uint64_t roomId, const RoomHandler& handler);
    static void LogRoomDetails(const Online::Room* room);
    static std::string GetRoomInfo(const Online::Room& room);
    void ResetRoomInfo();
    /// A store never shrinks, so an update of the same room with a smaller one is out of order, and dropped.
    void UpdateCurrentRoom(const Online::MaybeRoom& room, std::string_view logText, bool raiseEvent);
    void JoinNetworkRoom();

    /// For the owner. Adds this build's "gameversion".
    static void SetCurrentRoomInfo(Online::DataStore entries, const Completion& onCompleted);
    /// False, and `parameter` unchanged, unless the entry is there and `T` is its type.
    template <class T>
    static bool GetCurrentRoomInfo(std::string_view key, Bindable<T>& parameter) {
        const RoomValue value = ReadRoomValue(key);
        const auto copy = [&]<class Stored>(const Stored& stored) {
            if constexpr (std::is_same_v<Stored, T>) parameter.Set(stored);
            return std::is_same_v<Stored, T>;
        };
        return std::visit(copy, value);
    }
    static bool IsRoomInfoValid(const std::string& key);
    static GameModeType GetRoomGameMode(const Online::Room* room);
    static bool GetCurrentMatchStarted();
    static bool CheckValidRoomVersion(const Online::Room& room);
    static bool IsRoomJoinable(const Online::Room* room);
    /// What to tell a player who may not join the room (another build, full or started), or nothing.
    static std::optional<std::string> JoinRefusal(const Online::Room& room);

    static UserList LoggedInFriends() { return platformManager ? platformManager->loggedInFriends : nullptr; }
    static UserList InvitableFriends() { return platformManager ? platformManager->invitableFriends : nullptr; }
    /// The friends' ids in decimal.
    static std::vector<std::string> InAppFriends();
    static UserPtr FindOnlineUser(uint64_t userId);
    static UserPtr FindInvitableUser(uint64_t userId);
    static void QueryFriends(QueryType type, Completion onCompleted);
    static void InviteFriend(uint64_t userId, Completion onCompleted);
    static void CheckForInviteNotifications();
    static void QueryInvites(ListCompletion<Online::Invite> onCompleted);
    static void MarkInviteAsRead(uint64_t notificationId);
    /// Whether the latest invite was accepted outside the game, and the room of the first that was.
    static Online::InviteNotification CheckForAcceptedLaunchInvite();
    /// Joins the room of the latest invite. False, with nothing sent and no completion, if its text is no id.
    static bool CheckForGameLaunchingInvite(Completion onCompleted);
    /// Read from the launch details once, and then kept.
    static std::string& LaunchDetailsDeeplinkMessage();
    static void InitRichPresence();
    static void SetRichPresence(const std::string& apiName, const std::string& deeplinkOverride, bool joinable);
    static void ClearRichPresence();

    static bool SaveScoreInProgress() { return platformManager && platformManager->saveScoreInProgress; }
    static bool GetScoreInProgress() { return platformManager && platformManager->getScoreInProgress; }
    static bool GetScoreRangeInProgress() { return platformManager && platformManager->getScoreRangeInProgress; }
    /// Each of these three refuses while one of its kind is in flight.
    static void SaveLeaderboardScore(Leaderboard leaderboard, int score, Completion onCompleted);
    static void GetLeaderboardScores(Leaderboard leaderboard, int count, Online::LeaderboardFilter filter,
                                     Online::LeaderboardStart start,
                                     ListCompletion<Online::LeaderboardEntry> onCompleted);
    static void GetLeaderboardScoreRange(Leaderboard leaderboard, int count, int afterRank,
                                         ListCompletion<Online::LeaderboardEntry> onCompleted);
    static void UnlockAchievement(Achievement achievement, Completion onCompleted);
    static void UnlockAchievementBits(Achievement achievement, int mask, Completion onCompleted);
    static void UnlockAchievementCount(Achievement achievement, int count, Completion onCompleted);
    static void GetAchievementProgress(const std::vector<Achievement>& achievements,
                                       ListCompletion<Online::AchievementProgress> onCompleted);
    static void GetAchievementDefinitions(const std::vector<Achievement>& achievements,
                                          ListCompletion<Online::AchievementDefinition> onCompleted);

    /// With null when the game must go on without a user.
    static inline Event<UserPtr> OnUserLoggedIn;
    static inline Event<RoomPtr> OnRoomInfoUpdated;
    static inline Event<RoomPtr> OnRoomPrivacyUpdated;
    static inline Event<RoomPtr> OnRoomCreatedOrJoined;
    static inline Event<> OnRoomLeft;
    /// The room's id in decimal, and whether the invite was accepted outside the game.
    static inline Event<const std::string&, bool> OnReceivedInvite;
    static inline Event<const std::string&> OnRichPresenceLaunchIntentChanged;
    static inline bool IsRichPresenceInitialized = false;

    bool initOnAwake = true;
    std::vector<MatchmakingPool> matchmakingPools;
    bool autoJoinNetworkRooms = true;
    bool verboseLogging = false;

private:
    using Reply = Online::Message<Online::Done>;
    template <class T>
    using ListReply = Online::Message<std::vector<T>>;
    using RoomValue = std::variant<std::monostate, int, float, bool, std::string, GameModeType>;

    template <class... Args>
    static void Verbose(fmt::format_string<Args...> format, Args&&... args) {
        if (VerboseLogging()) Log::Info(format, std::forward<Args>(args)...);
    }
    /// Logs an error reply after `text`.
    template <class T>
    static bool Succeeded(const Online::Message<T>& reply, std::string_view text) {
        if (reply.IsError()) Log::Error("{}{}", text, reply.error);
        return !reply.IsError();
    }
    /// Empties a slot. A handler that raises an event does so first, since a listener may start the next request.
    static Completion Take(Completion& slot) { return std::exchange(slot, nullptr); }
    /// A request that cannot be sent is answered at once, with an error.
    template <class Request>
    static void Send(Request request, void (Platform::*handler)(const Online::Message<typename Request::Result>&)) {
        Platform& self = *platformManager;
        if (!Online::Send(std::move(request), {&self, handler})) (self.*handler)({"Core not initialized"});
    }

    void OnCreate() override;
    void OnFrame() override;
    void OnQuit() override;
    void InitMatchmaking();
    void RequestLoggedInUser();
    void DelayedBypassLoginHandler();

    static std::optional<MatchmakingPool> PoolFor(const GameModes& modes);
    static Online::Criteria CriteriaFor(const GameModes& modes);
    static Online::Criteria VersionCriteria();
    static void ChangeLock(bool locked, bool reEnqueue, Completion onCompleted);
    void StartSearch(GameModeType mode, const MatchmakingPool& pool, Online::Criteria criteria, Completion onCompleted);
    void StartCreating(const MatchmakingPool& pool, RoomPrivacy privacy, int maxPlayers, Online::Criteria criteria,
                       Completion onCompleted);
    void WriteRoomVersion();
    void TakeRoomInfo(const RoomReply& reply, Completion& slot, std::string_view errorText,
                      std::string_view successText);
    bool EnterRoom(const RoomReply& reply, std::string_view errorText, std::string_view successText);
    void OnJoinQuickMatchResponse(const Reply& reply);
    void OnReEnqueueQuickMatchResponse(const Reply& reply);
    void OnMatchFoundCallback(const RoomReply& reply);
    void OnJoinRoomCallback(const RoomReply& reply);
    void OnCreateRoomResponse(const RoomReply& reply);
    void OnCreateAndJoinPrivateRoomResponse(const RoomReply& reply);
    void OnCancelQuickMatchSearchResponse(const Reply& reply);
    void OnCancelQuickMatchSearchNoErrorResponse(const Reply& reply);
    void OnLeaveRoomResponse(const RoomReply& reply);
    void OnLockRoomResponse(const Reply& reply);
    void OnMembershipUpdateResponse(const RoomReply& reply);
    void OnMatchStartedUpdateResponse(const RoomReply& reply);
    void OnUpdateRoomPrivacyAndLockResponse(const RoomReply& reply);
    void OnRoomUpdateCallback(const RoomReply& reply);

    static RoomValue ReadRoomValue(std::string_view key);
    void OnRoomInfoUpdateResponse(const RoomReply& reply);

    static UserPtr FindUser(const UserList& users, uint64_t userId);
    void OnLoggedInFriendsCallback(const ListReply<Online::User>& reply);
    void OnInvitableFriendsCallback(const ListReply<Online::User>& reply);
    void OnInviteFriendCallback(const Reply& reply);
    void OnCheckForInvitesResponse(const ListReply<Online::Invite>& reply);
    void OnQueryInvitesResponse(const ListReply<Online::Invite>& reply);
    void OnReceivedRoomInviteCallback(const Online::Message<Online::InviteNotification>& message);
    static void InternalOnRichPresenceLaunchIntentChanged(const Reply& message);
    static void OnSetRichPresenceComplete(const Reply& reply);
    static void OnClearRichPresenceComplete(const Reply& reply);

    static void ProcessScoreList(const ListReply<Online::LeaderboardEntry>& reply,
                                 const ListCompletion<Online::LeaderboardEntry>& onCompleted);
    void OnSaveScoreCallback(const Reply& reply);
    void OnGetScoresCallback(const ListReply<Online::LeaderboardEntry>& reply);
    void OnGetScoreRangeCallback(const ListReply<Online::LeaderboardEntry>& reply);
    void OnAchievementUnlockedCallback(const Reply& reply);
    void OnAchievementBitsUnlockedCallback(const Reply& reply);
    void OnAchievementCountUnlockedCallback(const Reply& reply);
    void OnGetAchievementProgressCallback(const ListReply<Online::AchievementProgress>& reply);
    void OnGetAchievementDefinitionsCallback(const ListReply<Online::AchievementDefinition>& reply);

    static constexpr uint64_t appIDValue = 1873;
    static inline Ref<Platform> platformManager;
    static inline std::string lastJoinRoomError;

    UserPtr currentUser;
    int retryCount = 0;

    RoomPtr currentRoom;
    float startingQuickMatchWaitTime = 0.0f;  ///< real seconds
    GameModeType cachedQuickMatchGameMode = GameModeType::Undefined;
    Completion onCompletedJoinRoom;
    Completion onCompletedCreateRoom;
    Completion onCompletedQuickMatchCancel;
    Completion onCompletedLockRoomCancel;
    Completion onCompletedLeaveRoom;
    Completion onCompletedUpdateRoomPrivacy;
    Completion onCompletedMatchStarted;
    Completion onCompletedReEnqueue;
    Completion onCompletedUpdateRoomInfo;

    UserList loggedInFriends;
    UserList invitableFriends;
    std::string currentInviteRoomId;
    bool acceptedLaunchInvite = false;
    std::string acceptedLaunchInviteRoomID;
    Completion onCompletedQueryFriends;
    Completion onCompletedInviteFriend;
    ListCompletion<Online::Invite> onCompletedQueryInvites;

    bool saveScoreInProgress = false;
    bool getScoreInProgress = false;
    bool getScoreRangeInProgress = false;
    Achievement cachedUnlockAchievement = Achievement::Undefined;
    Achievement cachedUnlockBitsAchievement = Achievement::Undefined;
    Completion onCompletedSaveScore;
    ListCompletion<Online::LeaderboardEntry> onCompletedGetScore;
    ListCompletion<Online::LeaderboardEntry> onCompletedGetScoreRange;
    Completion onCompletedUnlockAchievement;
    Completion onCompletedUnlockBitfieldsAchievement;
    Completion onCompletedUnlockCountAchievement;
    ListCompletion<Online::AchievementProgress> onCompletedGetAchievementProgress;
    ListCompletion<Online::AchievementDefinition> onCompletedGetAchievementDefinitions;
};

}  // namespace qh
