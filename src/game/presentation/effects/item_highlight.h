#pragma once

#include "engine/base/math/geometry.h"
#include "game/presentation/effects/item_highlight_effect.h"

namespace qh {

class ActionFlow;

/// Lights its object up while the player looks at it from nearby, or while the game forces it.
class ItemHighlight : public Component {
public:
    static void Describe(Type<ItemHighlight>& type);

    /// Both setters take effect at once.
    bool EnableGazeHighlight() const { return enableGazeHighlight; }
    void SetEnableGazeHighlight(bool value);
    bool ForceHighlight() const { return forceHighlight; }
    void SetForceHighlight(bool value);

    bool IsHighlighted() const { return enableHighlight; }
    /// From the next time that it lights up. Clear stands for the effect's own colour.
    void SetColorOverride(Color color) { highlightColorOverride = color; }
    /// Collects the renderers again. The bounds do not follow the object, so call this after moving it.
    void UpdateGazeBounds();

    std::vector<Ref<Renderer>> meshesToIgnore;
    float gazeDistance = 1.5f;  ///< metres
    Vec3 boundsScale{1.1f};
    Ref<ActionFlow> oneTimeGazeActions;  ///< started when it first lights up
    bool resetOneTimeOnEnable = true;

private:
    void OnCreate() override { UpdateGazeBounds(); }
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override { UpdateHighlight(); }

    void UpdateHighlight();
    void Show();

    bool enableGazeHighlight = true;
    bool forceHighlight = false;
    bool enableHighlight = false;
    bool refresh = false;  ///< apply the state even if it has not changed
    bool startedOneTimeActions = false;
    HighlightItem highlight;
    Bounds gazeBounds;
    Color highlightColorOverride = kClear;
};

}  // namespace qh
