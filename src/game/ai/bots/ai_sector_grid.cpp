/*
 * Files bot-aware items under the hexagonal sectors near them, in one static map, and hands back
 * the list for a position or a sector. Registering and unregistering share one walk over the home
 * sector and its six neighbours, so both reach the same lists as long as the item has not moved in
 * between. The first registration makes the instance, which a replacing scene load drops again.
 */
#include "game/ai/bots/ai_sector_grid.h"

#include <cmath>

#include "game/ai/bots/bot_node.h"

namespace qh {
namespace {

// Between the centres of neighbours, and between rows.
constexpr float kColumnSpacing = 2.0f * AISectorGrid::InnerRadius;
constexpr float kRowSpacing = 1.5f * AISectorGrid::OuterRadius;
// An item is listed in every sector whose centre lies nearer than this.
constexpr float kListingRange = 15.0f;

// The item's own sector last, after its six neighbours.
constexpr std::array<std::array<int, 2>, 7> kNeighbourhood{
    {{-1, 1}, {0, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, 0}, {0, 0}}};

int RoundHalfEven(float value) {
    return static_cast<int>(std::nearbyint(value));
}

template <class Visit>
void ForSectorsNear(Vec3 position, Visit&& visit) {
    const SectorCoords home = AISectorGrid::HexCoordsFromPosition(position);
    for (const auto& [dq, dr] : kNeighbourhood) {
        const SectorCoords sector{home.x + dq, home.y, home.z + dr};
        // The distance includes height, measured from the floor of the band. An item at a sector's
        // centre is about 13 m from all six neighbours, so it is listed seven times. One at the
        // middle of an edge is about 19.5 m from the centre on the far side and is not listed
        // there.
        if (Distance(AISectorGrid::HexCoordsToPosition(sector), position) < kListingRange) visit(sector);
    }
}

}  // namespace

const std::array<Vec3, 7> AISectorGrid::corners{{
    {0.0f, 0.0f, OuterRadius},
    {InnerRadius, 0.0f, OuterRadius / 2.0f},
    {InnerRadius, 0.0f, -OuterRadius / 2.0f},
    {0.0f, 0.0f, -OuterRadius},
    {-InnerRadius, 0.0f, -OuterRadius / 2.0f},
    {-InnerRadius, 0.0f, OuterRadius / 2.0f},
    {0.0f, 0.0f, OuterRadius},
}};

bool AISectorGrid::Less::operator()(SectorCoords a, SectorCoords b) const {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.z < b.z;
}

SectorCoords AISectorGrid::HexCoordsFromPosition(Vec3 position) {
    const float x = position.x / kColumnSpacing;
    const float z = position.z / (2.0f * kRowSpacing);
    const float a = x - z;
    const float c = -x - z;
    const float b = -a - c;
    int q = RoundHalfEven(a);
    const int s = RoundHalfEven(c);
    int r = RoundHalfEven(b);
    // Rounding each coordinate on its own can break their zero sum, so the one with the largest
    // error is rebuilt from the other two. With a 0.45, b 0.35 and c -0.8 the rounded sum is -1, a
    // is furthest off, and q becomes 1. An error in s needs no repair, as s is not returned.
    if (q + s + r != 0) {
        const float eq = std::abs(a - static_cast<float>(q));
        const float es = std::abs(c - static_cast<float>(s));
        const float er = std::abs(b - static_cast<float>(r));
        if (eq > es && eq > er) {
            q = -s - r;
        } else if (er > es) {
            r = -q - s;
        }
    }
    // Floor and not a plain cast, which would put -0.3 m into band 0 together with 0.3 m.
    return {q, static_cast<int>(std::floor(position.y)), r};
}

Vec3 AISectorGrid::HexCoordsToPosition(SectorCoords sector) {
    const float q = static_cast<float>(sector.x);
    const float r = static_cast<float>(sector.z);
    return {(q + r / 2.0f) * kColumnSpacing, static_cast<float>(sector.y), r * kRowSpacing};
}

void AISectorGrid::EnsureInstance() {
    if (theSectorGrid) return;
    theSectorGrid = std::make_unique<AISectorGrid>();
    // Removed first, so that the handler is not subscribed twice.
    Scenes::OnEntering.Unsubscribe(&AISectorGrid::OnSceneEntering);
    Scenes::OnEntering.Subscribe(&AISectorGrid::OnSceneEntering);
}

void AISectorGrid::OnSceneEntering(Object& /*roots*/, LoadMode mode) {
    // An additive load leaves the level, and its items, where they are.
    if (mode != LoadMode::Replace) return;
    Scenes::OnEntering.Unsubscribe(&AISectorGrid::OnSceneEntering);
    theSectorGrid.reset();
}

void AISectorGrid::RegisterItem(IBotAware& item) {
    EnsureInstance();
    const Ref<IBotAware> entry(&item);
    ForSectorsNear(item.GetPosition(), [&](SectorCoords sector) { sectorGrid[sector].Add(entry); });
}

void AISectorGrid::UnregisterItem(IBotAware& item) {
    if (!theSectorGrid) return;
    const Ref<IBotAware> entry(&item);
    ForSectorsNear(item.GetPosition(), [&](SectorCoords sector) {
        // Uses find because operator[] would add an empty list for an unknown sector.
        const auto found = sectorGrid.find(sector);
        if (found != sectorGrid.end()) found->second.RemoveFast(entry);
    });
}

void AISectorGrid::RegisterNode(BotNode& node) {
    RegisterItem(node);
}

void AISectorGrid::UnregisterNode(BotNode& node) {
    UnregisterItem(node);
}

const FastList<Ref<IBotAware>>* AISectorGrid::GetItemsAtPosition(Vec3 worldPos) {
    return GetSectorItems(HexCoordsFromPosition(worldPos));
}

const FastList<Ref<IBotAware>>* AISectorGrid::GetSectorItems(SectorCoords sector) {
    const auto found = sectorGrid.find(sector);
    // Lists that were emptied stay in the map, so a result that is not null can still hold no
    // items.
    return found == sectorGrid.end() ? nullptr : &found->second;
}

}  // namespace qh
