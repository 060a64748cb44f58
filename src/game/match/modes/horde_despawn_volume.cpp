/*
 * Filters what enters the volume by ids collected once at creation, then destroys an item or has a
 * boss kill itself.
 */
#include "game/match/modes/horde_despawn_volume.h"

#include <algorithm>

#include "engine/physics/collider.h"
#include "game/bosses/boss.h"
#include "game/core/game_utils.h"
#include "game/core/markers.h"
#include "game/hands/grabbable.h"

namespace qh {

void HordeDespawnVolume::Describe(Type<HordeDespawnVolume>& type) {
    QH_FIELDS(type, IgnoreList);
}

void HordeDespawnVolume::OnCreate() {
    for (const Ref<Object>& ignored : IgnoreList) {
        // An entry that is null or has no RuntimeIdentifier adds no id, so it has no effect on the
        // filter.
        const Ref<RuntimeIdentifier> id = ignored ? ignored->GetComponent<RuntimeIdentifier>() : nullptr;
        if (id) m_IgnoreRuntimeIDList.push_back(id->m_HashedID);
    }
}

void HordeDespawnVolume::OnTriggerEnter(Collider& other) {
    if (!GameUtils::IsNetAuthoritative()) return;
    // The collider may sit on a child object, so the identifier, item and boss are all looked up
    // on the root.
    Object& root = other.GetObject().Root();
    if (const Ref<RuntimeIdentifier> id = root.GetComponent<RuntimeIdentifier>()) {
        if (std::ranges::find(m_IgnoreRuntimeIDList, id->m_HashedID) != m_IgnoreRuntimeIDList.end()) return;
    }
    if (const Ref<Grabbable> item = root.GetComponent<Grabbable>()) {
        item->DestroyItem();
    } else if (const Ref<Boss> boss = root.GetComponent<Boss>()) {
        boss->Suicide();
    }
}

}  // namespace qh
