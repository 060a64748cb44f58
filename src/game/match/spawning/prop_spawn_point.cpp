#include "game/match/spawning/prop_spawn_point.h"

#include "engine/net/network.h"
#include "game/app/game_manager.h"

namespace qh {

void PropSpawnPoint::Describe(Type<PropSpawnPoint>& type) {
    QH_FIELDS(type, prop);
}

void PropSpawnPoint::OnStart() {
    if (prop) address = std::string(GameManager::WeaponPrefabPath) + prop->Name();
}

void PropSpawnPoint::OnFrame() {
    // A master who takes over from another made none yet, so it makes its own.
    if (address.empty() || !Network::InRoom() || !Network::IsMasterClient() || instance) return;
    instance = Network::Instantiate(address, Position(), Rotation());
}

}  // namespace qh
