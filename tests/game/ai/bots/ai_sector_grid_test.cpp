/*
 * Checks how a grid of hexagonal sectors turns positions into sector coordinates and back, and how
 * it lists bot-aware items by sector. Items are components placed on a stage; registering one
 * enters it in the lists of the sectors near it, which the test then reads back sector by sector.
 * The grid instance comes into being with the first registration and is gone once the stage loads
 * another level, so a registration has to come before the lookups.
 */
#include "game/ai/bots/ai_sector_grid.h"

#include <gmock/gmock.h>

#include "support/stage.h"

namespace qh {
namespace {

/// A bot-aware item that stands where it is put.
class Item : public Component, public IBotAware {
public:
    ItemType GetItemType() const override { return ItemType::Item; }
    ItemRating GetItemRating() const override { return ItemRating::Good; }
    bool IsAvailable() const override { return true; }
    Ref<Object> GetItemObject() const override { return &GetObject(); }
    Vec3 GetPosition() const override { return Position(); }
};

// A sector without a list yields null, which counts here as not listed. The cast is needed because
// the Ref to compare with is built from a non-const pointer.
bool Lists(SectorCoords sector, const Item& item) {
    const FastList<Ref<IBotAware>>* items = AISectorGrid::GetSectorItems(sector);
    return items && items->Contains(Ref<IBotAware>(const_cast<Item*>(&item)));
}

TEST(SectorGrid, FindsTheHexagonOfAPositionAndItsCentre) {
    struct Case {
        Vec3 position;
        SectorCoords sector;
    };
    // Centres in a row are 12.99 m apart in x; the next row lies 11.25 m further in z and is
    // shifted by 6.495 m in x. Thus (6.5, 11.25) is column 0 of row 1. In y, 0.5 m is layer 0, 1.7
    // m is layer 1 and -0.2 m is already layer -1.
    for (const auto& [position, sector] : {
             Case{{0.0f, 0.5f, 0.0f}, {0, 0, 0}},
             Case{{12.990381f, 0.5f, 0.0f}, {1, 0, 0}},
             Case{{6.5f, 0.0f, 11.25f}, {0, 0, 1}},
             Case{{0.0f, 1.7f, 0.0f}, {0, 1, 0}},
             Case{{0.0f, -0.2f, 0.0f}, {0, -1, 0}},
             Case{{-6.0f, 0.0f, -10.0f}, {0, 0, -1}},
         }) {
        EXPECT_EQ(AISectorGrid::HexCoordsFromPosition(position), sector) << fmt::format("{}", position);
        EXPECT_LE(Distance(AISectorGrid::HexCoordsToPosition(sector), Vec3(position.x, sector.y, position.z)),
                  AISectorGrid::OuterRadius);
    }
    EXPECT_THAT(AISectorGrid::HexCoordsToPosition({0, 0, 1}), IsNear({6.495190f, 0.0f, 11.25f}));
}

TEST(SectorGrid, ListsAnItemInTheSectorsWithin15Metres) {
    Stage stage;
    Types::Register<Item>();
    auto& centre = stage.Add<Item>(R"({"Item": {}})");
    auto& aside = stage.Add<Item>(R"({"position": [6, 0, 0], "Item": {}})");
    auto& above = stage.Add<Item>(R"({"position": [0, 1.7, 0], "Item": {}})");
    EXPECT_EQ(AISectorGrid::Instance(), nullptr);
    for (Item* item : {&centre, &aside, &above}) AISectorGrid::RegisterItem(*item);
    ASSERT_NE(AISectorGrid::Instance(), nullptr);

    // The six neighbours of the origin's sector, then that sector itself. Their centres are 12.99
    // m from the item at the origin, inside the 15 m, so all seven list it.
    const SectorCoords near[] = {{-1, 0, 1}, {0, 0, 1}, {1, 0, 0}, {1, 0, -1}, {0, 0, -1}, {-1, 0, 0}, {0, 0, 0}};
    for (const SectorCoords sector : near) EXPECT_TRUE(Lists(sector, centre));
    // 6 m toward +x: its own sector and the three on that side; the far side's centres are 19 m away.
    for (const SectorCoords sector : {near[0], near[4], near[5]}) EXPECT_FALSE(Lists(sector, aside));
    for (const SectorCoords sector : {near[1], near[2], near[3], near[6]}) EXPECT_TRUE(Lists(sector, aside));
    EXPECT_TRUE(Lists({0, 1, 0}, above));
    EXPECT_FALSE(Lists({0, 0, 0}, above));
    EXPECT_EQ(AISectorGrid::GetSectorItems({5, 0, 5}), nullptr);
    // The items at x = 0 and x = 6 are counted; the one at y = 1.7 belongs to the layer above.
    EXPECT_EQ(AISectorGrid::GetItemsAtPosition({0.0f, 0.5f, 0.0f})->Count(), 2);

    AISectorGrid::UnregisterItem(centre);
    // The second removal finds nothing to remove and must leave the other items listed.
    AISectorGrid::UnregisterItem(centre);
    for (const SectorCoords sector : near) EXPECT_FALSE(Lists(sector, centre));
    EXPECT_TRUE(Lists({0, 0, 0}, aside));

    // The instance goes with the level; the next level's first item is listed like any other.
    stage.DefineScene("Empty", "[]");
    stage.Load("Empty");
    EXPECT_EQ(AISectorGrid::Instance(), nullptr);
    auto& next = stage.Add<Item>(R"({"position": [30, 0, 30], "Item": {}})");
    AISectorGrid::RegisterItem(next);
    EXPECT_TRUE(Lists(AISectorGrid::HexCoordsFromPosition(next.Position()), next));
}

}  // namespace
}  // namespace qh
