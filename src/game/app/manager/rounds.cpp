/*
 * Runs the round, respawn and hit streak side of the game manager, and picks a player prefab. Hits
 * by the local avatar raise the bonus level, which the score multiplier and effect are read from;
 * a miss resets it. The level is an index into the bonus list, with -1 for no bonus.
 */
#include "game/app/game_manager.h"
#include "game/avatar/avatar_base.h"
#include "game/body/builders/avatar_builder.h"
#include "game/body/builders/character_builder.h"
#include "game/flow/optional_flow.h"

namespace qh {
namespace {

// A character builder with variations wins and gives a random one; an avatar builder gives its
// first. Empty means that neither had a variation to offer.
std::optional<CharacterVariation> ChooseVariation(const Object& prefab) {
    const Ref<CharacterBuilder> character = prefab.GetComponentInChildren<CharacterBuilder>();
    if (character && !character->variations.empty()) return character->GetRandomVariation();
    const Ref<AvatarBuilder> avatar = prefab.GetComponentInChildren<AvatarBuilder>();
    if (avatar && !avatar->variations.empty()) return avatar->variations.front().variation;
    return std::nullopt;
}

}  // namespace

void GameManager::OnStartRound() {
    ResetGame();
    IncrementMatchesPlayed();
    GameMetrics::MatchStarted();
}

void GameManager::StartRespawn(float respawnTime) {
    OptionalFlow::Start(respawnNowActions);
    OnRespawnNow.Raise(true, respawnTime);
}

void GameManager::EndRespawn() {
    OptionalFlow::Stop(respawnNowActions);
    OnRespawnNow.Raise(false, 0.0f);
    ResetPreviousUI();
}

// The cast drops the fraction, so a multiplier of 2.5 counts as 2.
int GameManager::GetBonusScoreMultiplier() {
    const ScoreBonus* bonus = gameManager ? gameManager->CurrentBonus() : nullptr;
    return bonus ? static_cast<int>(bonus->bonusMultiplier) : 1;
}

Ref<Object> GameManager::GetBonusScoreFxPrefab() {
    const ScoreBonus* bonus = gameManager ? gameManager->CurrentBonus() : nullptr;
    return bonus ? bonus->bonusScoreFxPrefab : nullptr;
}

void GameManager::AvatarBase_OnBulletsHit(Ref<AvatarBase> owner, int hitStreak) {
    if (!owner || !owner->IsLocal()) return;
    // Plays the sound that an earlier hit queued, and empties the slot so that it is heard once. A
    // bonus reached below is therefore heard on the next hit.
    std::exchange(queuedBonusActivatedSound, {}).Play({.delaySecs = 0.1f});
    // Climbs at most one level a hit. With streak counts 3, 5 and 10 and no bonus yet, a streak of
    // 5 gives level 0, and the next hit gives level 1.
    for (int level = currentBonusLevel + 1; level < std::ssize(bonuses); ++level) {
        if (bonuses[level].streakCount > hitStreak) continue;
        currentBonusLevel = level;
        queuedBonusActivatedSound = bonuses[level].bonusActivatedSound;
        OptionalFlow::Start(bonuses[level].bonusActivatedActions);
        break;
    }
    OnUpdateHitStreak.Raise(hitStreak);
}

void GameManager::AvatarBase_OnBulletsMissed(Ref<AvatarBase> owner, int hitStreak) {
    if (!owner || !owner->IsLocal()) return;
    // The bonus has to be read before ClearBonus, which forgets the level and also drops a sound
    // still waiting to play.
    if (const ScoreBonus* bonus = CurrentBonus()) OptionalFlow::Start(bonus->bonusDeactivatedActions);
    ClearBonus();
    OnUpdateHitStreak.Raise(hitStreak);
}

const ScoreBonus* GameManager::CurrentBonus() const {
    return currentBonusLevel >= 0 ? &At(bonuses, currentBonusLevel) : nullptr;
}

void GameManager::ClearBonus() {
    currentBonusLevel = -1;
    queuedBonusActivatedSound = {};
}

std::string GameManager::GetRandomPlayerPrefab(CharacterVariation& prefabVariation) const {
    const bool picks = randomizePrefabs && playerPrefabs.Length() > 0;
    const Ref<Object> prefab = picks ? playerPrefabs[Random::Index(playerPrefabs.list)] : nullptr;
    // Without a pick, or when the picked prefab offers no variation, both results fall back
    // together to Outlaw_01, so that name and variation match.
    const std::optional<CharacterVariation> variation = prefab ? ChooseVariation(*prefab) : std::nullopt;
    prefabVariation = variation.value_or(CharacterVariation::Outlaw_01);
    return variation ? std::string(PlayerPrefabPath) + prefab->Name() : "Player/Outlaw_01_Player";
}

}  // namespace qh
