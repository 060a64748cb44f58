#pragma once

#include "engine/scene/loading/scenes.h"
#include "game/flow/action_flow.h"
#include "game/match/modes/horde.h"

namespace qh {

/// Horde with its end of waves and its lives in view.
struct WatchedHorde : Horde {
    using HordeSurvivalBase::HData;
    void OnWaveEnd(int waveIndex, bool finalWaveSuccessful) override {
        ++wavesEnded;
        Horde::OnWaveEnd(waveIndex, finalWaveSuccessful);
    }
    int wavesEnded = 0;
    ClientUIState UIState() const { return clientUIState; }
};

inline Ref<WatchedHorde> WatchedMode() {
    return GameMode::Get<WatchedHorde>();
}

/// The level's own mode gives way, with its flows, to one that the test sets up and then activates with its object.
inline WatchedHorde& ReplaceLevelHorde(Object& director) {
    director.SetActive(false);
    for (const Ref<ActionFlow>& flow : director.GetComponents<ActionFlow>()) flow->StopActions();
    DestroyImmediate(director.GetComponent<Horde>());
    return director.AddComponent<WatchedHorde>();
}

}  // namespace qh
