#pragma once

#include <array>
#include <map>

#include "engine/scene/component.h"
#include "engine/scene/loading/scenes.h"
#include "game/core/lists/fast_list.h"
#include "game/core/types/bot_aware.h"

namespace qh {

class BotNode;

/// Hexagon coordinates (q, r) with the floor of the height in metres between them.
using SectorCoords = glm::ivec3;

/// The bot-aware things of the level by hexagonal sector, so that a bot looks only at what is near. Each is listed in
/// its own sector and in the neighbours whose centres lie within 15 m of it. The registry lasts for the process; the
/// instance, which only hears the scene go, lasts until the next unload.
class AISectorGrid {
public:
    /// Metres from a hexagon's centre to a corner, and to an edge.
    static constexpr float OuterRadius = 7.5f;
    static constexpr float InnerRadius = 6.495190620422363f;
    /// The outline round a centre, closed, for drawing.
    static const std::array<Vec3, 7> corners;

    static SectorCoords HexCoordsFromPosition(Vec3 position);
    /// The sector's centre, at the bottom of its height band.
    static Vec3 HexCoordsToPosition(SectorCoords sector);

    static void RegisterItem(IBotAware& item);
    static void UnregisterItem(IBotAware& item);
    static void RegisterNode(BotNode& node);
    static void UnregisterNode(BotNode& node);

    /// The registry's own lists, to read only; null where nothing was ever registered.
    static const FastList<Ref<IBotAware>>* GetItemsAtPosition(Vec3 worldPos);
    static const FastList<Ref<IBotAware>>* GetSectorItems(SectorCoords sector);

    static AISectorGrid* Instance() { return theSectorGrid.get(); }

private:
    struct Less {
        bool operator()(SectorCoords a, SectorCoords b) const;
    };
    using Registry = std::map<SectorCoords, FastList<Ref<IBotAware>>, Less>;

    static void EnsureInstance();
    static void OnSceneEntering(Object& roots, LoadMode mode);

    static inline std::unique_ptr<AISectorGrid> theSectorGrid;
    static inline Registry sectorGrid;
};

/// Marks a level whose bots use the sector grid. It does nothing itself.
class AreaAwarenessGrid : public Component {
public:
    static void Describe(Type<AreaAwarenessGrid>&) {}
};

}  // namespace qh
