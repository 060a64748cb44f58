/*
 * Gives the game static hooks to call at matches, connections, deaths and purchases, with bodies
 * that do nothing. What does work is a session clock that Update feeds, three conversions of
 * seconds, and Init, which records the object as the current one. The hooks touch no state, so
 * they can be called before Init or with no object at all. Their arguments are still evaluated at
 * the call.
 */
#pragma once

#include <cstdint>
#include <string_view>

#include "game/app/profile/player_profile.h"
#include "game/core/types/game_types.h"

namespace qh {

// A forward declaration is enough, as the header names the class only as the argument of Ref.
class SpawnPoint;

// The numbers are written out, so adding an event does not shift the others. 28 is not used: the
// values step from 27 to 29.
enum class AEv {
    DeviceInfo = 0,
    SessionStarted = 1,
    SessionEnded = 2,
    QuickMatchStarted = 3,
    QuickMatchJoined = 4,
    QuickMatchExpanded = 5,
    QuickMatchCancelled = 6,
    MatchCreated = 7,
    MatchJoined = 8,
    InviteJoined = 9,
    MatchStarted = 10,
    MatchFinished = 11,
    MatchContinued = 12,
    MatchLeft = 13,
    InviteSent = 14,
    InviteReceived = 15,
    TargetMatchStarted = 16,
    QuickdrawMatchStarted = 17,
    ShootoutMatchStarted = 18,
    RobberyMatchStarted = 19,
    HordeMatchStarted = 20,
    DeathmatchMatchStarted = 21,
    SurvivalMatchStarted = 22,
    FailedToConnectToServer = 23,
    FailedToJoinRoom = 24,
    PlayerDisconnected = 25,
    MasterClientDisconnected = 26,
    MasterClientReconnect = 27,
    RestoreFromCloud = 29,
    CreateGameTimeout = 30,
    QuickMatchWaitTime = 31,
    FindPlayersWaitTime = 32,
    ProfileSettings = 33,
    ProfileSettings2 = 34,
    PlayerDied = 35,
    PlayerKilled = 36,
    PlayerLeveledUp = 37,
    AchievementEarned = 38,
    Headshot = 39,
    NewHighScore = 40,
    ShootoutOutcome = 41,
    RobberyOutcome = 42,
    HordeOutcome = 43,
    DeathmatchOutcome = 44,
    SurvivalOutcome = 45,
    SpendCoins = 46,
    FailedToCreateRoom = 47,
    LaunchedAsGroup = 48,
};

/// The one place that hears of events worth counting. The game has no analytics service, so every hook is empty
/// and nothing leaves the device.
class GameMetrics : public Tracked {
public:
    /// The parameters that an event may carry.
    enum class Flags {
        None = 0,
        // From here each value is a bit of its own, so a set of parameters fits in one number:
        // GameLevel and Avatar together are 4 + 8 = 12.
        GameVersion = 1,
        GameMode = 2,
        GameLevel = 4,
        Avatar = 8,
        PlayerPosition = 16,
        NumPlayers = 32,
        WeaponUsed = 64,
        WeaponKilledBy = 128,
        MatchOutcome = 256,
        // The bits 512, 1024 and 2048 are free, as the values jump from 256 to 4096.
        TotalMatchesPlayed = 4096,
        TotalTimeInGame = 8192,
        MatchesPlayed = 16384,
        SessionTime = 32768,
    };

    void Init();
    // Expects seconds, once for each stretch of time: two calls with 0.5 add one second, and a
    // skipped call is time lost from the total.
    void Update(float deltaTime) { sessionTimeSecs += deltaTime; }

    // Rounds up, so a started minute counts whole: 61 seconds give 2, and 0 gives 0.
    static int SecondsToMinutes(float seconds) { return CeilToInt(seconds / 60.0f); }
    // Rounds to the nearest minute and stays a float: 80 seconds give 1, where SecondsToMinutes
    // gives 2.
    static float SecondsToRoundedMinutes(float seconds) { return Round(seconds / 60.0f); }
    // Keeps one decimal by counting tenths of an hour, which are 360 seconds each: 5000 / 360 is
    // about 13.9, rounds to 14 and gives 1.4 hours.
    static float SecondsToHours(float seconds) { return Round(seconds / 360.0f) * 0.1f; }

    // Without flags an event carries no parameters. The arguments have no names because the body
    // does not read them.
    static void LogEvent(AEv, Flags = Flags::None) {}

    static void StartSession() {}
    static void EndSession() {}
    static void ProfileSettings() {}
    static void ProfileSettings2() {}
    static void RestoreFromCloud(bool /*success*/, std::string_view /*message*/) {}
    static void LaunchedAsGroup(bool /*launched*/, int /*friends*/) {}

    static void QuickMatchStarted(GameModeType) {}
    static void QuickMatchJoined(GameModeType) {}
    static void QuickMatchExpanded(GameModeType) {}
    static void QuickMatchCancelled(GameModeType) {}
    static void QuickMatchWaitTime(GameModeType, int /*seconds*/) {}
    // Takes the mode as text, unlike QuickMatchWaitTime, which takes the enum.
    static void FindPlayersWaitTime(std::string_view /*gameMode*/, int /*seconds*/) {}
    static void MatchCreated(GameModeType, int /*privacy*/, int /*maxPlayers*/) {}
    static void MatchJoined(GameModeType, int /*privacy*/, int /*maxPlayers*/) {}
    static void CreateGameTimeout(GameModeType, bool /*connected*/, int /*clientState*/) {}
    static void InviteSent(GameModeType, int /*privacy*/, int /*maxPlayers*/) {}
    static void InviteReceived(GameModeType, int /*maxPlayers*/) {}
    static void InviteJoined(GameModeType) {}

    static void FailedToConnectToServer(std::string_view /*cause*/) {}
    static void FailedToJoinRoom(std::string_view /*roomId*/, int /*errorCode*/, std::string_view /*message*/) {}
    static void FailedToCreateRoom(std::string_view /*searchMode*/, std::string_view /*message*/) {}
    static void MasterClientDisconnected() {}
    static void MasterClientReconnect(int /*attempts*/, std::string_view /*cause*/) {}
    static void PlayerDisconnected() {}

    static void MatchStarted() {}
    static void MatchContinued(GameModeType /*next*/, std::string_view /*nextMap*/) {}
    static void MatchLeft() {}
    static void MatchFinished(float /*lengthSecs*/) {}
    static void HordeMatchStarted(bool /*casual*/) {}
    static void SurvivalMatchStarted(bool /*casual*/) {}
    static void QuickdrawMatchStarted() {}
    static void ShootoutOutcome(float /*lengthSecs*/, int /*kills*/, int /*deaths*/, Team) {}
    static void DeathmatchOutcome(float /*lengthSecs*/, int /*kills*/, int /*deaths*/) {}
    static void RobberyOutcome(float /*lengthSecs*/) {}
    static void HordeOutcome(float /*lengthSecs*/) {}
    static void SurvivalOutcome(float /*lengthSecs*/) {}

    static void PlayerDied(Ref<SpawnPoint>) {}
    static void PlayerKilled(Ref<SpawnPoint>) {}
    static void PlayerLeveledUp(int /*level*/, PlayerProfile::Character) {}
    static void AchievementEarned(Achievement) {}
    static void Headshot() {}
    static void NewHighScore(int /*score*/) {}
    static void SpendCoins(int /*coins*/, std::string_view /*comment*/) {}

    // Neither Init nor StartSession sets this back, so it runs on from the object's creation.
    float sessionTimeSecs = 0.0f;

private:
    // Written by Init alone. Being inline, it is one variable for every source file that includes
    // the header.
    static inline Ref<GameMetrics> theGameMetrics;
};

}  // namespace qh
