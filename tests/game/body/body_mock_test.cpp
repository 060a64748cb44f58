/*
 * Builds a mock with a spawn point, an eye, a hand and a figure in one scene, waits for the
 * harness to report its set-up, compares the body's poses with those anchors, then kills and
 * revives the body by key.
 */
#include "body.h"
#include "engine/window/keys.h"
#include "game/avatar/avatar_player.h"
#include "game/body/avatar_body_mock.h"
#include "game/match/spawning/spawn_point.h"

namespace qh {
namespace {

void Tap(Stage& stage, KeyCode key) {
    DeskInput input;
    input.Press(key);
    // The empty input after the first step lets the key go, so a tap leaves nothing held for the
    // next one.
    Keys::Feed(input);
    stage.Step();
    Keys::Feed({});
    stage.Step();
}

TEST(BodyMock, DrivesItsBodyWithoutANetworkAndKillsAndRespawnsItFromTheKeys) {
    Stage stage;
    Object& mock = stage.Add(R"({"name": "Mock", "children": [
        {"name": "Spawn", "position": [2, 0, 3], "rotation": [0, 90, 0], "SpawnPoint": {}},
        {"name": "Eye", "position": [2.1, 1.7, 3.1]}, {"name": "Hand", "position": [2.4, 1.3, 3.3]},
        {"template": "Humanoid/Body", "name": "Figure", "NetView": {}, "AvatarPlayer": {}}],
        "AvatarBodyMock": {"spawnPoint": "/Spawn", "avatarBody": "/Figure", "centerEyeAnchor": "/Eye",
                           "rightHandAnchor": "/Hand"}})");
    AvatarBodyMock& harness = *mock.GetComponent<AvatarBodyMock>();
    AvatarBody& body = *harness.avatarBody;
    EXPECT_FALSE(harness.gunFigher->IsEnabled());
    // Set-up may take several frames, so the poses are compared only once the flag is up.
    ASSERT_TRUE(stage.RunUntil([&] { return harness.setup; }, 1.0f));
    stage.Step(2);
    EXPECT_THAT(body.Position(), IsNear({2, 0, 3}));
    EXPECT_THAT(body.centerEyeProxy->Position(), IsNear({2.1f, 1.7f, 3.1f}));
    EXPECT_THAT(body.rightHandProxy->Position(), IsNear({2.4f, 1.3f, 3.3f}));

    Tap(stage, KeyCode::K);
    EXPECT_FALSE(body.isAlive);
    Tap(stage, KeyCode::R);
    EXPECT_TRUE(body.isAlive);
}

}  // namespace
}  // namespace qh
