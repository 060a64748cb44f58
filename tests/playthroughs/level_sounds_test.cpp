#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/audio/sound.h"
#include "engine/render/render.h"
#include "game/avatar/avatar_player.h"
#include "game/match/game_mode.h"
#include "game/match/spawning/spawn_point.h"
#include "game/match/triggers/ready_up_trigger.h"
#include "game/presentation/camera/camera_tracker.h"
#include "playthroughs/senses.h"
#include "support/player.h"
#include "support/room.h"

namespace qh {
namespace {

Ref<AvatarPlayer> Me() {
    return AvatarPlayer::GetLocalAvatar();
}

/// Saves what the player sees into QUILLHAVEN_PICTURE_DIR, when it is set.
void Picture(Player& player, Vec3 lookAt, const char* name) {
    const char* folder = std::getenv("QUILLHAVEN_PICTURE_DIR");
    if (!folder) return;
    player.LookAt(lookAt);
    player.Wait(0.2f);
    Render::SaveScreenshot(std::filesystem::path(folder) / name);
}

/// The express's wheels are heard from the running gear beside the player, wherever on the train he stands: in the
/// lobby on the observation car, across his play area there, and on the express car once the round has taken him
/// there, nearly 40 m on.
TEST(OnTheExpress, TheWheelsClatterFromBelowThePlayerWhereverOnTheTrainHeStands) {
    Room room(1);
    room.On(0, [](Stage& stage) {
        ASSERT_TRUE(Render::StartOffScreen());
        stage.Boot("trainheist");
        Player player([&] { stage.Step(); });
        const SoundRef rails = SoundRef::Find("ambience/rails");
        const auto clatters = [&] {
            return std::ranges::count_if(Sounds::Playing(),
                                         [&](int emitter) { return Sounds::Clip(emitter) == rails.Clip(); });
        };
        // From where the sound comes, against the running gear under the player.
        const auto offBelow = [&] {
            const Vec3 me = Me()->Position();
            return Distance(Sounds::Position(rails.Emitter()), Vec3(me.x, 0.45f, 0.0f));
        };

        ASSERT_TRUE(player.WaitUntil([&] { return Me() && Me()->GetSpawnPoint(); }, 10.0f)) << "no place in the lobby";
        ASSERT_TRUE(player.WaitUntil([&] { return playthrough::IsHeard("ambience/rails"); }, 3.0f))
            << "the train runs silently";
        player.Wait(0.5f);
        EXPECT_EQ(clatters(), 1) << "the clatter plays more than once";
        EXPECT_LT(Me()->Position().x, -30.0f) << "the lobby is on the observation car";
        EXPECT_LT(offBelow(), 0.5f) << "not from under the player in the lobby, at " << Me()->Position().x;
        const int lobbyEmitter = rails.Emitter();
        // Once the scene has come up, along the train and down at the running gear.
        player.Wait(3.0f);
        Picture(player, Me()->Position() + Vec3(8.0f, 0.4f, 2.5f), "train_clatter.png");

        // A step along the car: the same loop goes with him.
        player.StepTo(CameraTracker::position() + Vec3(1.6f, 0.0f, 0.0f));
        player.Wait(0.5f);
        EXPECT_LT(offBelow(), 0.5f) << "the sound stayed behind";
        EXPECT_EQ(rails.Emitter(), lobbyEmitter) << "the loop started again";

        // Ready on a robber's ring: the round takes the player onto the express car in the middle of the train.
        const auto ready = [] { return GameMode::IsValid() && GameMode::Get()->IsAvatarReady(Me()); };
        for (const Ref<ReadyUpTrigger>& ring : Scenes::FindAll<ReadyUpTrigger>()) {
            if (ring->team == Team::Red && !ring->IsTaken()) {
                ASSERT_TRUE(player.StandOn(ring->GetObject(), ready, 3.0f)) << "the ring did not ready the player";
                break;
            }
        }
        ASSERT_TRUE(player.WaitUntil([] { return GameMode::RoundStarted(); }, 15.0f)) << "the round has not started";
        ASSERT_TRUE(
            player.WaitUntil([] { return Me()->GetSpawnPoint() && Me()->GetSpawnPoint()->zoneId == "express"; }, 8.0f))
            << "the round did not start on the express car";
        // The head is where the walk to the ring left it in the room; back to the middle of the place.
        player.Wait(1.5f);
        player.StepTo(Me()->GetSpawnPoint()->Position() + Vec3(0.0f, 1.7f, 0.0f));
        player.Wait(0.5f);
        EXPECT_LT(std::abs(Me()->Position().x), 6.0f) << "not on the express car";
        EXPECT_LT(std::abs(Me()->Position().z), 1.0f) << "not on the express car";
        EXPECT_EQ(clatters(), 1) << "the clatter stopped, or plays twice, on the express car";
        EXPECT_LT(offBelow(), 0.5f) << "not from under the player on the express car";
        EXPECT_GT(Sounds::Gain(rails.Emitter()), 0.04f) << "the clatter is hardly heard";
    });
    room.ExpectAllWell();
}

}  // namespace
}  // namespace qh
