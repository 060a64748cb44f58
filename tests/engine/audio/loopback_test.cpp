/*
 * Plays sounds into a loopback device and measures the level that comes out at the left ear, x,
 * and the right ear, y. Sound time advances as the output is recorded or listened to, so the
 * lengths of those calls add up and decide what is heard next. The last test does without a device
 * and lets the stage's own clock run instead.
 */
#include "engine/audio/microphone.h"
#include "engine/audio/sound_emitter.h"
#include "sound_stage.h"

namespace qh {
namespace {

class Loopback : public testing::Test, public SoundStage {
    // A fatal failure in SetUp keeps the test body from running, so nothing is measured without
    // the device.
    void SetUp() override { ASSERT_TRUE(Audio::OpenLoopback()); }
};

TEST_F(Loopback, ASoundIsLouderInTheNearerEar) {
    hum.PlayAt(kLeft * 2.0f);
    const Vec2 onTheLeft = Listen();
    EXPECT_GT(onTheLeft.x, 2.0f * onTheLeft.y);

    // Facing -x puts it straight ahead, and facing -z on the right.
    head->SetRotation(Euler(0.0f, -90.0f, 0.0f));
    const Vec2 ahead = Listen();
    EXPECT_NEAR(ahead.x / ahead.y, 1.0f, 0.1f);
    head->SetRotation(Euler(0.0f, 180.0f, 0.0f));
    const Vec2 onTheRight = Listen();
    EXPECT_GT(onTheRight.y, 2.0f * onTheRight.x);

    // The sound stays at x = -2, z = 0. Facing +x from z = 3, the listener has it 3 m away on the
    // right.
    head->SetPose({-2.0f, 0.0f, 3.0f}, Euler(0.0f, 90.0f, 0.0f));
    const Vec2 afterWalking = Listen();
    EXPECT_GT(afterWalking.y, 2.0f * afterWalking.x);
}

TEST_F(Loopback, ASoundFallsOffWithDistanceAndComesBack) {
    hum.PlayAt(kForward * 2.0f);
    const float close = Listen().x;
    head->SetPosition(kBack * 6.0f);
    // The distance grows from 2 to 8 m, and the level falls in inverse proportion: 2 / 8 = 0.25.
    EXPECT_NEAR(Listen().x / close, 0.25f, 0.02f);
    head->SetPosition(kBack * 60.0f);
    EXPECT_LT(Listen().x, 1e-4f);
    head->SetPosition(kZero);
    EXPECT_NEAR(Listen().x / close, 1.0f, 0.02f);
}

TEST_F(Loopback, MixerMasterVolumeAndFadesAct) {
    const int emitter = hum.Play();
    const float full = Listen().x;
    ASSERT_GT(full, 0.05f);

    // In decibels, -20 is a factor of 0.1. Each setting is put back before the next, so that a
    // ratio to full shows one effect alone.
    Mixer::SetParameter("effects", -20.0f);
    EXPECT_NEAR(Listen().x / full, 0.1f, 0.005f);
    Mixer::SetParameter("effects", 0.0f);
    Audio::SetMasterVolume(0.5f);
    EXPECT_NEAR(Listen().x / full, 0.5f, 0.01f);
    Audio::SetMasterVolume(1.0f);
    Mixer::SetSnapshot(MixerSnapshot::Find("Dull"));
    EXPECT_LT(Listen().x / full, 0.5f);
    Mixer::SetSnapshot(MixerSnapshot::Find("Plain"));

    Sounds::FadeOut(emitter, 2.0f);
    Record(0.9f);
    // With the 0.9 s recorded, this falls about half way through the 2 s fade.
    EXPECT_NEAR(Listen().x / full, 0.5f, 0.03f);
    Record(1.0f);
    EXPECT_LT(Listen().x, 1e-4f);
    EXPECT_FALSE(Sounds::IsPlaying(emitter));
}

TEST_F(Loopback, AOneShotEndsWhenTheDeviceHasPlayedIt) {
    const int emitter = beep.Play({.delaySecs = 0.5f});
    // The beep lasts about a second after its delay, so it ends near 1.5 s. It is still heard
    // after the 1.1 s recorded here and gone 0.2 s later.
    EXPECT_LT(Listen().x, 1e-4f);
    Record(1.1f);
    EXPECT_GT(Listen().x, 0.05f);
    EXPECT_TRUE(Sounds::IsPlaying(emitter));
    Record(0.2f);
    EXPECT_FALSE(Sounds::IsPlaying(emitter));
}

TEST_F(Loopback, MusicJoinsOnTheVerySample) {
    // The second layer is the first upside down, so together they are silent only when exactly in step.
    Content::AddText("sounds/test/up.wav", synth::EncodeWav(Tone(997.0f, 1.0f, 0.25f)));
    Content::AddText("sounds/test/down.wav", synth::EncodeWav(Tone(997.0f, 1.0f, -0.25f)));
    auto& first = Add<SoundEmitter>(R"({"SoundEmitter": {"clip": "test/up", "loop": true}})");
    auto& second = Add<SoundEmitter>(R"({"SoundEmitter": {"clip": "test/down", "loop": true}})");
    first.FadeIn(0.0f, 1.0f);
    // Longer than the one-second clip, so the second layer has to join a loop that has already
    // come round.
    Record(1.2f);
    const float alone = Listen().x;
    second.FadeInStepWith(first, 0.0f, 1.0f);
    // At 48000 samples a second, one sample's delay would leave about 13 percent of a 997 Hz tone,
    // well above the 3 percent allowed.
    EXPECT_LT(Listen().x, 0.03f * alone);
}

TEST_F(Loopback, AStreamIsHeardFromItsPlaceAndSurvivesRunningDry) {
    auto& source = Add<AudioSource>(R"({"position": [1, 0, 0], "AudioSource": {}})");
    source.stream = std::make_shared<AudioStream>();
    source.Play();
    for (int burst = 0; burst < 2; ++burst) {
        source.stream->Write(Tone(3000.0f, 0.25f));
        const Vec2 heard = Listen();
        EXPECT_GT(heard.y, 2.0f * heard.x);
        // A quarter second is 12000 samples, and Listen() uses ten blocks of 667, which leaves
        // 5330. The 0.15 s recorded next needs 7200, so the stream runs dry, and the second burst
        // must be heard again.
        EXPECT_NEAR(source.stream->Buffered(), 12000 - 10 * 667, 100);
        Record(0.15f);
        EXPECT_LT(Listen().y, 1e-4f);
        EXPECT_EQ(source.stream->Buffered(), 0);
    }
}

TEST(NoSoundDevice, EachLackIsOneLineAndSoundsKeepTheirTime) {
    // Set before the stage exists, so that OpenAL Soft meets it when it first looks for a device.
    setenv("ALSOFT_DRIVERS", "none", 1);
    SoundStage stage;
    EXPECT_FALSE(Audio::OpenSpeakers());
    EXPECT_FALSE(Microphone::Open());
    EXPECT_FALSE(Microphone::Open());
    // The microphone was tried twice but has one line: a repeated failure is not logged again.
    EXPECT_THAT(stage.log.Lines(Log::Level::Warning),
                testing::ElementsAre(testing::HasSubstr("No sound device"), testing::HasSubstr("No microphone")));

    const int emitter = stage.beep.Play();
    stage.Run(0.9f);
    // Nothing plays the beep, yet it counts as playing for its full second, from before 0.9 s
    // until some time before 1.1 s.
    EXPECT_TRUE(Sounds::IsPlaying(emitter));
    stage.Run(0.2f);
    EXPECT_FALSE(Sounds::IsPlaying(emitter));
}

}  // namespace
}  // namespace qh
