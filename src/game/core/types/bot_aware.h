#pragma once

#include "engine/base/enum.h"
#include "engine/base/math/math.h"
#include "engine/scene/object.h"

namespace qh {

/// What a bot-aware thing is. The values are stored in levels.
enum class ItemType { Item = 100, Waypoint = 200 };

template <>
struct EnumRange<ItemType> {
    static constexpr int kFirst = 100;
    static constexpr int kLast = 200;
};

/// How much a bot wants an item; higher is better.
enum class ItemRating { Ignore = -1, Default, Good, Better, Best };

/// Something that bots look for, such as a pickup or a waypoint. Pickups enter the sector grid while enabled.
class IBotAware {
public:
    virtual ~IBotAware() = default;

    virtual ItemType GetItemType() const = 0;
    virtual ItemRating GetItemRating() const = 0;
    /// Whether a bot may take it now.
    virtual bool IsAvailable() const = 0;
    /// The object behind it.
    virtual Ref<Object> GetItemObject() const = 0;
    virtual Vec3 GetPosition() const = 0;
};

}  // namespace qh
