#pragma once

#include "engine/scene/component.h"
#include "game/core/lists/fast_list.h"
#include "game/core/types/bot_aware.h"

namespace qh {

/// A waypoint that roaming bots walk between. Its marker, the child "pivot", is hidden unless nodes are shown.
class BotNode : public Component, public IBotAware {
public:
    static void Describe(Type<BotNode>& type);

    ItemType GetItemType() const override { return ItemType::Waypoint; }
    ItemRating GetItemRating() const override { return ItemRating::Ignore; }
    bool IsAvailable() const override { return true; }
    Ref<Object> GetItemObject() const override { return &GetObject(); }
    Vec3 GetPosition() const override { return Position(); }

    virtual void ShowVisuals(bool show);
    /// Shows or hides every node's marker, and gives `show`.
    static bool ShowBotNodes(bool show);

    /// Those that are enabled, in no particular order.
    static inline FastList<Ref<BotNode>> AllWaypoints;
    static inline bool nodesVisible = false;

    bool visible = false;
    Ref<Object> pivot;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnStart() override { ShowVisuals(false); }
};

}  // namespace qh
