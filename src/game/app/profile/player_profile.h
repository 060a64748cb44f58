#pragma once

#include <array>
#include <deque>
#include <span>

#include "engine/base/event.h"
#include "engine/base/math/math.h"
#include "engine/scene/routine.h"
#include "game/app/profile/serialization_base.h"
#include "game/core/types/characters.h"
#include "game/core/types/online_types.h"

namespace qh {

/// All that the game keeps about the local player between runs.
class PlayerProfile : public SerializationBase, public Tracked {
public:
    static constexpr uint16_t VERSION = 5;
    static constexpr int DEFAULT_STARTING_COINS = 250;

    enum class Character {
        Undefined = -1,
        Outlaw,
        Sheriff,
        Gunsmith,
        Spirit,
        Widow,
        Spirit_Male,
        Kestrune_Male,
        Kestrune_Female,
        Max,
    };
    enum class CharacterSkin {
        Skin_00,
        Skin_01,
        Skin_02,
        Skin_03,
        Skin_04,
        Skin_05,
        Skin_06,
        Skin_07,
        Skin_08,
        Skin_09
    };
    enum class SoundLevel { Sounds, Music, Voip };

    /// The look chosen for one character.
    class CharacterType : public SerializationBase {
    public:
        static constexpr uint16_t VERSION = 1;

        explicit CharacterType(Character character);

        Character character;
        CharacterVariation characterVariation;
        CharacterSkin skin = CharacterSkin::Skin_00;

    private:
        void InternalSerialize(ChunkWriter& writer) override;
        bool InternalDeserialize(ChunkReader& body, uint16_t storedVersion) override;
    };

    static inline Event<Character, CharacterVariation> OnAvatarSelectionUpdated;

    /// Also asks the online service for the player's language.
    PlayerProfile();

    /// Repairs what is out of range, and so always holds.
    bool IsValid();
    /// The file was written by a later build, and these are the defaults.
    bool IsFromNewerVersion() const { return fromNewerVersion; }
    /// Counts play time, and sends at most one waiting leaderboard request.
    void Update(float deltaTime, bool updateTotalTime);

    bool SetSelectedCharacter(Character character);
    Character GetSelectedCharacter() const;
    bool SetCharacterVariation(Character character, CharacterVariation variation);
    CharacterVariation GetCharacterVariation(Character character) const;
    CharacterVariation GetAvatarVariation() const { return GetCharacterVariation(GetSelectedCharacter()); }
    std::string GetAvatarPrefabName() const { return GetBaseCharacterPrefab(GetAvatarVariation()); }

    /// Takes the character's whole range, not only the variations that exist.
    static bool ValidateVariation(Character character, CharacterVariation variation);
    static Character GetCharacterFromVariation(CharacterVariation variation);
    static CharacterBase GetBaseCharacter(CharacterVariation variation);
    static std::string GetBaseCharacterPrefab(CharacterVariation variation);
    static int GetSkinForCharacterVariation(CharacterVariation variation);

    int GetSoundLevel(SoundLevel level) const;
    void SetSoundLevel(SoundLevel level, int value);

    /// Coins and the profile's own achievements are switched off.
    int GetCoins() const { return 0; }
    void AddCoins(int /*count*/) {}
    void SetCoins(int /*count*/) {}
    bool SpendCoins(int cost) { return cost <= 0; }
    void AddAchievementCount(Achievement, int /*count*/) {}
    void UnlockAchievement(Achievement) {}
    static Routine PostAchievementProgress(Callback<bool> onCompleted);

    /// Makes `languageCode` the current language.
    void ApplyLanguage() const;
    void SetNextLanguage() { StepLanguage(1); }
    void SetPrevLanguage() { StepLanguage(-1); }
    /// `tag` is empty when the request failed. A saved choice wins over it.
    void OnLanguageRequestComplete(const std::string& tag);

    std::string GetObfuscatedHighscoreForLeaderboard(Leaderboard leaderboard) const;
    bool SetObfuscatedHighscoreForLeaderboard(Leaderboard leaderboard, int score);
    int GetHighscoreForLeaderboard(Leaderboard leaderboard) const;
    /// The cached score plus `increment`; stores nothing.
    int IncrementLeaderboardScore(Leaderboard leaderboard, int increment) const;
    /// Keeps the better of the cached score and this one, has it sent, and gives it.
    int SaveLeaderboardScore(Leaderboard leaderboard, int currentScore);
    void SyncWithLeaderboards();

    int totalMatchesPlayed = 0;
    float totalTimeInGameSecs = 0.0f;  ///< outside the hub
    bool enablePushToTalk = false;
    bool enableLaserSights = true;
    bool enableTeleport = false;
    bool enableCasualMode = false;
    bool enableComfortMode = false;
    bool rightHandDominant = true;
    bool swapMovementControllers = false;
    bool headSteering = true;
    bool enableSmoothTurning = false;
    float smoothTurnRate = 90.0f;     ///< degrees a second
    float snapTurnIncrement = 30.0f;  ///< degrees
    float moveSpeedScalar = 1.0f;
    float comfortVignetteLevel = 0.0f;
    bool tutorialIsFinished = false;
    bool enablePartyVOIP = true;
    std::string languageCode = "en";
    bool enableSubtitles = false;

    bool newUser = false;  ///< not saved

private:
    struct LeaderboardRequest {
        enum class RequestType { GetRequest, SetRequest };

        RequestType requestType;
        Leaderboard leaderboard;
        int score = 0;
        Callback<bool> setCallback;
    };

    void InternalSerialize(ChunkWriter& writer) override;
    bool InternalDeserialize(ChunkReader& body, uint16_t storedVersion) override;
    bool ReadCharacters(ChunkReader& body, uint16_t storedVersion);
    template <class Stream>
    void TransferOptions(Stream& stream, uint16_t storedVersion);

    void StepLanguage(int step);

    void RequestGetLeaderboardScore(Leaderboard leaderboard);
    void RequestSetLeaderboardScore(Leaderboard leaderboard, int score, const Callback<bool>& callback);
    bool Enqueue(const LeaderboardRequest& request);
    void SendOldestRequest();
    void OnSaveLeaderboardScoreComplete(bool success);
    /// `score` is empty unless the read gave exactly one entry.
    void OnSyncWithLeaderboardsComplete(Leaderboard leaderboard, std::optional<int64_t> score);

    std::vector<CharacterType> characters;          ///< by Character
    std::array<int, 3> soundLevels{100, 100, 100};  ///< by SoundLevel, from 0 to 100
    std::string coins;
    std::array<std::string, 3> highscores;  ///< encoded, in the order of Leaderboard
    std::string selectedCharacterObfuscated;

    bool bHasDeserialized = false;
    bool fromNewerVersion = false;
    std::deque<LeaderboardRequest> pendingRequests;
};

}  // namespace qh
