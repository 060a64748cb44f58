/*
 * Checks the radial menu from its geometry up to a gesture shared by two clients. The first test
 * asks for the segment under a thumb position, and the second builds a menu with a pad left out.
 * The last runs a room of two: client 0 opens the menu with a stick click, picks a segment with
 * the thumb and clicks again to play it, and client 1 is watched for the resulting call. Thumb and
 * ShowControllers prepare the input, since the menu opens only while the controllers are shown.
 */
#include "game/ui/menus/ui_radial_menu_manager.h"

#include "engine/net/network.h"
#include "engine/render/render.h"
#include "engine/render/text/text_mesh.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_player.h"
#include "game/hands/hand_controller.h"
#include "game/platform/platform.h"
#include "game/ui/menus/ui_radial_gauge.h"
#include "support/player.h"
#include "support/room.h"
#include "support/stage.h"

namespace qh {
namespace {

using Layout = UIRadialMenuManager::Layout;
constexpr Controller kRight = Controller::Right;

TEST(TheRadialMenu, FindsTheSegmentUnderTheThumbAndTheLowerOneOnAnEdge) {
    struct Case {
        Layout layout;
        Vec2 pad;
        int segment;
    };
    // With four segments, left gives 0, right gives 1 and down gives 2, so the indexes rise
    // clockwise. The result is -1 where no segment applies: too near the centre, as at (0.05,
    // 0.05), straight down with two segments, or for the layout value 7.
    const Case cases[] = {
        {Layout::Layout_4Segments, {0, 1}, 1},          {Layout::Layout_4Segments, {1, 0}, 1},
        {Layout::Layout_4Segments, {0, -1}, 2},         {Layout::Layout_4Segments, {-1, 0}, 0},
        {Layout::Layout_4Segments, {0.05f, 0.05f}, -1}, {Layout::Layout_2Segments, {0, -1}, -1},
        {Layout::Layout_2Segments, {-1, 0}, 0},         {Layout::Layout_8Segments, {-0.1f, 1}, 0},
        {Layout::Layout_6Segments, {1, -0.1f}, 2},      {Layout(7), {0, 1}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UIRadialMenuManager::SegmentAt(c.layout, c.pad), c.segment)
            << "layout " << int(c.layout) << " pad " << c.pad.x << ", " << c.pad.y;
    }
}

TEST(TheRadialMenu, KeepsEachItemOnItsOwnSegmentWhenAPadIsMissing) {
    Stage stage;
    // Four items meet three pads, with pad1 left out. Pads are matched by the number in their
    // name, so the gap must stay a null entry at index 1 and not pull pad2 forward into it.
    UIRadialMenuManager& menu = stage.Add<UIRadialMenuManager>(R"({"name": "Menus",
        "UIRadialMenuManager": {"menuDefinitions": [{"name": "main", "isMainMenu": true,
                                                      "menuItems": [{}, {}, {}, {}]}]},
        "children": [{"name": "Parent", "children": [{"name": "Layout_4Segments", "children": [
            {"name": "pad0", "UIRadialGauge": {}}, {"name": "pad2", "UIRadialGauge": {}},
            {"name": "pad3", "UIRadialGauge": {}}]}]}]})");
    menu.ShowMenuByName("main");
    stage.Run(0.1f);
    const auto& segments = menu.Segments();
    // The list is as long as the menu's items, not its pads, so code that walks it has to expect
    // null entries.
    ASSERT_EQ(segments.Count(), 4);
    EXPECT_EQ(segments[0]->GetObject().Name(), "pad0");
    EXPECT_FALSE(segments[1]) << "the item without a pad";
    EXPECT_EQ(segments[2]->GetObject().Name(), "pad2");
    EXPECT_EQ(segments[3]->GetObject().Name(), "pad3");
    EXPECT_TRUE(stage.log.Contains("[UIRadialMenuManager] menu 'main' has no pad1 for its item"));
}

/// Shows the controllers in place of the hands, as a walk-up panel does; the menus open only then.
void ShowControllers() {
    HandController::ChangeHandConfiguration(false, true, true, HandController::HandConfigurationChange::Nothing,
                                            HandModelChange::Nothing, "test: operating a menu");
}

/// The thumb rests on the dominant stick, pushed that way.
void Thumb(Player& player, std::optional<Vec2> stick) {
    // A stick at (0, 0) still counts as touched; only nullopt lifts the thumb. The two leave the
    // same stick value and differ in the touch flag alone.
    player.State()[kRight].touches.Set(Touch::Stick, stick.has_value());
    player.State()[kRight].stick = stick.value_or(Vec2{});
    player.Wait(0.1f);
}

TEST(TheRadialMenu, PlaysTheGestureChosenWithTheThumbForTheOtherPlayer) {
    Room room(2);
    room.Boot();
    // The gesture has to reach the other client, so both avatars and the menu manager must exist
    // before client 0 starts.
    ASSERT_TRUE(room.Until([] { return AvatarPlayer::allPlayers.Count() == 2 && UIRadialMenuManager::Instance(); }));
    room.On(0, [] {
        UIRadialMenuManager& menu = *UIRadialMenuManager::Instance();
        Player player;
        Thumb(player, Vec2{0, 0});
        player.Press(kRight, Button::Stick);
        player.Wait(0.3f);
        EXPECT_FALSE(menu.CurrentMenu()) << "no menu while the hands are out";

        ShowControllers();
        player.Wait(0.2f);
        player.Press(kRight, Button::Stick);
        player.Wait(0.3f);
        ASSERT_TRUE(menu.CurrentMenu());
        EXPECT_EQ(menu.CurrentMenu()->name, "gestures");
        Thumb(player, Vec2{1, 0});
        EXPECT_EQ(menu.SelectedSegment(), 1);
        // Thumb has already waited 0.1 s, so the segment has been held for about 1.3 s at the
        // check, past the second that the tooltip takes.
        player.Wait(1.2f);
        EXPECT_TRUE(menu.TooltipParent()->IsActiveSelf()) << "after a second on the same segment";
        EXPECT_EQ(menu.TooltipText()->Text(), "Take a bow");
        if (const char* folder = std::getenv("QUILLHAVEN_PICTURE_DIR")) {
            player.LookAt(menu.TooltipParent()->Position());
            if (!Render::IsStarted()) Render::StartOffScreen();
            Render::SaveScreenshot(std::filesystem::path(folder) / "radial_menu.png");
        }
        // The button that opened the menu now chooses, because a segment is selected; with the
        // thumb in the dead zone the same click closes the menu, as the next block checks.
        player.Press(kRight, Button::Stick);
        player.Wait(0.2f);
        EXPECT_EQ(menu.IndicatorText(), "Playing Bow") << "the gesture plays";
        EXPECT_FALSE(menu.MenusEnabled()) << "and holds the menus back while it plays";
    });
    EXPECT_TRUE(room.Until(1, [] {
        // The name is looked up before its count is read, as the map need not hold an entry for a
        // call that has not come in yet.
        const auto found = Network::CallCounts().find("PlayGesture");
        return found != Network::CallCounts().end() && found->second >= 1;
    })) << "the other player sees the bow";
    room.On(0, [] {
        UIRadialMenuManager& menu = *UIRadialMenuManager::Instance();
        Player player;
        EXPECT_TRUE(player.WaitUntil([&] { return menu.MenusEnabled(); }, 10.0f)) << "once the gesture is over";
        ShowControllers();
        player.Wait(0.2f);
        Thumb(player, Vec2{0, 0});
        player.Press(kRight, Button::Stick);
        player.Wait(0.3f);
        ASSERT_TRUE(menu.CurrentMenu());
        // Hiding takes time, so it is still under way when the show arrives. The name matches in
        // spite of its capitals, and the wait of 0.5 s that follows would expose a hide that had
        // not been cancelled, as the menu would then be gone.
        menu.HideCurrentMenu();
        EXPECT_TRUE(menu.IsHiding());
        menu.ShowMenuByName("GESTURES");
        EXPECT_FALSE(menu.IsHiding()) << "a show replaces the hide";
        player.Wait(0.5f);
        ASSERT_TRUE(menu.CurrentMenu());
        player.Press(kRight, Button::Stick);
        player.Wait(0.5f);
        EXPECT_FALSE(menu.CurrentMenu()) << "a click in the dead zone closes it";
        menu.ShowMenuByName("nothing");
        Thumb(player, std::nullopt);
    });
    // An unknown name is only logged, so the proof is in the log of client 0's stage, which this
    // form of the call hands over.
    room.On(0,
            [](Stage& stage) { EXPECT_TRUE(stage.log.Contains("[UIRadialMenuManager] menu 'nothing' not found!")); });
}

}  // namespace
}  // namespace qh
