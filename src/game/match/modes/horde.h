#pragma once

#include "game/match/modes/horde_survival_base.h"

namespace qh {

/// Wave after wave from the round's start, each following the last, until the waves or the lives run out.
class Horde : public HordeSurvivalBase {
public:
    static void Describe(Type<Horde>& type);

    void OnRoundStart() override;
    void OnWaveEnd(int waveIndex, bool finalWaveSuccessful) override;

protected:
    void OnCreate() override;
};

}  // namespace qh
