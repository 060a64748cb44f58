/*
 * Runs a watching avatar in a simulated room of three clients and alone on one stage, then
 * exercises the picker of camera points with no network at all. The room tests act on one client,
 * let the room run, and compare what each client then holds. Actor numbers are one above the
 * room's client indices, so client 0 is actor 1 and client 2 is actor 3. Lookups through static
 * lists such as allSpectators belong inside a room callback, where they answer for the client
 * being run.
 */
#include "engine/net/network.h"
#include "game/avatar/avatar_player.h"
#include "game/avatar/avatar_spectator.h"
#include "game/avatar/spectator_camera_manager.h"
#include "game/avatar/spectator_extensions.h"
#include "game/match/spawning/spawn_manager.h"
#include "game/weapons/damage/damage_params.h"
#include "support/hands.h"
#include "support/room.h"

namespace qh {
namespace {

/// Three clients: client 0, the master, watches; clients 1 and 2 play.
class Spectators : public testing::Test {
protected:
    void SetUp() override {
        room.Each([&](Stage& stage) {
            AddHands(stage);
            // It sees each hand-off of the master role through.
            stage.Add(R"({"NetManager": {"connectOnStartUp": false, "autoDropInPlayers": false}})");
        });
        room.Join();
        // Each client spawns just its own avatar and receives the other two over the network. The
        // watcher stands at the origin, the players at x = 2 and x = 4.
        room.Each([&] {
            if (room.Me() == 0) {
                Network::Instantiate("Spectator/Spectator_01", kZero, kIdentity,
                                     {int(CharacterVariation::Outlaw_01), true, false});
            } else {
                Network::Instantiate("Player/Player_Male", Vec3(float(room.Me()) * 2.0f, 0.0f, 0.0f), kIdentity);
            }
        });
        // The tests dereference the spectator without a check, so no test may start before all
        // three avatars have arrived on each client.
        ASSERT_TRUE(room.Until([] { return AvatarBase::allAvatars.Count() == 3; }));
        room.Run(0.2f);
    }
    // Gives null while the current client has no spectator yet; SetUp's wait rules that out for
    // the tests below.
    static Ref<AvatarSpectator> Spectator() {
        return AvatarSpectator::allSpectators.IsEmpty() ? nullptr : AvatarSpectator::allSpectators[0];
    }

    Room room{3, {.delayMs = 30}};
};

TEST_F(Spectators, OnlyTheWatcherIsMarkedAndItPassesTheMasterRoleToTheFirstPlayer) {
    EXPECT_TRUE(room.Until([] {
        const Ref<NetPlayer> master = Network::Client().MasterClient();
        return master && master->ActorNumber() == 2;
    }));
    // A further second lets a late or repeated hand-off show itself, so the checks below prove
    // that the role has settled and not merely passed through actor 2.
    room.Run(1.0f);
    room.Each([&](Stage& stage) {
        ASSERT_EQ(AvatarSpectator::allSpectators.Count(), 1);
        EXPECT_EQ(Spectator()->OwnerPlayer()->ActorNumber(), 1);
        EXPECT_EQ(AvatarSpectator::LocalSpectator() == Spectator(), room.Me() == 0);
        for (const Ref<NetPlayer>& player : Network::Client().Players()) {
            EXPECT_EQ(SpectatorExtensions::IsSpectator(player), player->ActorNumber() == 1) << player->ActorNumber();
        }
        EXPECT_EQ(Network::Client().MasterClient()->ActorNumber(), 2) << "the role stays with a player";
        EXPECT_EQ(stage.log.Count("UNABLE to transfer host"), 0) << "nobody else asks to hand it on";
        EXPECT_EQ(AvatarPlayer::GetNumPlayers(), 2);
    });

    // When that player vanishes the server gives the role to the watcher, the longest present, who passes it on.
    room.Kill(1);
    // Kill takes a client index, so actor 2 is the one that went. Actors 1 and 3 remain, and 3
    // must end up as master.
    EXPECT_TRUE(room.Until(
        [] {
            const Ref<NetPlayer> master = Network::Client().MasterClient();
            return Network::Client().Players().size() == 2 && master && master->ActorNumber() == 3;
        },
        8.0f));
    room.Run(1.0f);
    room.Each([&] { EXPECT_EQ(Network::Client().MasterClient()->ActorNumber(), 3) << room.Me(); });
}

TEST_F(Spectators, AWatcherTakesNoHarmAndShowsItselfWhenItSpawnsButNotAtAStrangersWord) {
    // A lethal hit from a player, on the player's client and on every other; then the room has its say.
    room.Each([&] {
        const Ref<AvatarBase> shooter = AvatarPlayer::FindByActorID(2);
        // The hit is five times the watcher's 10000 health, so unchanged health cannot mean that
        // it merely survived.
        DamageParams hit(shooter, WeaponType::Dynamite, 50000.0f, shooter->Position(), Spectator()->Position());
        EXPECT_FALSE(Spectator()->OnDamaged(hit));
    });
    room.Run(0.5f);
    room.Each([&] {
        EXPECT_EQ(Spectator()->health, 10000.0f);
        EXPECT_FALSE(Spectator()->IsDead());
        EXPECT_FALSE(Network::CallCounts().contains("OnDamageDealt") || Network::CallCounts().contains("OnKillPlayer"));
        EXPECT_FALSE(Spectator()->IsVisible()) << "it starts hidden";
    });

    room.On(0, [&] { Spectator()->SendSpawnPosition(0, {0, 0, 10}, kIdentity); });
    // Client 0 is exempt because the wait concerns how the watcher looks to the others.
    EXPECT_TRUE(room.Until([&] { return room.Me() == 0 || Spectator()->IsVisible(); }));
    room.On(0, [&] {
        EXPECT_TRUE(Spectator()->DefaultCameraRigTransform()->IsWithin(Spectator()->GetObject()))
            << "the watcher carries its camera";
    });
    room.Run(0.3f);
    room.Each([&] { EXPECT_THAT(Spectator()->Position(), IsNear({0, 0, 10}, 0.05f)); });

    // Client 2 does not own the watcher. The run that follows gives a figure time to shrink away,
    // so a wrongly obeyed event would be seen by the check.
    room.On(2, [&] { Spectator()->netView->CallByName("OnSpectatorEVent", To::All, {int(3)}); });
    room.Run(1.5f);
    room.Each([&] { EXPECT_TRUE(room.Me() == 0 || Spectator()->IsVisible()) << "only its owner hides it"; });
    room.On(0, [&] { Spectator()->Hide(); });
    EXPECT_TRUE(room.Until([&] { return !Spectator()->IsVisible(); }));
}

TEST(SpectatorFigures, GrowOnEveryAxisAtOnceAndHaveShrunkAwayBeforeTheyAreSwitchedOff) {
    Stage stage;
    AddHands(stage);
    // An offline room lets Network::Instantiate work on a lone stage.
    Network::Client().SetOffline(true);
    Network::Client().JoinOrCreateRoom("alone", {});
    AvatarSpectator& spectator = *Network::Instantiate("Spectator/Spectator_01", kZero, kIdentity,
                                                       {int(CharacterVariation::Outlaw_01), true, false})
                                      ->GetComponent<AvatarSpectator>();
    stage.Step(2);
    Object& figure = *spectator.GetObject().Find("Model");

    spectator.PlayAnim(AvatarSpectator::AnimState::Show);
    // At 5 a second, 0.35 s allows 1.75 of growth on an axis, enough only if all three axes grow
    // together and not in turn.
    stage.Run(0.35f);
    EXPECT_THAT(figure.LocalScale(), IsNear(Vec3(spectator.defaultScale), 0.001f)) << "5 a second on each axis";

    spectator.PlayAnim(AvatarSpectator::AnimState::Hide);
    // Holds the scale of the last frame in which the figure was visible: the predicate returns
    // before overwriting it once the figure is off. A figure switched off too early would leave a
    // scale well above zero here.
    Vec3 lastShown = figure.LocalScale();
    ASSERT_TRUE(stage.RunUntil(
        [&] {
            if (!spectator.IsVisible()) return true;
            lastShown = figure.LocalScale();
            return false;
        },
        2.0f));
    EXPECT_THAT(lastShown, IsNear(kZero, 0.001f));
}

/// Points at the world's origin, n of them, switched without fades.
SpectatorCameraManager& CameraPoints(Stage& stage, int n) {
    // The names made here and the references below must match, as the manager finds its points by
    // name. Doubled braces are fmt's escape for literal ones.
    std::vector<std::string> points;
    for (int i = 0; i < n; ++i) points.push_back(fmt::format(R"({{"name": "Point{}"}})", i));
    std::vector<std::string> refs;
    for (int i = 0; i < n; ++i) refs.push_back(fmt::format(R"("Point{}")", i));
    return stage.Add<SpectatorCameraManager>(
        fmt::format(R"({{"children": [{}], "SpectatorCameraManager": {{"cameraPoints": [{}], "cameraFadeSeconds": 0,
                        "debugIgnoreRoundCheck": true, "cameraSmoothing": 0.2, "smoothAccelerationSeconds": 2}}}})",
                    fmt::join(points, ","), fmt::join(refs, ",")));
}

TEST(SpectatorCameras, AReshuffleNeverShowsThePointJustShownAgainWhereThereIsAnother) {
    Stage stage;
    for (const int n : {1, 2, 3}) {
        SpectatorCameraManager& cameras = CameraPoints(stage, n);
        std::vector<int> shown;
        // Sixty divides evenly by 1, 2 and 3, so the jumps make whole passes over the points for
        // each n.
        for (int jump = 0; jump < 60; ++jump) shown.push_back(cameras.JumpToNextCameraPoint());
        for (size_t i = 0; i < shown.size(); ++i) {
            ASSERT_TRUE(shown[i] >= 0 && shown[i] < n) << n;
            // A new pass starts at each multiple of n. With n = 3, shown[3] is compared with
            // shown[2], the last point of the pass before. A single point has to repeat, so n = 1
            // is left out.
            if (i % size_t(n) == 0 && i > 0 && n > 1) EXPECT_NE(shown[i], shown[i - 1]) << n << " at " << i;
        }
        for (int point = 0; point < n; ++point) EXPECT_EQ(std::ranges::count(shown, point), 60 / n) << n;
        EXPECT_EQ(cameras.CurrentCameraSmoothing(), 1.0f) << "right after a jump";
        // The manager must go before the next size is tried, because a second one removes itself
        // while the first still stands.
        DestroyImmediate(&cameras.GetObject());
    }
}

TEST(SpectatorCameras, AnOverrideShowsBeforeTheRoundAndASecondManagerLeaves) {
    Stage stage;
    SpectatorCameraManager& cameras = CameraPoints(stage, 3);
    cameras.debugIgnoreRoundCheck = false;
    EXPECT_EQ(cameras.CurrentCameraPoint(), -1) << "no round";
    cameras.debugOverrideIndex = 2;
    EXPECT_EQ(cameras.CurrentCameraPoint(), 2);
    // With no acceleration time the configured 0.2 applies at once, instead of being approached
    // from 1.
    cameras.smoothAccelerationSeconds = 0.0f;
    EXPECT_EQ(cameras.CurrentCameraSmoothing(), 0.2f);

    // Held as a Ref because it turns null when the manager is destroyed during the step; a plain
    // reference would dangle.
    const Ref<SpectatorCameraManager> second = &CameraPoints(stage, 1);
    stage.Step();
    EXPECT_FALSE(second);
    EXPECT_EQ(SpectatorCameraManager::Instance(), &cameras);
    EXPECT_TRUE(stage.log.Contains("Additional SpectatorCameraManager detected!"));
}

}  // namespace
}  // namespace qh
