#pragma once

#include <array>

#include "engine/audio/sound.h"
#include "engine/base/math/color.h"
#include "engine/scene/component.h"
#include "engine/scene/loading/scenes.h"
#include "game/core/lists/fast_list.h"

namespace qh {

class ActionFlow;
class AvatarBase;
class LineRenderer;
class TextMesh;
class Texture;
class UIRadialGauge;

/// A ring of segments at the dominant hand: a click of its thumbstick opens the main menu, the thumb picks a segment,
/// and a second click runs the segment's flow. One exists per scene; the static operations reach it.
class UIRadialMenuManager : public Component {
public:
    enum class Layout { Layout_2Segments = 0, Layout_4Segments = 1, Layout_6Segments = 2, Layout_8Segments = 3 };

    struct MenuItem {
        static void Describe(Type<MenuItem>& type);

        std::shared_ptr<Texture> icon;
        std::string tooltip;
        Ref<ActionFlow> action;
    };

    struct MenuDef {
        static void Describe(Type<MenuDef>& type);

        std::string name = "unnamed";
        bool isMainMenu = false;
        Layout layout = Layout::Layout_4Segments;
        Color defaultColor{0.5f, 0.5f, 0.5f, 1.0f};
        Color highlightColor{1.0f, 1.0f, 1.0f, 1.0f};
        std::vector<MenuItem> menuItems;  ///< item i sits on segment i
    };

    static constexpr float TOOLTIP_VERTICAL_OFFSET = 0.1f;  ///< metres
    static constexpr float TOOLTIP_TIME_UNTIL_SHOW = 1.0f;  ///< real seconds
    static constexpr int TOOLTIP_LINE_SEGMENTS = 30;
    static constexpr float IDLE_TOOLTIP_DISPLAY_TIME = 4.0f;  ///< seconds
    static constexpr float IDLE_TOOLTIP_FIRE_DELAY = 2.0f;    ///< seconds

    static void Describe(Type<UIRadialMenuManager>& type);
    static Ref<UIRadialMenuManager> Instance() { return menuManager; }

    /// Hides the menu that is open, when there is a manager to have opened one.
    static void HideMenus();
    /// While disabled, no gesture opens a menu.
    static void EnableMenus(bool enable);
    /// A line of text where the menus would open, until it is hidden.
    static void ShowIndicator(const std::string& text);
    static void HideIndicator();
    static void ShowMenu(const std::string& name);
    /// The segment under the thumb at that pad reading, or -1.
    static int SegmentAt(Layout layout, Vec2 pad);

    void ShowMenuByName(const std::string& name);
    void HideCurrentMenu();
    void ResetIdleTooltip();

    const MenuDef* CurrentMenu() const { return currentMenu; }
    int SelectedSegment() const { return selectedSegment; }
    bool IsHiding() const { return isHiding; }
    bool MenusEnabled() const { return enableMenus; }
    Ref<Object> TooltipParent() const { return tooltipParent; }
    Ref<TextMesh> TooltipText() const { return tooltipTextMesh; }
    const std::optional<std::string>& IndicatorText() const { return indicatorText; }
    const FastList<Ref<UIRadialGauge>>& Segments() const { return segments; }

    bool enableMenus = true;
    Vec3 trackingOffset{0.0f, 0.0f, 0.0f};  ///< in the dominant hand's frame
    Ref<ActionFlow> showActions;
    Ref<ActionFlow> hideActions;
    float autoHideSecs = 3.0f;         ///< real seconds without a thumb on the stick
    float hideTransitionSecs = 0.25f;  ///< real seconds
    SoundRef highlightSound;
    SoundRef selectionSound;
    std::vector<MenuDef> menuDefinitions;

private:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnFrame() override;
    void OnLateFrame() override;
    bool PrimaryClicked();
    bool ThumbTouching() const;
    void ProcessMenu();
    void ShowMenuInternal(const MenuDef* menu);
    Routine BuildAfter(float secs, const MenuDef* menu, bool thenShow);
    void BuildMenu(const MenuDef* def);
    void ShowTooltip(std::string_view text, Vec3 segmentPosition, int segmentIndex, std::string_view menuName);
    void HideTooltip();
    void UpdateTooltip();
    void UpdateIndicator();
    void AttemptShowIdleTooltips();
    void EndIdleTooltip();
    void ReadHandTransforms();
    void OnSceneLoaded(const std::string& scene, LoadMode mode);
    void OnLocalPlayerRespawned(Ref<AvatarBase> avatar, Vec3 position, Vec3 forward);

    static inline Ref<UIRadialMenuManager> menuManager;

    const MenuDef* currentMenu = nullptr;
    const MenuDef* mainMenu = nullptr;
    Ref<Object> trackingParent;
    Ref<Object> rightHandTransform;
    Ref<Object> leftHandTransform;
    int selectedSegment = -1;
    std::array<Ref<Object>, 4> layouts;
    FastList<Ref<UIRadialGauge>> segments;
    float lastTouchTime = 0.0f;  ///< real time
    bool primaryButtonStillDown = false;
    bool isHiding = false;
    Vec3 tooltipPosition{};
    Vec3 tooltipVelocity{};
    Vec3 tooltipAnchor{};
    Ref<LineRenderer> tooltipLineRenderer;
    Ref<TextMesh> tooltipTextMesh;
    Ref<Object> tooltipParent;
    Ref<Object> tooltipBottom;
    int tooltipSegmentIndex = -1;
    std::string tooltipMenu;
    std::vector<Vec3> tooltipLineRendererPositions;
    float tooltipCooldown = 0.0f;  ///< real seconds
    float idleTooltipInactivityTime = 0.0f;
    bool idleTooltipShown = false;
    float idleTooltipDisplayTime = 0.0f;
    Ref<Object> indicatorParent;
    Ref<TextMesh> indicatorTextMesh;
    std::optional<std::string> indicatorText;
    bool warnedMissingTransforms = false;
};

}  // namespace qh
