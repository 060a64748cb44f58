#include <cstdlib>
#include <filesystem>

#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/components/camera.h"
#include "engine/render/render.h"
#include "engine/window/keys.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_player.h"
#include "game/hands/handles/crank.h"
#include "game/match/triggers/event_launcher.h"
#include "game/presentation/screen/screen_fader.h"
#include "game/ui/menus/ui_radial_button.h"
#include "game/weapons/props/reactive_surfaces.h"
#include "game/weapons/throwables/catapult.h"
#include "game/weapons/weapon.h"
#include "playthroughs/senses.h"
#include "playthroughs/station.h"
#include "support/hands.h"
#include "support/player.h"
#include "support/stage.h"

namespace qh {
namespace {

using playthrough::Keep;

constexpr Controller kRight = Controller::Right;

/// The item of that name on one of the range's benches, not one that the player carries.
Ref<Grabbable> OnTheRange(std::string_view name) {
    for (const Ref<Grabbable>& item : Grabbable::AllItems) {
        if (item && item->Name() == name && !item->CurrentAttachPoint()) return item;
    }
    return nullptr;
}

Vec3 Head() {
    return Camera::Main()->Position();
}

/// The picture has come back from black.
bool IsShown() {
    return ScreenFader::GetMaxAlpha() == 0.0f;
}

/// The catapult's key at a desk, down for one frame.
void TapKey(Stage& stage, KeyCode key) {
    DeskInput input;
    input.Press(key);
    Keys::Feed(input);
    stage.Step();
    Keys::Feed({});
}

/// Goes there as a player crosses the range: by the stick, and only the last steps on foot, so that the head stays in
/// the room. Walked on foot all the way from one of the range's arrivals, the head would leave the room, and its fence
/// would darken the view, here and in the hub after it.
void GoTo(Player& player, Vec3 place) {
    // From the first place the play area reaches every bench on foot; from the second the stick must take him.
    const bool walks = GameManager::Instance()->EnableLocomotion;
    if (walks) ASSERT_TRUE(player.WalkTo(place, 0.2f)) << "the stick did not take the player there";
    player.StepTo(place);
}

/// Takes the hand round `centre`, twenty degrees at a time.
void Swing(Player& player, Vec3 centre, Vec3 axis, float degrees) {
    const Vec3 arm = HandOf(kRight).Position() - centre;
    const int steps = CeilToInt(std::abs(degrees) / 20.0f);
    for (int step = 1; step <= steps; ++step)
        player.Reach(kRight, centre + AngleAxis(degrees * float(step) / float(steps), axis) * arm);
    player.Wait(0.3f);
}

/// The whole way: from the hub's station out to the range, where the player shoots a gun from the bench at a floater,
/// winds the winch, puts a tin can into the catapult's basket and lets it fly, and goes back to town by the pause
/// menu's TOWN.
TEST(TheRange, IsReachedFromTheHubAndItsGunsHandlesAndCatapultWorkAndTownIsAButtonAway) {
    Stage stage;
    stage.Boot();
    ASSERT_TRUE(stage.RunUntil([] { return Stage::Arrived("townhub"); }, 30.0f)) << "no arrival in the hub";
    if (std::getenv("QUILLHAVEN_PICTURE")) Render::StartOffScreen();
    Player player;
    const Ref<Object> station = Scenes::FindObject("RangeStation");
    ASSERT_TRUE(station) << "the hub has no way out to the range";
    EXPECT_TRUE(player.WaitUntil(IsShown, 5.0f)) << "the hub stays dark";
    player.LookAt(station->Position() + Vec3(0.0f, 1.8f, 0.0f));
    Keep("street");
    ASSERT_NO_FATAL_FAILURE(playthrough::TakeTheStationAlone(player, *station, [] { Keep("station"); }));
    ASSERT_TRUE(stage.RunUntil([] { return Stage::Arrived("range"); }, 30.0f)) << "the station led nowhere";
    ASSERT_TRUE(stage.RunUntil([] { return HandOf(kRight).CanUseHands(); }, 5.0f)) << "the hands are not there";
    EXPECT_TRUE(player.WaitUntil(IsShown, 5.0f)) << "the range stays dark after the station's fade";
    Keep("range");

    // The six-shooter on the bench, fired at the gallery's floater, which dissolves and comes back.
    const Ref<Grabbable> gun = OnTheRange("SixShooter");
    ASSERT_TRUE(gun && gun.As<Weapon>()) << "no gun on the bench";
    player.Face(gun->Position());
    player.Reach(kRight, gun->Position());
    player.Grip(kRight);
    player.Rest(kRight);
    ASSERT_EQ(gun->CurrentHand(), &HandOf(kRight)) << "the gun was not taken up";
    const Ref<Floater> floater = Scenes::FindAll<Floater>().front();
    const Ref<Collider> shape = floater->GetComponent<Collider>();
    player.Face(floater->Position());
    player.Wait(0.6f);
    player.PullAt(kRight, floater->Position());
    EXPECT_TRUE(player.WaitUntil([&] { return !shape->IsEnabled(); }, 1.0f)) << "the shot floater is still there";
    Keep("shot");
    player.Release(kRight);
    player.Wait(0.5f);

    // The winch: two turns of its crank raise the weight, and it lets the hand go.
    ASSERT_EQ(Scenes::FindAll<Crank>().size(), 1u) << "the handles have no winch, or more than one";
    Crank& crank = *Scenes::FindAll<Crank>().front();
    const Object& wheel = *crank.GetObject().Parent();
    const Object& weight = *crank.movers[0].mover;
    const float lowest = weight.Position().y;
    ASSERT_NO_FATAL_FAILURE(GoTo(player, wheel.Position() - wheel.Forward() * 0.6f));
    player.Face(wheel.Position());
    player.Reach(kRight, crank.Handle() ? crank.Handle()->Position() : crank.Position());
    player.Grip(kRight);
    ASSERT_TRUE(crank.IsGrabbed()) << "the crank was not taken";
    Swing(player, wheel.Position(), wheel.Forward(), -800.0f);
    EXPECT_FALSE(crank.IsGrabbed()) << "the wound crank keeps the hand";
    EXPECT_GT(weight.Position().y, lowest + 0.7f) << "winding did not raise the weight";
    player.LookAt(weight.Position());
    Keep("winch");
    player.Release(kRight);
    player.Rest(kRight);

    // The tin can from the bench, laid in the catapult's basket, where it stays until the catapult's key flings it
    // down the range.
    const Ref<Catapult> catapult = Scenes::FindAll<Catapult>().front();
    const Ref<Grabbable> can = OnTheRange("TinCan");
    ASSERT_TRUE(can) << "no tin can on the bench";
    ASSERT_NO_FATAL_FAILURE(GoTo(player, can->Position() + Vec3(0.0f, 0.0f, -0.6f)));
    player.Face(can->Position());
    player.Reach(kRight, can->Position() + Vec3(0.0f, 0.065f, 0.0f));
    player.Grip(kRight);
    ASSERT_EQ(can->CurrentHand(), &HandOf(kRight)) << "the can was not taken up";
    const Vec3 basket = catapult->GetObject().TransformPoint({0.0f, 0.8f, 0.37f});
    player.Rest(kRight);
    ASSERT_NO_FATAL_FAILURE(GoTo(player, basket + Vec3(0.0f, 0.0f, 0.6f)));
    player.Face(basket);
    player.Reach(kRight, basket);
    player.Release(kRight);
    player.Rest(kRight);
    player.Wait(1.0f);
    EXPECT_EQ(catapult->ObjectsToThrow().Count(), 1) << "the basket does not hold the can";
    player.LookAt(basket);
    Keep("basket");
    const float before = can->Position().z;
    TapKey(stage, KeyCode::Z);
    EXPECT_TRUE(player.WaitUntil([&] { return can->Position().z > before + 2.0f; }, 3.0f))
        << "the catapult did not fling the can down the range";

    // And home by the pause menu.
    player.Press(Controller::Left, Button::Start);
    const Ref<Object> home = Scenes::FindObject("button_yes_home");
    ASSERT_TRUE(home && home->IsActive()) << "the pause menu shows no TOWN";
    const Ref<ActionFlow> leaving = home->GetComponent<UIRadialButton>()->activatedAction;
    player.PressUntil(kRight, *home, [&] { return leaving->IsRunning() || !home->IsActive(); });
    ASSERT_TRUE(stage.RunUntil([] { return Stage::Arrived("townhub"); }, 30.0f)) << "TOWN did not lead home";
    EXPECT_FALSE(GameManager::Instance()->IsMenuVisible()) << "the pause menu is still open";
    EXPECT_TRUE(player.WaitUntil(IsShown, 5.0f)) << "the hub stays dark after the range";
    if (const Ref<Object> again = Scenes::FindObject("RangeStation")) player.Face(again->Position());
    player.LookAt(Head() + Flattened(Camera::Main()->Forward()) * 5.0f);
    Keep("home");
    stage.ExpectFaults(0);
}

}  // namespace
}  // namespace qh
