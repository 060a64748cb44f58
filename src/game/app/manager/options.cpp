/*
 * Carries the player's options between the saved profile and the systems that use them.
 * LoadGameState pushes them out to the mixer, the voice chat and the screen effects, and
 * SaveGameState collects them again before writing. For push to talk, party voice and the comfort
 * vignette, the running systems hold the current value, so a change made only in the profile is
 * overwritten on the next save. The getters at the end read the profile directly.
 */
#include "game/app/game_manager.h"
#include "game/app/profile/save_game.h"
#include "game/net/voice/voip_manager.h"
#include "game/presentation/screen/screen_flash.h"

namespace qh {
namespace {

using SoundLevel = PlayerProfile::SoundLevel;

// Takes a pointer to a profile member, so each getter needs only to name its option and the value
// to use while there is no profile.
template <class T>
T Option(T PlayerProfile::* option, T withoutProfile) {
    const Ref<PlayerProfile> profile = GameManager::UserProfile();
    return profile ? *profile.*option : withoutProfile;
}

void NormalizeMovement(PlayerProfile& profile) {
    const auto isChosen = [&](float step) { return Approximately(profile.snapTurnIncrement, step); };
    // Only the listed steps are allowed: a saved 25 becomes 30, while 0 stays.
    if (std::ranges::none_of(std::array{0.0f, 15.0f, 20.0f, 30.0f, 45.0f, 60.0f}, isChosen))
        profile.snapTurnIncrement = 30.0f;
    profile.moveSpeedScalar = Clamp(profile.moveSpeedScalar, 0.1f, 1.0f);
    // Written as a negated range, so a rate that is not a number fails as well and becomes 90,
    // just as a rate of 5 does.
    if (profile.enableSmoothTurning && !(profile.smoothTurnRate >= 10.0f && profile.smoothTurnRate <= 360.0f)) {
        profile.smoothTurnRate = 90.0f;
    }
}

}  // namespace

void GameManager::LoadGameState() {
    const std::shared_ptr<PlayerProfile> loaded = SaveGame::Load(true);
    profileWasLoaded = loaded != nullptr;
    // Profile keeps the object it already has, so it is never null after a failed load.
    if (!loaded) return;
    Profile = loaded;
    Profile->SyncWithLeaderboards();
    for (const SoundLevel level : {SoundLevel::Music, SoundLevel::Sounds, SoundLevel::Voip}) {
        // Not saved back, since the value has just come from the profile.
        SetSoundLevel(level, Profile->GetSoundLevel(level), false);
    }
    NormalizeMovement(*Profile);
    VoipManager::PushToTalkEnabled = Profile->enablePushToTalk;
    VoipManager::SetSuppressActiveSystemVoip(!Profile->enablePartyVOIP);
    ScreenFlash::vignetteEnabled = Profile->enableComfortMode;
    ScreenFlash::vignetteStrengthScale = Profile->comfortVignetteLevel;
}

void GameManager::SaveGameState() {
    // Without this, a failed load would be followed by default options written over the player's
    // save.
    if (!profileWasLoaded) return;
    Profile->enablePushToTalk = VoipManager::PushToTalkEnabled;
    Profile->enablePartyVOIP = !VoipManager::SuppressActiveSystemVoip();
    Profile->enableComfortMode = ScreenFlash::vignetteEnabled;
    Profile->comfortVignetteLevel = ScreenFlash::vignetteStrengthScale;
    SaveGame::Save(*Profile, true);
}

// Takes a percentage: 50 becomes 0.5, the curve bends it, and the result picks a level between
// silence and 0 dB. The profile stores the value as given, before clamping and curve.
void GameManager::SetSoundLevel(SoundLevel level, int val, bool saveToProfile) {
    constexpr std::string_view kParameters[] = {"soundFxVolume", "musicVolume", "voipVolume"};  // by SoundLevel
    if (!gameManager) return;
    const float share = gameManager->volumeAdjustCuve.Evaluate(Clamp01(static_cast<float>(val) / 100.0f));
    Mixer::SetParameter(At(kParameters, level), LerpUnclamped(Mixer::kSilenceDb, 0.0f, share));
    if (saveToProfile) gameManager->Profile->SetSoundLevel(level, val);
}

void GameManager::ActivateAudioSnapShot(MixerSnapshotType snapshotType) {
    Mixer::SetSnapshot(snapshotType == MixerSnapshotType::Death ? deathModeSnapshot : defaultSnapshot);
}

void GameManager::IncrementMatchesPlayed() {
    if (UserProfile()) ++UserProfile()->totalMatchesPlayed;
}

void GameManager::PostAchievementProgress(Callback<bool> onCompleted) {
    if (gameManager) gameManager->StartRoutine(PlayerProfile::PostAchievementProgress(std::move(onCompleted)));
}

HandID GameManager::DominantHand() {
    return Option(&PlayerProfile::rightHandDominant, true) ? HandID::Right : HandID::Left;
}

bool GameManager::SwapMovementControllers() {
    return Option(&PlayerProfile::swapMovementControllers, false);
}

// The comparison works as an exclusive or: a right-handed player moves with the left hand, a
// left-handed one with the right, and the swap option reverses either.
bool GameManager::IsLocomotionOnLeftHand() {
    return (DominantHand() == HandID::Right) != SwapMovementControllers();
}

bool GameManager::HeadSteering() {
    return Option(&PlayerProfile::headSteering, true);
}

bool GameManager::EnableSmoothTurning() {
    return Option(&PlayerProfile::enableSmoothTurning, true);
}

float GameManager::SmoothTurnRate() {
    // The same 90 that NormalizeMovement falls back to; the snap turn's 30 matches in the same
    // way.
    return Option(&PlayerProfile::smoothTurnRate, 90.0f);
}

float GameManager::SnapTurnIncrement() {
    return Option(&PlayerProfile::snapTurnIncrement, 30.0f);
}

float GameManager::MoveSpeedScalar() {
    return Option(&PlayerProfile::moveSpeedScalar, 1.0f);
}

bool GameManager::EnableTeleport() {
    return Option(&PlayerProfile::enableTeleport, false);
}

}  // namespace qh
