#include <cstdlib>
#include <filesystem>

#include "engine/console/console.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/render/assets/mesh.h"
#include "engine/render/assets/texture.h"
#include "engine/render/render.h"
#include "game/avatar/avatar_player.h"
#include "game/hands/handles/crank.h"
#include "game/hands/handles/gate_handle.h"
#include "game/hands/handles/power_switch.h"
#include "game/hands/handles/pulled_handle.h"
#include "game/hands/handles/rotating_handle.h"
#include "game/match/game_mode.h"
#include "game/motion/dynamic_cloth.h"
#include "game/weapons/props/breakable.h"
#include "game/weapons/props/reactive_surfaces.h"
#include "game/weapons/props/shootable.h"
#include "game/weapons/weapon.h"
#include "support/hands.h"
#include "support/player.h"
#include "support/room.h"

namespace qh {
namespace {

constexpr Controller kRight = Controller::Right;
constexpr Controller kLeft = Controller::Left;

/// With QUILLHAVEN_PICTURE=FILE.png, keeps what this client sees as FILE-VIEW.png.
void Keep(std::string_view view) {
    const char* file = std::getenv("QUILLHAVEN_PICTURE");
    if (!file) return;
    std::filesystem::path path(file);
    Render::SaveScreenshot(
        path.replace_filename(fmt::format("{}-{}{}", path.stem().string(), view, path.extension().string())));
}

void StartPictures(Room& room, int client) {
    if (std::getenv("QUILLHAVEN_PICTURE")) room.On(client, [] { Render::StartOffScreen(); });
}

Ref<Object> Find(std::string_view path) {
    const Ref<Object> object = Scenes::FindObject(path);
    if (!object) ThrowFault("the scene has no {}", path);
    return object;
}

/// The points of the flag's mask that a bullet has holed.
int Holes(const DynamicCloth& cloth) {
    if (!cloth.maskTexture) return 0;
    const Texture& mask = *cloth.maskTexture;
    int holes = 0;
    for (int y = 0; y < mask.Height(); ++y) {
        for (int x = 0; x < mask.Width(); ++x) holes += mask.GetPixel(x, y).a < 0.5f ? 1 : 0;
    }
    return holes;
}

/// Shoots at the point with whichever drawn gun still has a round, until `done` holds; false when it never does.
bool ShootUntil(Player& player, Vec3 point, const std::function<bool()>& done, int shots = 3) {
    for (int shot = 0; shot < shots && !done(); ++shot) {
        const Ref<Weapon> right = HandOf(kRight).CurrentItem().As<Weapon>();
        const bool spare = HandOf(kLeft).HoldingWeapon();
        const Controller hand = (right && !right->IsEmpty()) || !spare ? kRight : kLeft;
        player.Face(point);
        player.PullAt(hand, point);
        player.WaitUntil(done, 0.6f);
    }
    return done();
}

/// Walks to stand `back` metres before the point, on the side that `from` gives, and faces it.
void Approach(Player& player, Vec3 point, Vec3 from, float back = 0.55f) {
    const Vec3 stand = point + Normalized(Flattened(from)) * back;
    ASSERT_TRUE(player.WalkTo(Vec3(stand.x, 0.0f, stand.z), 0.25f, 40.0f))
        << fmt::format("could not walk to {}", point);
    player.Face(point);
}

void Grab(Player& player, const Grabbable& item) {
    player.Reach(kRight, item.Handle() ? item.Handle()->Position() : item.Position());
    player.Grip(kRight);
}

/// Draws the hand straight along `way` for so many metres.
void Pull(Player& player, Vec3 way, float metres) {
    const Vec3 from = HandOf(kRight).Position();
    for (int step = 1; step <= 5; ++step) player.Reach(kRight, from + way * metres * (float(step) / 5.0f));
    player.Wait(0.2f);
}

/// Takes the hand round `centre`, twenty degrees at a time.
void Swing(Player& player, Vec3 centre, Vec3 axis, float degrees) {
    const Vec3 arm = HandOf(kRight).Position() - centre;
    const int steps = CeilToInt(std::abs(degrees) / 20.0f);
    for (int step = 1; step <= steps; ++step)
        player.Reach(kRight, centre + AngleAxis(degrees * float(step) / float(steps), axis) * arm);
    player.Wait(0.3f);
}

void LetGo(Player& player) {
    player.Release(kRight);
    player.Rest(kRight);
}

/// Two players at the hub's fair, each a client process with the real server between them. One holds START on the
/// target range and, in its round, shoots the gallery past the targets: a can off its crate, the keg, which bursts,
/// a hinge of the sign, the wisp, which fades, and the flag, which is holed; the other sees the flag sway in the wind.
TEST(TheFairsGallery, IsShotInTheTargetRangesRoundAndItsFlagSwaysAndIsHoled) {
    Room room(2);
    room.Boot();
    StartPictures(room, 1);
    room.Run(2.0f);
    room.ExpectAllWell();

    room.On(0, [] {
        const Ref<Object> start = Find("Fair/RangeStand/Start");
        Player player;
        ASSERT_TRUE(player.WalkTo(start->Position() - start->Forward() * 1.0f - Vec3(0.0f, 1.2f, 0.0f), 0.4f));
        player.Face(start->Position());
        player.PullAt(kRight, start->Find("trigger")->Position(), 1.5f);
    });
    ASSERT_TRUE(
        room.Until([] { return GameMode::IsType(GameModeType::TargetPractice) && GameMode::RoundStarted(); }, 5.0f))
        << "START has not opened the range";

    // The other player watches from beside the stand; the flag flies in the wind on his client too.
    room.On(1, [] {
        Player player;
        const Ref<Object> stand = Find("Fair/RangeStand");
        ASSERT_TRUE(player.WalkTo(stand->Position() + Vec3(0.0f, 0.0f, -2.0f), 0.5f));
        player.LookAt(Find("Gallery/Drum")->Position() + Vec3(0.0f, 1.6f, 0.0f));
        const DynamicCloth& flag = *Find("Gallery/Flag/Cloth")->GetComponent<DynamicCloth>();
        ASSERT_TRUE(flag.Simulates()) << "the flag is not simulated";
        const std::vector<Vec3> before = flag.verts;
        player.Wait(1.0f);
        ASSERT_EQ(flag.verts.size(), before.size());
        float moved = 0.0f;
        for (size_t i = 0; i < before.size(); ++i) moved = std::max(moved, Distance(before[i], flag.verts[i]));
        EXPECT_GT(moved, 0.01f) << "the flag hangs still in the wind";
        Keep("gallery");
    });

    room.On(0, [] {
        Player player;
        const Ref<Object> stand = Find("Fair/RangeStand");
        ASSERT_TRUE(player.WalkTo(stand->Position(), 0.4f));
        player.Draw(kRight);
        player.Draw(kLeft);
        ASSERT_TRUE(HandOf(kRight).HoldingWeapon()) << "no gun drawn";

        const Ref<Shootable> can = Find("Gallery/Cans")->GetComponentInChildren<Shootable>();
        ASSERT_TRUE(can) << "the gallery's crate has no cans";
        const Vec3 onTheCrate = can->Position();
        EXPECT_TRUE(ShootUntil(player, onTheCrate + Vec3(0.0f, 0.08f, 0.0f), [&] {
            return Distance(can->Position(), onTheCrate) > 0.1f;
        })) << "the can was not shot off its crate";

        const Ref<Breakable> keg = Find("Gallery/Keg")->GetComponent<Breakable>();
        const Vec3 kegAt = keg->Position() + Vec3(0.0f, 0.5f, 0.0f);
        EXPECT_TRUE(ShootUntil(player, kegAt, [&] { return !keg || keg->IsDead(); })) << "the keg did not burst";

        const Ref<Object> sign = Find("Gallery/Sign");
        const size_t hinges = sign->GetComponents<HingeJoint>().size();
        ASSERT_EQ(hinges, 2u) << "the sign does not hang from two hinges";
        EXPECT_TRUE(ShootUntil(player, sign->TransformPoint({0.25f, 0.1f, 0.0f}), [&] {
            return sign->GetComponents<HingeJoint>().size() < hinges;
        })) << "a shot did not break a hinge of the sign";

        const Ref<Collider> wisp = Find("Gallery/Wisp")->GetComponent<Collider>();
        EXPECT_TRUE(ShootUntil(player, wisp->GetObject().Position(), [&] { return !wisp->IsEnabled(); }))
            << "the wisp did not fade when shot";

        const DynamicCloth& flag = *Find("Gallery/Flag/Cloth")->GetComponent<DynamicCloth>();
        const int holes = Holes(flag);
        ASSERT_TRUE(flag.clothMesh);
        // It flies in the wind: each shot goes where the middle of the flag, as drawn, is at that moment.
        const int middle = flag.GetParticleIndex(flag.numParticlesWide / 2, flag.numParticlesHigh / 2);
        const auto holed = [&] { return Holes(flag) > holes; };
        for (int shot = 0; shot < 4 && !holed(); ++shot) {
            ShootUntil(player, flag.GetObject().TransformPoint(flag.clothMesh->positions[size_t(middle)]), holed, 1);
        }
        EXPECT_TRUE(holed()) << "the shot flag shows no hole";
    });
    room.On(1, [] { Keep("shot"); });
    room.Each([] { EXPECT_TRUE(Find("Gallery/Wisp")->GetComponent<Floater>()) << "the wisp is gone"; });
    room.ExpectAllWell();
}

/// Two players in the mining camp's lobby, each a client process with the real server between them. One works the
/// camp's handles: the gate, which swings open by itself for both, the chest's drawer, which both see pulled out, the
/// valve, which both see turned, the lever, which lights its lamp, a stroke of the pump, and the winch by the mine,
/// whose two turns raise its weight.
TEST(TheCampsWorks, AreWorkedByHandAndTheOtherPlayerSeesTheGateTheDrawerAndTheValveMove) {
    Room room(2);
    room.Boot("alpine_dm");
    ASSERT_TRUE(room.UntilIn("alpine_dm"));
    StartPictures(room, 0);
    // Crossing the lobby's rings readies the player, and the round that follows brings bots that shoot.
    room.Each([] { ASSERT_TRUE(Console::Run("invulnerable true")); });
    room.Run(1.0f);

    const auto gateAngle = [] { return Angle(Find("Works/Gate/gate_pivot")->Forward(), kForward); };
    room.On(0, [&] {
        Player player;
        const Ref<GateHandle> gate = Find("Works/Gate")->GetComponent<GateHandle>();
        Approach(player, gate->Handle() ? gate->Handle()->Position() : gate->Position(), kBack);
        Grab(player, *gate);
        ASSERT_TRUE(gate->IsGrabbed()) << "the gate was not taken";
        Pull(player, kBack, 0.3f);
        LetGo(player);
    });
    room.Run(4.0f);
    room.Each([&] { EXPECT_NEAR(gateAngle(), 64.0f, 2.0f) << "the gate has not swung open"; });
    room.On(0, [] {
        Player().LookAt(Find("Works/Gate/gate_pivot")->Position() + Vec3(0.5f, -0.4f, -0.6f));
        Keep("gate");
    });

    const auto drawerOut = [] {
        const Ref<SlidingHandle> drawer = Find("Works/Chest/Drawer")->GetComponent<SlidingHandle>();
        return drawer->GetObject().LocalPosition().z;
    };
    room.On(0, [] {
        Player player;
        const Ref<SlidingHandle> drawer = Find("Works/Chest/Drawer")->GetComponent<SlidingHandle>();
        Approach(player, drawer->Position(), kBack, 0.6f);
        Grab(player, *drawer);
        ASSERT_TRUE(drawer->IsGrabbed()) << "the drawer was not taken";
        Pull(player, kBack, 0.4f);
        LetGo(player);
    });
    room.Run(0.3f);
    room.Each([&] { EXPECT_LT(drawerOut(), -0.2f) << "the chest's drawer is not out"; });

    room.On(0, [] {
        Player player;
        const Ref<RotatingHandle> valve = Find("Works/Valve/Valve")->GetComponent<RotatingHandle>();
        Approach(player, valve->Position(), kBack);
        Grab(player, *valve);
        ASSERT_TRUE(valve->IsGrabbed()) << "the valve was not taken";
        Swing(player, valve->Position(), kForward, -50.0f);
        LetGo(player);
    });
    room.Run(0.5f);
    room.Each([] {
        EXPECT_GT(Angle(Find("Works/Valve/Valve")->LocalRotation(), kIdentity), 30.0f) << "the valve is not turned";
    });

    room.On(0, [] {
        Player player;
        const Ref<PowerSwitch> lever = Find("Works/Lever/Pivot/Grip")->GetComponent<PowerSwitch>();
        const Ref<Object> flame = Find("Works/Lever/Lamp")->Find("Flame");
        EXPECT_FALSE(flame->IsActive()) << "the lamp is lit before the lever is pulled";
        Approach(player, lever->Position(), kBack);
        Grab(player, *lever);
        ASSERT_TRUE(lever->IsGrabbed()) << "the lever was not taken";
        Swing(player, lever->pivot->Position(), lever->pivot->Right(), 135.0f);
        EXPECT_TRUE(flame->IsActive()) << "the lever pulled down has not lit the lamp";
        EXPECT_FALSE(lever->IsGrabbed()) << "the lever keeps the hand";
        LetGo(player);
        player.LookAt(flame->Position());
        Keep("lever");

        const Ref<ReloadHandle> pump = Find("Works/Pump/Pump")->GetComponent<ReloadHandle>();
        Approach(player, pump->Position(), kBack);
        const Vec3 home = pump->Position();
        Grab(player, *pump);
        ASSERT_TRUE(pump->IsGrabbed()) << "the pump was not taken";
        Pull(player, kBack, 0.25f);
        EXPECT_GT(Distance(pump->Position(), home), 0.1f) << "the pump's handle did not come out";
        Pull(player, kForward, 0.28f);
        LetGo(player);
        EXPECT_LT(Distance(pump->Position(), home), 0.03f) << "the pump's handle is not home after the stroke";

        // The winch by the mine, whose wheel faces the square.
        const Ref<Crank> crank = Find("Works/Winch/Wheel/Crank")->GetComponent<Crank>();
        const Object& wheel = *crank->GetObject().Parent();
        const Object& weight = *crank->movers[0].mover;
        const float lowest = weight.Position().y;
        Approach(player, wheel.Position(), -wheel.Forward(), 0.6f);
        Grab(player, *crank);
        ASSERT_TRUE(crank->IsGrabbed()) << "the crank was not taken";
        Swing(player, wheel.Position(), wheel.Forward(), -800.0f);
        EXPECT_FALSE(crank->IsGrabbed()) << "the wound crank keeps the hand";
        EXPECT_GT(weight.Position().y, lowest + 0.6f) << "winding did not raise the weight";
        player.LookAt(weight.Position());
        Keep("winch");
        LetGo(player);
    });
    room.ExpectAllWell();
}

}  // namespace
}  // namespace qh
