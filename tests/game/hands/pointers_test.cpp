/*
 * Plays a simulated player's hands, sticks and cursor through a stage and checks how teleporting,
 * the fence, lasers, finger tips, triggers and swipes answer. HubTeleport works in a loaded level,
 * since landing depends on real ground; Pointers has bare hands and an avatar, and its tests add
 * the objects they need. The tests at the end build a stage of their own. Input is set first and
 * frames are stepped after it, because the checks read what those frames made of it.
 */
#include "engine/animation/clip_player.h"
#include "engine/audio/mixer.h"
#include "engine/physics/collider.h"
#include "engine/render/effects/particle_system.h"
#include "engine/render/effects/ribbon_renderer.h"
#include "engine/window/keys.h"
#include "engine/xr/tracked_rig.h"
#include "game/app/game_manager.h"
#include "game/hands/hand_controller.h"
#include "game/hands/pointers/camera_recenter_node.h"
#include "game/hands/pointers/finger_tip.h"
#include "game/hands/pointers/hand_trigger.h"
#include "game/hands/pointers/input_handler.h"
#include "game/hands/pointers/laser_pointer.h"
#include "game/hands/pointers/teleport_pointer.h"
#include "game/hands/pointers/virtual_fence.h"
#include "game/match/spawning/spawn_manager.h"
#include "game/match/spawning/spawn_point.h"
#include "game/presentation/screen/screen_fader.h"
#include "support/hands.h"
#include "support/player.h"

namespace qh {
namespace {

using enum Controller;
using namespace testing;

// Stands the player at the origin of the hub with teleporting switched on. The level has to be
// loaded and the avatar spawned before the body moves it and looks for the left hand's pointer, so
// the order in the constructor matters.
class HubTeleport : public Test {
protected:
    HubTeleport() {
        stage.Load("townhub");
        stage.Step(2);
        GameManager::Instance()->EnableLocomotion = true;
        // The hub drops the local player in once it has its room.
        EXPECT_TRUE(stage.RunUntil([] { return AvatarPlayer::LocalPlayerHasSpawned(); }, 2.0f));
        avatar = AvatarPlayer::GetLocalAvatar();
        EXPECT_TRUE(avatar && avatar->Body()) << "the player in its figure";
        // It arrives at one of the hub's points, chosen at random; the aims below are from the middle of the street.
        avatar->Teleport(kZero);
        stage.Step(2);
        pointer = HandOf(Left).GetComponentInChildren<TeleportPointer>();
        // A toggle, not a setter: this first call switches teleporting on, and a second one, as in
        // the test of cancelling, switches it off again.
        TeleportPointer::ToggleTeleport();
        // Subscribed after the toggle, so anything that call raises is not recorded, and a list
        // that is still empty means that no aim has begun.
        TeleportPointer::OnTeleportActive.Subscribe(&stage, [this](bool active) { events.push_back(active); });
    }

    // The stick keeps its value until the next call. Tilt({}) therefore is the letting go, and
    // that is what carries out a teleport.
    void Tilt(Vec2 stick) {
        player.State()[Left].stick = stick;
        stage.Step(2);
    }
    // The target lies ten times the direction away from where the hand is now, so the direction
    // need not have unit length.
    void AimAlong(Vec3 direction) { player.Aim(Left, HandOf(Left).Position() + 10.0f * direction); }
    Object& Ring() { return *pointer->GetObject().Find("valid_ring"); }
    LineRenderer& Line() { return *pointer->GetComponent<LineRenderer>(); }

    Stage stage;
    Player player;
    Ref<AvatarPlayer> avatar;
    Ref<TeleportPointer> pointer;
    std::vector<bool> events;
};

TEST_F(HubTeleport, LandsOnlyOnWalkableGround) {
    const std::pair<const char*, Vec3> refused[] = {{"the livery's wall", {1.0f, 0.15f, -0.1f}},
                                                    {"the desert beyond the street", {0.0f, 0.6f, -1.0f}}};
    for (const auto& [what, direction] : refused) {
        AimAlong(direction);
        Tilt({0.0f, 1.0f});
        // The line is drawn for a refused aim as well. Only the ring tells whether letting go
        // would move the player.
        EXPECT_TRUE(Line().IsEnabled()) << what;
        EXPECT_FALSE(Ring().IsActive()) << what;
        Tilt({});
        EXPECT_THAT(avatar->Position(), IsNear(kZero, 0.05f)) << what;
    }

    AimAlong(kForward);
    // Pulling the stick back aims just as pushing it forward does above.
    Tilt({0.0f, -1.0f});
    ASSERT_TRUE(Ring().IsActive());
    // Read while the aim lasts: letting go hides the ring, and the landing is measured against
    // this place.
    const Vec3 ring = Ring().Position();
    EXPECT_NEAR(Distance(Line().points[0], Line().points[1]), 0.6f, 0.01f);
    Tilt({});
    EXPECT_THAT(avatar->Position(), IsNear(ring, 0.2f));
    EXPECT_NEAR(avatar->Position().y, 0.01f, 1e-3f);
    EXPECT_GT(avatar->Position().z, 8.0f);
    EXPECT_FALSE(Line().IsEnabled() || Ring().IsActive());
    // The body could arrive and leave the camera behind, so the eye is compared too. Both places
    // are flattened because the eye is at head height and the ring on the ground.
    const Object& eye = *avatar->CameraRig()->centerEyeAnchor;
    EXPECT_THAT(Flattened(eye.Position()), IsNear(Flattened(ring), 0.2f)) << "the player looks from there";
    // Three seconds give a fall or a slide time to show, which the check straight after the jump
    // could not.
    stage.Run(3.0f);
    EXPECT_TRUE(avatar->IsGrounded()) << "and stands there";
    EXPECT_THAT(avatar->Position(), IsNear(ring, 0.2f));
}

TEST_F(HubTeleport, NeedsLocomotionAndAPushAlongTheStickAndIsCancelledBySwitchingItOff) {
    AimAlong(kForward);
    // Two near misses. A stick at 0.9 sideways has only 0.29 along its y axis, which is too
    // little; 0.3 is enough, but locomotion is off by then. Once it is on again, the stick that
    // still stands at 0.3 starts the aim with no new push, so the limit lies between the two
    // values.
    Tilt({0.9f, 0.29f});
    GameManager::Instance()->EnableLocomotion = false;
    Tilt({0.0f, 0.3f});
    EXPECT_THAT(events, IsEmpty());

    GameManager::Instance()->EnableLocomotion = true;
    stage.Step(2);
    ASSERT_TRUE(Ring().IsActive());
    // Switched off in the middle of an aim. The aim must end here, with its false event, so that
    // letting go of the stick afterwards moves nobody.
    TeleportPointer::ToggleTeleport();
    stage.Step(2);
    Tilt({});
    EXPECT_THAT(events, ElementsAre(true, false));
    EXPECT_FALSE(Line().IsEnabled());
    EXPECT_THAT(avatar->Position(), IsNear(kZero, 0.05f));
}

// Sits on the object that a HandTrigger names as its target and counts the enter calls that reach
// it, one for each time the trigger fires.
struct TouchCounter : Component {
    void OnTriggerEnter(Collider&) override { ++count; }
    int count = 0;
};

// Hands and a bare avatar without a level, so nothing but the objects a test adds can be hit,
// touched or spawned at.
class Pointers : public Test {
protected:
    Pointers() {
        AddHands(stage);
        SpawnBareAvatar(stage);
    }

    Stage stage;
    Player player;
};

TEST_F(Pointers, TheFenceDarkensForTheHeadAndDullsSoundForAHandToo) {
    GameManager::Instance()->outOfBoundsSnapshot = MixerSnapshot::Find("OutOfBounds");
    Scenes::Find<VirtualFence>()->GetObject().SetActive(false);  // the rig's own, for this one alone
    // The curve is a straight line from 0 to 1, which makes the effect equal to the nearness and
    // lets the expected fade be worked out by hand.
    Object& fence =
        stage.Add(R"({"template": "Hands/VirtualFence", "VirtualFence": {"effectsCurve": [[0, 0], [1, 1]]}})");
    stage.Step(2);
    // The fence is centred on the origin, so half its width is the x at which its wall stands.
    const float wall = fence.LocalScale().x / 2.0f;
    const auto fade = [] { return ScreenFader::GetOverride(FadeOverlay::VirtualFence); };
    const auto muffle = [] { return Mixer::EffectOf(MixerGroup::Find("Effects")).muffle; };
    EXPECT_EQ(muffle(), 0.0f);

    // Only the hand is past the wall, by 0.1 m. The sound is dulled, but the view stays clear
    // because the head is still inside.
    player.Reach(Right, {wall + 0.1f, 1.5f, 0.0f});
    stage.Step();
    EXPECT_EQ(fade(), 0.0f);
    EXPECT_GT(muffle(), 0.5f);

    // A head 0.25 m short of the wall is at nearness 0.5, a fade of 0.475. One metre beyond the
    // opposite wall the nearness is held at 1, a fade of 0.95, and the negative x shows that both
    // sides count.
    for (const auto& [x, nearness] : {std::pair{wall - 0.25f, 0.5f}, {-wall - 1.0f, 1.0f}}) {
        player.State().head.position.x = x;
        stage.Step(2);
        EXPECT_NEAR(fade(), nearness * 0.95f, 0.01f);
    }
    EXPECT_FALSE(fence.GetComponent<Renderer>()->IsEnabled());

    // The head is still outside when the fence goes, so the fence itself has to take back the
    // darkness and the dulled sound; otherwise both would outlast it.
    DestroyImmediate(fence);
    stage.Step();
    EXPECT_EQ(fade(), 0.0f);
    EXPECT_EQ(muffle(), 0.0f);
}

TEST_F(Pointers, TheFenceGoesWhereThePlayerSpawnsAndRespawnsUnlessItStaysPut) {
    // The points differ in place and in heading, so a fence that took over only one of the two, or
    // went to the wrong point, would fail isAt.
    stage.Add(R"({"name": "Points", "children": [
        {"name": "Porch", "position": [3, 0, 2], "rotation": [0, 90, 0], "SpawnPoint": {}},
        {"name": "Yard", "position": [-4, 0.5, 6], "rotation": [0, 200, 0], "SpawnPoint": {}}]})");
    stage.Add(R"({"name": "Spawns", "NetView": {}, "SpawnManager": {}})");
    const Object& follows = stage.Add(R"({"template": "Hands/VirtualFence"})");
    const Object& stays =
        stage.Add(R"({"template": "Hands/VirtualFence", "VirtualFence": {"autoPositionRespawn": false}})");
    stage.Step();
    const auto point = [](int index) -> Object& { return SpawnManager::GetSpawnPoint(index)->GetObject(); };
    const auto isAt = [](const Object& fence, const Object& place) {
        return Distance(fence.Position(), place.Position()) < 0.001f &&
               Angle(fence.Rotation(), place.Rotation()) < 0.1f;
    };

    AvatarPlayer& avatar = *AvatarPlayer::GetLocalAvatar();
    avatar.SpawnAt(0, false);
    EXPECT_TRUE(isAt(follows, point(0)));
    // The two calls together make up one respawn here, and the fence is compared only after both.
    avatar.RespawnAt(1, false);
    avatar.OnRespawn(false, false);
    EXPECT_TRUE(isAt(follows, point(1)));
    // This fence has been through the same spawn and respawn, and is still at the origin, where it
    // was added.
    EXPECT_THAT(stays.Position(), IsNear(kZero));
}

TEST_F(Pointers, TheLaserOfTheActiveControllerMarksItsHitAndKeepsTheDistanceOnAMiss) {
    // The centre is at z 2.5 and the near face half a metre closer, which gives the z of 2.0 that
    // the hit and the beam's end are checked against.
    stage.Add(R"({"position": [0, 1.5, 2.5], "BoxCollider": {}})");
    HandController::ChangeHandConfiguration(false, true, false, HandController::HandConfigurationChange::Nothing,
                                            HandModelChange::Nothing, "test", true);
    player.Aim(Right, {0.0f, 1.5f, 2.0f});
    player.Wait(1.0f);
    LaserPointer& laser = *HandController::RightLaserPointer();
    const auto alpha = [](LaserPointer& of) {
        return of.beam->GetComponent<Renderer>()->OwnMaterial()->GetFloat("_Alpha");
    };
    // Kept from the hit, to be compared with the length of the beam once it points at nothing.
    const float distance = Distance(laser.Position(), laser.muzzle->Position());
    EXPECT_THAT(laser.Position(), IsNear({0.0f, 1.5f, 2.0f}, 0.02f));
    EXPECT_NEAR(laser.beam->GetComponent<Renderer>()->WorldBounds().Max().z, 2.0f, 0.02f);
    EXPECT_GT(alpha(laser), 0.5f);
    EXPECT_EQ(alpha(*HandController::LeftLaserPointer()), 0.0f);

    // This aim passes the box by. The laser should stay about as long as it was, grow faint and
    // show no particles, since there is no hit to mark.
    player.Aim(Right, {5.0f, 3.0f, 2.0f});
    player.Wait(0.5f);
    EXPECT_NEAR(Distance(laser.Position(), laser.muzzle->Position()), distance, 0.3f);
    EXPECT_LT(alpha(laser), 0.21f);
    EXPECT_THAT(laser.GetComponentInChildren<ParticleSystem>()->Particles(), IsEmpty());
}

TEST_F(Pointers, EachHandHasItsFingerTipWhosePointerStaysOffOnceSwitchedOff) {
    EXPECT_TRUE(FingerTip::Get(FingerTipType::Right)->IsWithin(HandOf(Right).GetObject()));
    Object& tip = *FingerTip::Get(FingerTipType::Left);
    EXPECT_TRUE(tip.IsWithin(HandOf(Left).GetObject()));
    FingerTip::EnablePointer(FingerTipType::Left, true);
    EXPECT_TRUE(tip.Find("laser_pointer")->IsActive());
    FingerTip::EnablePointer(FingerTipType::Left, false);
    // Half a second of frames shows that the pointer stays off, and is not switched on again by a
    // later update.
    stage.Run(0.5f);
    EXPECT_FALSE(tip.Find("laser_pointer")->IsActive());
}

TEST_F(Pointers, AHandTriggerFiresWhenAHandArrivesAndWaitsForOneThatWasThere) {
    Types::Register<TouchCounter>();
    const Vec3 button{0.0f, 1.5f, 0.8f};
    // The left hand is in place before the trigger exists. With dontActivateOnEnable it does not
    // count, and while it stays it keeps the visiting right hand from counting too, so the count
    // is 0 even after both have gone.
    player.Reach(Left, button);
    HandTrigger& trigger = stage.Add<HandTrigger>(R"({"position": [0, 1.5, 0.8], "SphereCollider": {"radius": 0.05},
                                                     "HandTrigger": {"dontActivateOnEnable": true}})");
    trigger.triggerObject = Object::Create("Target");
    // A reference into the component, so each check below reads the count as it is by then.
    const int& count = trigger.triggerObject->AddComponent<TouchCounter>().count;
    const auto visit = [&](Controller hand) {
        player.Reach(hand, button);
        player.Rest(hand);
    };
    visit(Right);
    player.Rest(Left);
    EXPECT_EQ(count, 0);

    // The left hand comes to an empty trigger and fires it, for a count of 1. The right hand comes
    // and goes while the left one is still there, and is passed over.
    player.Reach(Left, button);
    visit(Right);
    player.Rest(Left);
    EXPECT_EQ(count, 1);

    // The right hand fires at once, for 2. The left one has to wait, and fires as the right one
    // leaves, for 3.
    player.Reach(Right, button);
    player.Reach(Left, button);
    player.Rest(Right);
    player.Rest(Left);
    EXPECT_EQ(count, 3) << "the left hand counts once the right one has gone";

    // The three earlier firings do not use up the one that is allowed: the right hand still gets
    // through, for 4, and the left hand after it does not.
    trigger.useOnce2 = true;
    visit(Right);
    visit(Left);
    EXPECT_EQ(count, 4);
}

TEST_F(Pointers, AButtonPlaysItsClipAndIsDeafUntilThatIsOver) {
    ClipPlayer& clips = stage.Add<ClipPlayer>(R"({"ButtonActivatedAnimation": {"button": "ButtonX"},
                                                 "ClipPlayer": {"clip": {"length": 1}}})");
    // ButtonX is the first button of the left controller, so the same button on the right one must
    // do nothing.
    player.Press(Right, Button::One);
    EXPECT_FALSE(clips.IsPlaying());
    player.Press(Left, Button::One);
    EXPECT_TRUE(clips.IsPlaying());
    // Stopping the clip does not make the button listen again. Its deafness lasts as long as the
    // clip would have, one second, which is why the press after 1.1 s works.
    clips.Stop();
    player.Press(Left, Button::One);
    EXPECT_FALSE(clips.IsPlaying());
    player.Wait(1.1f);
    player.Press(Left, Button::One);
    EXPECT_TRUE(clips.IsPlaying());
}

TEST(HandVolumes, AHandDrawsItsTrailUntilItLeaves) {
    Stage stage;
    Player player;
    Object& rig = stage.Add(R"({"template": "Player/DefaultPlayerCamera", "overrides": {
        "TrackingSpace/RightHandAnchor": {"children": [{"name": "Trail", "ParticleSystem": {}}]}}})");
    stage.Add(R"({"position": [0, 1.5, 0.8], "SphereCollider": {"radius": 0.1}, "HandVolume": {}})");
    const ParticleSystem& trail = *rig.FindDescendant("Trail")->GetComponent<ParticleSystem>();
    // Two visits, because a trail that could be started only once would pass a single one.
    for (int visit = 0; visit < 2; ++visit) {
        player.Reach(Right, {0.0f, 1.5f, 0.8f});
        EXPECT_TRUE(trail.emissionEnabled);
        player.Rest(Right);
        EXPECT_FALSE(trail.emissionEnabled);
    }
}

TEST(CameraRecenterNodes, TheLastTakesThePlaceOfTheFirst) {
    Stage stage;
    EXPECT_FALSE(CameraRecenterNode::IsValid());
    std::vector<Ref<Object>> nodes;
    for (int i = 0; i < 3; ++i) nodes.push_back(stage.Add(R"({"CameraRecenterNode": {}})"));
    EXPECT_EQ(CameraRecenterNode::location(), nodes[0]);
    // With the first node off, the place goes to the third, the last one added, and not to the
    // second, which is next in line.
    nodes[0]->SetActive(false);
    EXPECT_EQ(CameraRecenterNode::location(), nodes[2]);
}

TEST(Swipes, ADragEndsAsAReleaseAFlickOrASwipe) {
    Stage stage;
    stage.Add(R"({"InputHandler": {}})");
    std::string seen;
    InputHandler::OnRelease.Subscribe(&stage, [&](Vec2) { seen += "release"; });
    // Multiplying by the frame step turns a speed per second into cursor units per frame, so the
    // numbers can be read off the paths. The drag to 130 takes two frames, the move and the
    // release, which makes 65.
    InputHandler::OnFlick.Subscribe(&stage, [&](Vec2, Vec2, float velocity, float) {
        seen += fmt::format("flick {:.0f}", velocity * Time::kFrameStep);
    });
    InputHandler::OnSwipe.Subscribe(&stage,
                                    [&](SwipeDir dir, Vec2, Vec2, float, float) { seen += " " + EnumName(dir); });

    // The diagonal drag is as fast as the one to the right, about 130 units in two frames, but
    // lies between two directions and so names none. The last drag covers 150 units, yet slowly,
    // and is a mere release. As the text is put together in the order of the events, it also shows
    // that a flick is told before its swipe.
    const std::pair<std::vector<Vec2>, const char*> drags[] = {
        {{{100, 0}}, "release"},
        {{{130, 0}}, "flick 65 Right"},
        {{{92, 92}}, "flick 65"},
        {{{0, -150}, {0, -150}}, "flick 150 Down"},  // held still, which doubles the speed
        {{{25, 0}, {50, 0}, {75, 0}, {100, 0}, {125, 0}, {150, 0}}, "release"},
    };
    for (const auto& [path, expected] : drags) {
        seen.clear();
        DeskInput input;
        // Keys are fed before the step that is to read them, and the input moves on to its next
        // frame only after that step.
        const auto frame = [&](Vec2 cursor) {
            input.cursor = cursor;
            Keys::Feed(input);
            stage.Step();
            input.NextFrame();
        };
        input.Press(KeyCode::MouseLeft);
        frame({0, 0});
        for (const Vec2 point : path) frame(point);
        input.Release(KeyCode::MouseLeft);
        // The release has a frame of its own with the cursor at rest on the last point, and that
        // frame counts towards the time of the drag.
        frame(path.back());
        EXPECT_EQ(seen, expected);
    }
}

}  // namespace
}  // namespace qh
