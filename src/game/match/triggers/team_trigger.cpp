/*
 * Reports a player who enters the volume to its group, provided the player is on the trigger's
 * team. TeamTriggerGroup::OnStart puts itself into the triggers below it; while no group is set,
 * entries are ignored.
 */
#include "game/match/triggers/team_trigger.h"

#include "engine/base/text/log.h"
#include "engine/net/network.h"
#include "engine/physics/collider.h"
#include "engine/scene/layers.h"
#include "game/avatar/avatar_player.h"
#include "game/match/triggers/team_trigger_group.h"

namespace qh {

void TeamTrigger::Describe(Type<TeamTrigger>& type) {
    QH_FIELDS(type, team, triggerGroup);
}

void TeamTrigger::OnCreate() {
    GetObject().SetLayer(Layer::AvatarTrigger);
    const Ref<Collider> collider = GetComponent<Collider>();
    if (!collider) {
        Log::Error("[TeamTrigger] AvatarTrigger without a collider! Disabling ({})", Name());
        SetEnabled(false);
        return;
    }
    collider->SetTrigger(true);
}

void TeamTrigger::OnTriggerEnter(Collider& other) {
    // The group keeps its count on the master client, so entries seen on other clients are dropped
    // here.
    if (!Network::IsMasterClient() || !triggerGroup) return;
    const Ref<AvatarPlayer> player = other.GetObject().GetComponentInParent<AvatarPlayer>();
    if (player && player->CurrentTeam() == team) triggerGroup->OnTriggerActivated(player);
}

}  // namespace qh
