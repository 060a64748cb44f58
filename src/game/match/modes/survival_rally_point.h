#pragma once

#include <string>

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"
#include "game/flow/action_flow.h"

namespace qh {

/// Where the players of the Survival mode gather to start the next wave; its spawn points show only while it is on.
class SurvivalRallyPoint : public Component {
public:
    static void Describe(Type<SurvivalRallyPoint>& type) {
        type.Field("WaveToStart", &SurvivalRallyPoint::WaveToStart)
            .Field("ActivateAction", &SurvivalRallyPoint::ActivateAction)
            .Field("TriggerAction", &SurvivalRallyPoint::TriggerAction)
            .Field("ResetAction", &SurvivalRallyPoint::ResetAction);
    }

    std::string WaveToStart;  ///< the wave's description; empty for the next
    Ref<ActionFlow> ActivateAction;
    Ref<ActionFlow> TriggerAction;
    Ref<ActionFlow> ResetAction;

private:
    void OnCreate() override { Unbuilt(); }
};

}  // namespace qh
