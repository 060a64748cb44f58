#pragma once

#include "engine/scene/component.h"

namespace qh {

class AvatarBase;
class OcclusionZone;

/// Shows the zones of one name and hides the others: the local player's spawn point names its zone, and level scripts
/// switch by name.
class OcclusionManager : public Component {
public:
    /// "N/A" without a manager, "None Active" before any switch, else the id of the zone last switched to.
    static std::string CurrentZone();
    /// Shows the zones of that name, ignoring case, and hides the others. An empty name changes nothing.
    static void SwitchToZone(std::string_view zoneId);

    const std::vector<Ref<OcclusionZone>>& Zones() const { return zones; }
    Ref<OcclusionZone> ActiveZone() const { return activeZone; }

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    void Switch(std::string_view zoneId);
    void OnLocalPlayerSpawned(Ref<AvatarBase> avatar, Vec3 position, Vec3 forward);

    static inline Ref<OcclusionManager> thisOcclusionManager;

    std::vector<Ref<OcclusionZone>> zones;
    Ref<OcclusionZone> activeZone;
    std::vector<Ref<OcclusionZone>> showZones;
};

}  // namespace qh
