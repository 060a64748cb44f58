/*
 * Sets up the player profile, repairs its values, counts play time and handles the language. The
 * constructor fills in defaults and asks the platform for a language; the reply counts only if no
 * saved profile has been read by then. Update also drives the queue of leaderboard requests, so it
 * must keep being called even when play time is not counted.
 */
#include "game/app/profile/player_profile.h"

#include "engine/base/text/log.h"

#include <cmath>
#include "engine/online/online.h"
#include "engine/terms/terms.h"
#include "game/app/profile/crypto.h"

namespace qh {

PlayerProfile::PlayerProfile()
    : SerializationBase(MakeFourCC('P', 'L', 'Y', 'R'), VERSION),
      coins(Crypto::GetBase64StringFromInteger(DEFAULT_STARTING_COINS)) {
    // Added in enum order from 0, so a character's value is its index; Undefined, at -1, has no
    // entry.
    for (int i = 0; i < static_cast<int>(Character::Max); ++i) characters.emplace_back(static_cast<Character>(i));

    Log::Info("[PlayerProfile] Retrieving platform language pack...");
    const auto onReply = [this](const Online::Message<std::string>& reply) {
        OnLanguageRequestComplete(reply.payload);
    };
    if (!Online::GetLanguagePack({this, onReply}))
        Log::Warning("[PlayerProfile] Unable to find platform language pack.");
}

bool PlayerProfile::IsValid() {
    const std::pair<const char*, float> numbers[] = {
        {"totalTimeInGameSecs", totalTimeInGameSecs},   {"smoothTurnRate", smoothTurnRate},
        {"snapTurnIncrement", snapTurnIncrement},       {"moveSpeedScalar", moveSpeedScalar},
        {"comfortVignetteLevel", comfortVignetteLevel},
    };
    // Runs before any repair, because clamping cannot be relied on to remove a NaN. One bad number
    // gives false and leaves the profile unchanged.
    for (const auto& [name, number] : numbers) {
        if (!std::isfinite(number)) {
            Log::Error("[PlayerProfile] {} is {}, which is no number of seconds, degrees or shares", name, number);
            return false;
        }
    }
    // Out of range values are pulled to the nearest limit: a level of 130 becomes 100.
    for (int& level : soundLevels) level = Clamp(level, 0, 100);
    totalMatchesPlayed = std::max(totalMatchesPlayed, 0);
    totalTimeInGameSecs = std::max(totalTimeInGameSecs, 0.0f);
    moveSpeedScalar = Clamp(moveSpeedScalar, 0.1f, 1.0f);
    comfortVignetteLevel = Clamp(comfortVignetteLevel, 0.0f, 1.0f);
    return true;
}

void PlayerProfile::Update(float deltaTime, bool updateTotalTime) {
    if (updateTotalTime) totalTimeInGameSecs += deltaTime;
    SendOldestRequest();
}

int PlayerProfile::GetSoundLevel(SoundLevel level) const {
    return IsEnumMember(level) ? At(soundLevels, level) : 0;
}

void PlayerProfile::SetSoundLevel(SoundLevel level, int value) {
    if (IsEnumMember(level)) At(soundLevels, level) = Clamp(value, 0, 100);
}

Routine PlayerProfile::PostAchievementProgress(Callback<bool> onCompleted) {
    co_await NextFrame();
    onCompleted(true);
}

void PlayerProfile::ApplyLanguage() const {
    Terms::SetLanguageByCode(languageCode);
}

void PlayerProfile::OnLanguageRequestComplete(const std::string& tag) {
    if (bHasDeserialized) {
        return Log::Info("[PlayerProfile] Ignoring platform language in favor of player profile settings.");
    }
    // A tag the game has no language for, such as the empty one of a failed request, keeps the
    // current language.
    if (std::ranges::count(Terms::Languages(), tag, &Terms::Language::code) == 0) return;
    Log::Info(
        "[PlayerProfile] Platform language pack '{}' retrieved and has been set as the default on the player "
        "settings.",
        tag);
    languageCode = tag;
    ApplyLanguage();
}

void PlayerProfile::StepLanguage(int step) {
    const std::vector<Terms::Language>& languages = Terms::Languages();
    const auto count = std::ssize(languages);
    auto index = std::ranges::find(languages, languageCode, &Terms::Language::code) - languages.begin();
    // An unknown code steps to an end of the list: forward gives the first language, backward the
    // last.
    if (index == count) index = step > 0 ? -1 : 0;
    // Adding count keeps the sum from going negative: with 4 languages, a step of -1 from 0 gives
    // 3. The list must not be empty, as count is the divisor.
    languageCode = languages[(index + step + count) % count].code;
    ApplyLanguage();
}

}  // namespace qh
