#pragma once

#include "engine/scene/object.h"

namespace qh {

/// What a thing that bots look for is. The values are the bots' own.
enum class ItemType { Item = 100, Waypoint = 200 };

template <>
struct EnumRange<ItemType> {
    static constexpr int kFirst = 100;
    static constexpr int kLast = 200;
};

/// How much bots want an item.
enum class ItemRating { Ignore = -1, Default = 0, Good = 1, Better = 2, Best = 3 };

/// How item stands and waypoints present themselves to bots and to the bots' sector grid.
class IBotAware {
public:
    virtual ~IBotAware() = default;

    virtual ItemType GetItemType() const = 0;
    virtual ItemRating GetItemRating() const = 0;
    virtual bool IsAvailable() const = 0;
    virtual Ref<Object> GetItemObject() const = 0;
    virtual Vec3 GetPosition() const = 0;
};

}  // namespace qh
