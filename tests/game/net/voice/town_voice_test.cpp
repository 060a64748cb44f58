/*
 * Puts two clients in a town and checks that the second hears the first's simulated tone after
 * arriving and again after both load another scene, but no longer once the first has left the
 * room.
 */
#include "../town.h"
#include "engine/audio/audio.h"
#include "engine/audio/microphone.h"
#include "support/speech.h"

namespace qh {
namespace {

constexpr int kPitch = 450;

TEST(TownVoice, IsHeardFromTheStartAcrossALoadAndOnlyInTheSameRoom) {
    Town town(2, {.delayMs = 30});
    town.Each([&] {
        EXPECT_TRUE(Audio::OpenLoopback());
        if (town.Me() == 0) Microphone::Simulate(Tone(kPitch));
    });
    const auto isHeard = [&] {
        return town.On(1, [](Stage& stage) {
            EXPECT_TRUE(stage.RunUntil([] { return Audio::MasterVolume() == 1.0f; })) << "the scene fades in";
            // This first stretch is dropped, so sound still on its way from before a change stays
            // out of the 0.2 seconds measured.
            Listen(stage, 0.6f);
            return AmplitudeAt(kPitch, Listen(stage, 0.2f)) > 0.02f;
        });
    };
    town.Arrive({0, 1});
    EXPECT_TRUE(isHeard());

    town.Each([](Stage& stage) { stage.Load("range"); });
    EXPECT_TRUE(isHeard());

    town.On(0, [] {
        NetManager::ignoreReconnectToMaster = true;
        NetManager::LeaveRoom(false);
    });
    EXPECT_FALSE(isHeard());
}

}  // namespace
}  // namespace qh
