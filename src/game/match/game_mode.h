#pragma once

#include <map>

#include "engine/audio/sound.h"
#include "engine/base/math/color.h"
#include "engine/scene/routine.h"
#include "engine/scene/types/bounded.h"
#include "game/core/lists/fast_list.h"
#include "game/core/types/game_types.h"
#include "game/core/types/online_types.h"
#include "game/core/types/weapon_type.h"
#include "game/hands/hand_types.h"
#include "game/match/spawning/spawn_manager.h"
#include "game/net/base_network_object.h"
#include "game/net/network_type.h"

namespace qh {

class ActionFlow;
class AvatarBase;
class Damageable;
class GameModeStats;
enum class SpawnDirection;

/// A set of modes, as matchmaking carries it.
enum class GameModeBits {
    None = 0,
    Shootout = 1,
    Robbery = 2,
    QuickDraw = 4,
    Horde = 8,
    Deathmatch = 16,
    Survival = 32
};

/// Where a dead avatar comes back: a new point, a point connected to its current one, or not at all.
enum class RespawnMode { Normal, ConnectedRespawn, Hold };

enum class ScoreboardType { EndRound, InGame };

/// The networked base of every match mode. One mode is active at a time, and the master client runs its rounds,
/// ready list, teams, bots and respawns; every client keeps a copy of its record and mirrors the master. Each duty
/// has a source file: activation, rounds, messages, ready-up, and kills.
class GameMode : public BaseNetworkObjectWithRoomCallbacks {
public:
    enum class BotFillMode { BalanceTeams, FillRoom, FillRed, FillBlue };
    enum class ServerState { Undefined = -1, WaitingForPlayers, RoundStarted, RoundOver };
    enum class ClientUIState { Undefined = -1, Hidden, WaitingForPlayers, StartRound, Scoreboard, InGameScoreboard };
    /// The base's codes on the message channel. The values travel; modes add codes of their own.
    enum class NetworkMsg {
        Undefined = -1,
        RoundStart = 0,
        RoundOver = 1,
        AllPlayersReady = 9,
        RequestRespawn = 10,
        RequestRespawnAfterDelay = 11,
        StartLocalAvatarRespawn = 12,
        RequestAdvance = 13,
        StartLocalAvatarAdvance = 14,
        SyncKills = 15,
        BroadcastAllowBots = 20,
        RequestToggleAllowBots = 21,
        ReturnToLobby = 100,
    };

    /// A template that a weapon fires in place of another.
    struct ProjectileOverride {
        static void Describe(Type<ProjectileOverride>& type);

        Ref<Object> DefaultPrefab;
        Ref<Object> OverridePrefab;
    };

    /// The state of the match that every client keeps. It travels as one value, big-endian, 20 + 6n bytes for n
    /// ready avatars; what it reads is applied only once the whole record has been read.
    struct GameModeData : INetworkType {
        /// One entry of the ready list as it travelled.
        struct ReadyEntry {
            int viewID = 0;
            Team team = Team::Undefined;
        };

        /// Counters and times to 0; the state, the ready list and the spawn group stay.
        virtual void Reset();
        /// Drops entries whose avatars have gone, so that the count written is the entries written.
        int16_t GetNetworkBytes() override;
        void NetworkSerialize(NetworkWriter& out) override;
        /// Refuses the whole record when a count or a value is out of range.
        void NetworkDeserialize(NetworkReader& in) override;
        /// Gives the avatars read their teams and builds the ready list and the times from what was read.
        virtual void ApplyReceived(GameMode& mode);

        /// The highest count of kills by one avatar in this round, from what this client registered and, when it came
        /// during the round, from the statistics it has heard.
        int HighestRoundKills() const;
        /// Forgets the kills of the round; the counting starts again at the round's start.
        void ClearRoundKills();

        ServerState serverState = ServerState::Undefined;
        float elapsedTime = 0.0f;  ///< game seconds the round has run
        FastList<Ref<AvatarBase>> readyPlayers;
        SpawnGroup currentSpawnGroup = SpawnGroup::Undefined;
        int redTeamKills = 0;
        int blueTeamKills = 0;
        int totalKills = 0;      ///< the most kills by one avatar in the round
        float startTime = 0.0f;  ///< SystemTime seconds
        /// `startTime` holds the round's start. It may be 0 or less: a round that began as the room's clock did, or
        /// one received from a master with another time limit, keeps its remaining time right that way.
        bool startTimeKnown = false;
        float timeUntilStart = 0.0f;
        float timeUntilRestart = 0.0f;

        /// Kills in this round by the view id of the killer, as this client registered them.
        std::map<int, int> roundKills;
        /// From this client's start of the round until the next reset; kills before that belong to the last round.
        bool countingRoundKills = false;
        /// This client came while the round ran, so it knows the kills from before it came only from the owners'
        /// statistics. Any other client saw every kill of the round, and an owner's statistics of the last round may
        /// still be on their way to it.
        bool joinedDuringRound = false;

        /// What the last read held, until it is applied.
        std::vector<ReadyEntry> receivedReady;
        int receivedSeconds = 0;
    };

    static void Describe(Type<GameMode>& type);

    // The active mode, and what the rest of the game asks of it. Each answers sensibly without one.

    static Ref<GameMode> Get() { return theGameMode; }
    template <class T>
    static Ref<T> Get() {
        return theGameMode.As<T>();
    }
    static bool IsValid() { return theGameMode != nullptr; }
    static bool IsType(GameModeType type) { return CurrentGameType() == type; }
    static GameModeType CurrentGameType();
    static RespawnMode CurrentRespawnMode();
    static SpawnGroup CurrentSpawnGroup();
    static float DamageMultiplier();
    static bool EnableMonsterIndicator();
    static bool EnableLaserPointers();
    static bool RoundStarted();
    static bool WaitingForPlayers();
    static bool RoundOver();
    static bool MatchInProgress() { return RoundStarted() && !RoundOver(); }
    static float InvulnerabilityTime();
    /// Seconds, drawn anew each time.
    static float BulletCasingLifetime();
    static bool DryfireWhenInvulnerable();
    static bool TimerPaused();
    static void SetTimerPaused(bool paused);
    static bool EnableScoring();
    static bool ShouldPauseOnReorient();
    static bool ShouldPauseOnMenu();
    static bool GodModeEnabled();
    static void SetGodModeEnabled(bool enabled);
    static int RedTeamKills();
    static int BlueTeamKills();
    /// The most kills by one avatar in this round.
    static int TotalKills();
    static int WaitTimeRemaining();
    static float RoundTimerRemaining();
    static float RoundTimer();
    static float ElapsedTime();
    /// The room's shared clock in a room, else real seconds since start-up. Every round time is on this clock.
    static float SystemTime();
    static bool RedTeamIsFull();
    static bool BlueTeamIsFull();
    static bool GameIsFull();
    /// Full, and only of people. False without a mode.
    static bool GameIsFullOfPlayers();
    static int NumReadyHumanPlayers();
    static bool EnableKillNotifications();
    static Team CheckWinningTeam();
    static HandModelChange GetRespawnHandModel();
    /// A fresh record of the statistics that the active mode keeps.
    static std::shared_ptr<GameModeStats> GetGameModeStats();
    static Color GetRespawnDissolveColor(Ref<AvatarBase> avatar);

    // Combat rules.

    /// Whether a hit on the target may hurt it.
    static bool IsValidDamage(Ref<AvatarBase> target, Ref<Damageable> attacker);
    /// Whether the killer earns its kill event.
    static bool ValidKill(Ref<AvatarBase> killer, Ref<AvatarBase> deadguy);
    /// Whether a shot may be fired.
    static bool EnableShooting(bool enable, Ref<AvatarBase> shooter);
    /// A teammate of the local player whom the shot will pass closely.
    static Ref<AvatarBase> GetNearMissTarget(Ref<Damageable> attacker, Vec3 bulletVector);
    static void StartRespawnFX(Ref<AvatarBase> avatar, bool respawn);
    /// The owner of a dead avatar asks for it back.
    static void RequestRespawn(Ref<AvatarBase> player);
    /// Moves one avatar along its spawn point's connections.
    static void RequestAdvance(Ref<AvatarBase> player, SpawnDirection direction);
    /// Moves a whole team; the master's to give.
    static void RequestTeamAdvance(Team team, SpawnDirection direction, float delaySecs);

    /// Sends a message to every client through the server; only the master's are sent.
    static void AdvanceGameMode(NetworkMsg msg, int parm0 = 0, int parm1 = 0, int parm2 = 0);
    static void AdvanceGameMode(int msg, int parm0 = 0, int parm1 = 0, int parm2 = 0);

    // Members.

    /// What this mode fires in place of the template.
    Ref<Object> GetProjectileOverride(Ref<Object> projectilePrefab) const;
    const FastList<Ref<AvatarBase>>& ReadyPlayers() const { return data->readyPlayers; }
    /// Humans and bots together.
    int MaxTotalAvatars() const { return maxTotalAvatars; }
    FastList<Ref<AvatarBase>> RedTeamPlayers() { return GetPlayers(Team::Red); }
    FastList<Ref<AvatarBase>> BlueTeamPlayers() { return GetPlayers(Team::Blue); }
    FastList<Ref<AvatarBase>> AllPlayers() { return GetPlayers(Team::Undefined); }
    /// The record is replaced whole when the master's arrives, so hold on to none of it.
    GameModeData& Data() { return *data; }
    template <class T>
    T* GetGameModeData() {
        return dynamic_cast<T*>(data.get());
    }

    ServerState serverState() const { return data->serverState; }
    /// On the master the change also goes to every client, whose handlers follow.
    void SetServerState(ServerState value);
    /// The master sends the state to every client; it also moves both automatic times 10 s ahead.
    void SyncServerState(ServerState nextState);
    void SetAllowBots(bool value);
    /// The master changes it; another client asks the master.
    void ToggleAllowBots();
    /// 1 plus the ready avatars ranking ahead by kills, then fewer deaths; -1 without kills and deaths.
    int CalcPlayerKillDeathRank(Ref<AvatarBase> player);
    bool IsReady(Ref<AvatarBase> avatar) const;
    void CountTeamMembers(int& missingTeam, int& redTeam, int& blueTeam, bool logging);
    void CountReadyHumanTeamMembers(int& missingTeam, int& redTeam, int& blueTeam, bool logging);
    bool AreAnyPlayersAlive();
    bool AreAnyAvatarsAlive();

    // What the modes change. Each has the base's behaviour in the source file of its duty.

    /// Called on every client by the level's script when it sets up its match.
    virtual void ActivateGameMode();
    virtual void OnSetServerState(int nextState);
    virtual void SetClientUIState(ClientUIState nextState);
    virtual void HideScoreboards();
    virtual void ResetGameMode();
    virtual void DeactivateGameMode();
    virtual std::shared_ptr<GameModeData> AllocateGameModeData();
    virtual std::shared_ptr<GameModeStats> AllocateGameModeStats();
    virtual RespawnMode GetCurrentRespawnMode() { return respawnMode; }
    /// The mode's own end of a round; the base has none.
    virtual bool CheckEndRound() { return false; }
    virtual Team CheckLeadingTeam();
    virtual void EndTheRound();
    /// On the master: gives the other clients the sides' kills as it counted them, at a round's end.
    void SyncKillCounts();
    virtual void DoRequestRespawn(Ref<AvatarBase> player);
    virtual void RequestRespawnAfterDelay(Ref<AvatarBase> player);
    virtual bool AllowRespawn(bool isBot);
    virtual HandModelChange GetDefaultHandModel();
    virtual bool OnEnableShooting(bool enable, Ref<AvatarBase> shooter);
    /// True when the code was handled.
    virtual bool OnGameModeMessage(int msg, int parm0, int parm1, int parm2);
    virtual bool IsValidKill(Ref<AvatarBase> /*killer*/, Ref<AvatarBase> /*deadguy*/) { return true; }
    virtual void OnRequestRespawn(int viewID, int teamIdx, int currentSpawnIdx);
    virtual void OnRequestRespawnAfterDelay(int viewID);
    virtual void OnRequestAdvance(int viewID, int direction, int currentSpawnIdx);
    virtual void ValidateTeams();
    /// The bot once created, or null.
    virtual Ref<AvatarBase> SpawnBot(Ref<Object> botPrefab, Team team);
    virtual void DespawnBot(Ref<AvatarBase> bot);
    virtual void CheckTeamBalance();
    virtual bool CheckIfBotsRequired() { return false; }
    virtual void OnWaitingForPlayers();
    virtual void OnRoundStart();
    virtual void OnRoundOver();
    virtual void ApplyMatchXP();
    virtual std::string GetOutcome() { return "Finished"; }
    virtual bool CheckTimeOut();
    virtual void OnSyncKillCounts(int red, int blue);
    virtual void OnReturnToLobby();
    virtual void OnStartLocalAvatarRespawn(int viewID);
    virtual void OnStartLocalAvatarAdvance(int viewID, SpawnDirection direction, float delaySecs);
    virtual bool CheckTeamFull(Team team);
    virtual bool IsAvatarReady(Ref<AvatarBase> avatar) const;
    /// Ready avatars of the team in list order; Undefined gives all.
    virtual FastList<Ref<AvatarBase>> GetPlayers(Team team);
    /// On the master: sends its record to the player who has just arrived.
    virtual void RequestingModeData(int requestingPlayerActorID);
    virtual void OnGameModeData(std::shared_ptr<GameModeData> serverData);
    virtual void SetPlayerReady(Ref<AvatarBase> avatar, Team team, bool ready);
    virtual void TogglePlayerReady(Ref<AvatarBase> avatar, Team team);
    virtual void AddAvatarToGame(Ref<AvatarBase> avatar, bool validate);
    virtual void AddReadyPlayer(Ref<AvatarBase> avatar);
    virtual void RemoveReadyPlayer(Ref<AvatarBase> avatar, bool disconnecting);
    virtual void OnAllPlayersReady();
    /// A player leaves the match but stays in the room.
    virtual void LeaveGameMode(Ref<AvatarBase> avatar);
    virtual bool BotsRespawnCrouched() { return false; }
    virtual void RegisterKill(Ref<Damageable> killer, Ref<Damageable> target, WeaponType killWeapon,
                              float scoreMultiplier);
    virtual void OnRegisterKill(Ref<Damageable> killer, Ref<Damageable> target, WeaponType killWeapon,
                                float scoreMultiplier);
    virtual bool AreValidAvatarsAlive() { return AreAnyPlayersAlive(); }

    // Remote calls on the mode's view.

    void SendGameModeMessage(int msg);
    void SendGameModeMessage(int msg, int parm0);
    void SendGameModeMessage(int msg, int parm0, int parm1);
    void SendGameModeMessage(int msg, int parm0, int parm1, int parm2);
    void SetAvatarReady(int playerViewID, bool ready, Team team, bool skipRoundStarted);
    void OnLeaveGameMode(int playerViewID);

    // Events of the active mode, raised with it first.

    static inline Event<Ref<GameMode>> OnRoundStarted;
    static inline Event<Ref<GameMode>> OnRoundFinished;
    static inline Event<Ref<GameMode>, bool> OnShowWaitingForPlayersUI;
    static inline Event<Ref<GameMode>, ScoreboardType, bool> OnShowScoreboardUI;
    static inline Event<Ref<GameMode>, bool> OnShowStartRoundUI;
    static inline Event<Ref<GameMode>> OnHideClientUI;
    static inline Event<Ref<GameMode>> OnReadyPlayersChanged;
    /// The avatar, and whether it is now ready.
    static inline Event<Ref<GameMode>, Ref<AvatarBase>, bool> OnAvatarAddedOrRemoved;
    /// The mode is waiting for players again.
    static inline Event<Ref<GameMode>> OnGameModeRestarted;

    // Settings.

    GameModeType currentType = GameModeType::Undefined;
    bool autoDisableOnStart = false;  ///< the object deactivates itself 0.1 s after it starts
    bool shouldPauseOnReorient = false;
    bool shouldPauseOnMenu = false;  ///< the menu pauses the round clock
    bool enableGodMode = false;
    bool enableGhosts = false;  ///< teammates show as ghosts
    bool enableGameTimeout = true;
    float defaultRoundTimeoutSecs = 300.0f;
    bool enableMonsterIndicator = false;
    bool enableLaserPointers = true;
    float damageMultiplier = 1.0f;
    bool checkNearMisses = false;
    float invulnerabilitySecs = 4.0f;  ///< at the round's start and after a respawn
    bool dryfireWhenInvulnerable = true;
    Vec2 nearMissTolerance{0.75f, 1.0f};  ///< the window of dot products between shot and direction to a teammate
    Vec3 bulletCasingLifetime{2.0f, 3.5f, 0.0f};  ///< the first two are a range of seconds
    std::vector<ProjectileOverride> projectileOverrides;
    bool autoStartRound = false;
    bool autoRestartRound = false;
    bool autoRespawnPlayers = true;      ///< at the round's start and end
    float delayBeforeStartSecs = 10.0f;  ///< the setting round_start_delay replaces it when above 0
    float delayToShowScoresSecs = 20.0f;
    SpawnGroup roundStartSpawnGroup = SpawnGroup::Team;
    SpawnGroup roundOverSpawnGroup = SpawnGroup::EndRound;
    Ref<ActionFlow> initializeActions;
    Ref<ActionFlow> waitingForPlayersActions;
    Ref<ActionFlow> allPlayersReadyActions;
    Ref<ActionFlow> roundStartedActions;
    Ref<ActionFlow> startRespawnActions;
    Ref<ActionFlow> roundOverActions;
    Ref<ActionFlow> returnToLobbyActions;
    Ref<Object> redTeamSpawnFxPrefab;
    Ref<Object> blueTeamSpawnFxPrefab;
    Color redTeamDissolveColor{1.0f, 0.2078f, 0.0f, 1.0f};
    Color blueTeamDissolveColor{0.0f, 0.38f, 1.0f, 1.0f};
    bool useLevelGlobalsNumPlayers = false;  ///< the cap comes from the level's "numPlayers"
    Clamped<int, 0, kMostPlayers> numPlayersAndBots = 1;
    bool allowBots = false;
    BotFillMode botFillMode = BotFillMode::BalanceTeams;
    std::vector<Ref<Object>> botPrefabs;
    SoundRef respawnSound;
    std::vector<SoundGroupRef> preloadSoundGroups;
    bool allowFriendlyFire = true;
    Ref<Object> globalSoundLocation;

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override;
    void OnFrame() override;

    void OnPlayerLeftRoom(NetPlayer& otherPlayer) override;
    void OnMasterClientSwitched(NetPlayer& newMasterClient) override;

    /// What a round earns the local player: `xp` onto the round's statistics; their experience and kills of the round
    /// onto the profile's experience board and `killsBoard`; then the game is saved.
    static void KeepMatchXP(const std::shared_ptr<GameModeStats>& stats, int xp, Leaderboard killsBoard);

    /// The message channel's four integers.
    void SendMessage(To target, int msg, int parm0 = 0, int parm1 = 0, int parm2 = 0);
    void SendMessage(Ref<NetPlayer> player, int msg, int parm0 = 0, int parm1 = 0, int parm2 = 0);
    /// Whether the remote call that is running came from the master, as the server saw it; logs when not.
    bool SentByMaster(std::string_view what) const;
    /// Removes entries whose avatars have gone.
    void RemoveGoneReadyPlayers();
    /// What every mode does first when the room's master changes. A master who goes takes our unanswered request for
    /// the match with it, so it is made again of the next. A new master carries the match on: it may have no match to
    /// ask anyone for, and the flow of the lobby or of the round's end, which moves the match on from the master
    /// alone, may have run out on it while it was not master.
    void FollowTheNewMaster(NetPlayer& newMasterClient);

    int maxTotalAvatars = 1;  ///< humans and bots together
    std::shared_ptr<GameModeData> data;
    RespawnMode respawnMode = RespawnMode::Normal;
    ClientUIState clientUIState = ClientUIState::Undefined;
    bool timerPaused = false;
    int waitTimeRemainingSecs = 0;
    float roundTimer = 0.0f;           ///< seconds since the round started
    float roundTimerRemaining = 0.0f;  ///< seconds
    bool readyUpActionsCalled = false;
    bool preloadedSounds = false;
    int lastUsedBotIdx = -1;
    FastList<Ref<AvatarBase>> botsToRemove;

    /// Bots spawned here that have not readied yet, of the team or of any for Undefined. A look at the teams in
    /// between counts them as there, lest it fill their places a second time.
    int PendingBots(Team team = Team::Undefined);
    /// Those bots, the oldest first.
    const FastList<Ref<AvatarBase>>& BotsOnTheirWay() const { return pendingBots; }

private:
    /// Counts the ready avatars by team, the bots too unless only humans count.
    void CountTeams(bool humansOnly, int& missingTeam, int& redTeam, int& blueTeam, bool logging);
    bool RoundStartedHere() const;
    void DeactivateObject();
    void OfflineWaitingForPlayers();
    void ShowScoreboardAfterRound();
    void RebalanceAfterLeaver();
    Routine ReadyBotAfterDelay(Ref<AvatarBase> bot, Team team);
    FastList<Ref<AvatarBase>> pendingBots;
    void RunFlow(Ref<ActionFlow> flow, bool restart);

    /// A change of who is ready, heard while the master's answer to our request for the match is on its way.
    struct ReadyChange {
        int playerViewID = -1;
        bool ready = false;
        Team team = Team::Undefined;
        bool leaving = false;  ///< out of the match, as the avatar's owner leaves it
        CallInfo from;         ///< who sent it: an avatar that had not arrived could not be checked then
    };
    /// The answer may have been written before these reached the master, so they are applied again over it. The
    /// server keeps one order for all, so the last heard of each avatar is never older than the answer.
    std::optional<std::vector<ReadyChange>> readyChangesSinceRequest;
    void NoteReadyChange(const ReadyChange& change);
    /// Applies the changes heard since the request over the master's answer, each only from one who may make it.
    void ApplyReadyChangesSinceRequest();

    static inline Ref<GameMode> theGameMode;
};

}  // namespace qh
