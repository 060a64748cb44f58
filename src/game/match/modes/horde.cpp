/*
 * Chains the waves on the master client: wave 0 starts with the round, and the end of one wave
 * starts the next while the match is in progress.
 */
#include "game/match/modes/horde.h"

#include "engine/net/network.h"

namespace qh {

void Horde::Describe(Type<Horde>& type) {
    type.Base<HordeSurvivalBase>();
}

void Horde::OnCreate() {
    currentType = GameModeType::Horde;
    HordeSurvivalBase::OnCreate();
}

void Horde::OnRoundStart() {
    HordeSurvivalBase::OnRoundStart();
    if (Network::IsMasterClient()) StartWave(0);
}

void Horde::OnWaveEnd(int waveIndex, bool finalWaveSuccessful) {
    HordeSurvivalBase::OnWaveEnd(waveIndex, finalWaveSuccessful);
    // The base has already set the record's index to -1, so the finished wave's index must be
    // passed along.
    if (Network::IsMasterClient() && MatchInProgress()) StartNextWave(waveIndex);
}

}  // namespace qh
