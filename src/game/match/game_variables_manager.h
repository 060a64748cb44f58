#pragma once

#include "engine/graph/blackboard.h"
#include "engine/net/net_listener.h"
#include "game/core/types/game_types.h"

namespace qh {

class AvatarBase;

/// The global blackboard of the match that level scripts and code share by name. It mirrors facts of the room into
/// its variables each frame, and the master can copy chosen variables to the other clients as event 20.
class GameVariablesManager : public Component, public NetListener {
public:
    static void Describe(Type<GameVariablesManager>& type);

    /// The event code of a copy of variables.
    static constexpr uint8_t kEventCode = 20;

    static bool IsValid() { return variablesManager != nullptr; }
    /// Null without a manager or such a variable.
    static Ref<Variable> GetVariable(std::string_view name);

    /// The kill counters and the end of the match, at each round's start.
    static void ResetMatch();
    /// Sends the variables, in their order, to the other clients. Only the master's are taken.
    static void SyncGameVariables(const std::vector<Ref<Variable>>& variables);

    // One pair for each variable; without a manager a read gives the type's default and a write does nothing.

    static int ScoreCounterScore() { return Read<int>("ScoreCounterScore"); }
    static void SetScoreCounterScore(int value) { Write("ScoreCounterScore", value); }
    static int PlayerScore() { return Read<int>("PlayerScore"); }
    static void SetPlayerScore(int value) { Write("PlayerScore", value); }
    static int Revives() { return Read<int>("Revives"); }
    static void SetRevives(int value) { Write("Revives", value); }
    static int HitStreak() { return Read<int>("HitStreak"); }
    static void SetHitStreak(int value) { Write("HitStreak", value); }
    static int PlayersInGame() { return Read<int>("PlayersInGame"); }
    static void SetPlayersInGame(int value);
    static int PlayersInRoom() { return Read<int>("PlayersInRoom"); }
    static void SetPlayersInRoom(int value);
    static int RedTeamKills() { return Read<int>("RedTeamKills"); }
    static void SetRedTeamKills(int value) { Write("RedTeamKills", value); }
    static int BlueTeamKills() { return Read<int>("BlueTeamKills"); }
    static void SetBlueTeamKills(int value) { Write("BlueTeamKills", value); }
    static int TotalKills() { return Read<int>("TotalKills"); }
    static void SetTotalKills(int value) { Write("TotalKills", value); }
    static int MonstersKilled() { return Read<int>("MonstersKilled"); }
    static void SetMonstersKilled(int value) { Write("MonstersKilled", value); }
    /// The kills that end a round of the modes that count them.
    static int KillCount() { return Read<int>("KillCount"); }
    static void SetKillCount(int value) { Write("KillCount", value); }
    static int KillsPerArea() { return Read<int>("KillsPerArea"); }
    static void SetKillsPerArea(int value) { Write("KillsPerArea", value); }
    static int LocalPlayerKills() { return Read<int>("LocalPlayerKills"); }
    static void SetLocalPlayerKills(int value) { Write("LocalPlayerKills", value); }

    static bool IsMasterClient() { return Read<bool>("IsMasterClient"); }
    static void SetIsMasterClient(bool value);
    static bool IsRoomOwner() { return Read<bool>("IsRoomOwner"); }
    static void SetIsRoomOwner(bool value);
    static bool FriendlyFire() { return Read<bool>("FriendlyFire"); }
    static void SetFriendlyFire(bool value) { Write("FriendlyFire", value); }
    static bool LocalPlayerWon() { return Read<bool>("LocalPlayerWon"); }
    static void SetLocalPlayerWon(bool value) { Write("LocalPlayerWon", value); }
    static bool GameOver() { return Read<bool>("GameOver"); }
    static void SetGameOver(bool value) { Write("GameOver", value); }
    static bool EnableFastPath() { return Read<bool>("EnableFastPath"); }
    static void SetEnableFastPath(bool value) { Write("EnableFastPath", value); }
    static bool EnableCheats() { return Read<bool>("EnableCheats"); }
    static void SetEnableCheats(bool value) { Write("EnableCheats", value); }
    static bool IsSpectatorMode() { return Read<bool>("IsSpectatorMode"); }
    static void SetIsSpectatorMode(bool value) { Write("IsSpectatorMode", value); }
    static bool EnableRematch() { return Read<bool>("EnableRematch"); }
    static void SetEnableRematch(bool value) { Write("EnableRematch", value); }
    static bool ReturningFromIntro() { return Read<bool>("ReturningFromIntro"); }
    static void SetReturningFromIntro(bool value) { Write("ReturningFromIntro", value); }
    static bool IsRedTeam() { return Read<bool>("IsRedTeam"); }
    static void SetIsRedTeam(bool value) { Write("IsRedTeam", value); }
    static bool IsBlueTeam() { return Read<bool>("IsBlueTeam"); }
    static void SetIsBlueTeam(bool value) { Write("IsBlueTeam", value); }
    static bool LocalPlayerWonDuel() { return Read<bool>("LocalPlayerWonDuel"); }
    static void SetLocalPlayerWonDuel(bool value) { Write("LocalPlayerWonDuel", value); }
    static bool EnableNextMap() { return Read<bool>("EnableNextMap"); }
    static void SetEnableNextMap(bool value) { Write("EnableNextMap", value); }
    static bool MainMenuReloaded() { return Read<bool>("MainMenuReloaded"); }
    static void SetMainMenuReloaded(bool value) { Write("MainMenuReloaded", value); }

    /// Whole seconds, rounded up; the same whole second twice is stored once.
    static float RoundTimer() { return Read<float>("RoundTimer"); }
    static void SetRoundTimer(float value);
    static float RoundTimerRemaining() { return Read<float>("RoundTimerRemaining"); }
    static void SetRoundTimerRemaining(float value);
    /// Seconds.
    static float DefaultRoundTimeOut() { return Read<float>("DefaultRoundTimeOut"); }
    static void SetDefaultRoundTimeOut(float value) { Write("DefaultRoundTimeOut", value); }
    /// Metres, kept from 1.78 to 2.
    static float DefaultPlayerHeight() { return Read<float>("DefaultPlayerHeight"); }
    static void SetDefaultPlayerHeight(float value);

    /// Empty outside a room.
    static std::string CurrentRoom() { return Read<std::string>("CurrentRoom"); }
    static void SetCurrentRoom(const std::string& value);
    static std::string LevelName() { return Read<std::string>("LevelName"); }
    static void SetLevelName(const std::string& value) { Write("LevelName", value); }
    static std::string LevelNameShort() { return Read<std::string>("LevelNameShort"); }
    static void SetLevelNameShort(const std::string& value) { Write("LevelNameShort", value); }
    static std::string NextMapName() { return Read<std::string>("NextMapName"); }
    static void SetNextMapName(const std::string& value) { Write("NextMapName", value); }
    static std::string NextLevelName() { return Read<std::string>("NextLevelName"); }
    static void SetNextLevelName(const std::string& value) { Write("NextLevelName", value); }
    static std::string DuelWinnerName() { return Read<std::string>("DuelWinnerName"); }
    static void SetDuelWinnerName(const std::string& value) { Write("DuelWinnerName", value); }
    static std::string DisconnectedPlayer() { return Read<std::string>("DisconnectedPlayer"); }
    static void SetDisconnectedPlayer(const std::string& value) { Write("DisconnectedPlayer", value); }
    static std::string RoomJoinError() { return Read<std::string>("RoomJoinError"); }
    static void SetRoomJoinError(const std::string& value) { Write("RoomJoinError", value); }

    static GameModeType NextGameMode() { return Read<GameModeType>("NextGameMode"); }
    static void SetNextGameMode(GameModeType value) { Write("NextGameMode", value); }

    bool dontDestroyOnLoad = false;  ///< the first such manager lives as long as the process

private:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnFrame() override;
    void OnEvent(uint8_t code, const Value& content, const CallInfo& info) override;

    void OnHitStreak(int streak);
    void OnScoreCounterScore(int score);
    void OnLocalPlayerScore(Ref<AvatarBase> player, int score);

    template <class T>
    static T Read(std::string_view name) {
        return bb ? bb->GetValue<T>(name) : T{};
    }
    /// Stores under the name; a variable of that name and another type is left as it is.
    template <class T>
    static void Write(std::string_view name, T value) {
        if (!bb) return;
        const Ref<Variable> variable = bb->GetVariable(name);
        if (variable && !variable.As<VariableOf<T>>()) return;
        bb->SetValue<T>(name, std::move(value));
    }
    static void WriteWholeSeconds(std::string_view name, float value, int& lastWritten);

    bool isMasterClient = false;
    int playersInGame = -1;
    int playersInRoom = -1;
    std::string currentRoom;
    bool isRoomOwner = false;

    static inline Ref<GameVariablesManager> variablesManager;
    static inline Ref<Blackboard> bb;
    static inline int lastRoundTimer = -1;
    static inline int lastRoundTimerRemaining = -1;
};

}  // namespace qh
