#pragma once

#include "engine/scene/component.h"
#include "game/core/types/game_types.h"

namespace qh {

class TeamTriggerGroup;

/// A place where a player of one team reports to the group around it.
class TeamTrigger : public Component {
public:
    static void Describe(Type<TeamTrigger>& type);

    void SetTriggerGroup(Ref<TeamTriggerGroup> group) { triggerGroup = group; }

    Team team = Team::Undefined;
    Ref<TeamTriggerGroup> triggerGroup;

private:
    void OnCreate() override;
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace qh
