/*
 * Plays short generated tones on a simulated stage and checks what the sound system reports of
 * them: emitter indices, end times, positions, gains and clip contents. A test starts a sound
 * through a SoundRef or a component, advances time with Step or Stage::Run, and then asks Sounds,
 * Mixer or the component how things stand. Nothing moves on between those calls, so the number of
 * frames run is part of each expectation. Most of the arithmetic rests on the stage's tone lasting
 * exactly one second. The last test leaves that stage aside and loads the game's own sounds.
 */
#include <algorithm>
#include <span>

#include "engine/audio/ambience_emitter.h"
#include "engine/audio/lip_sync_player.h"
#include "engine/audio/microphone.h"
#include "engine/audio/sound_emitter.h"
#include "engine/base/system/files.h"
#include "sound_stage.h"

namespace qh {
namespace {

using testing::HasSubstr;
using testing::ThrowsMessage;

// GoogleTest builds a new fixture for each test, so each starts with a fresh SoundStage. Both
// bases have a member named Run, which is why the tests have to write Stage::Run.
class Sound : public testing::Test, public SoundStage {};

// At double pitch the one second tone takes 0.5 s, and the delay of 0.25 s makes that 0.75 s. The
// two runs, to 0.7 s and then to 0.8 s, put the callback between them.
TEST_F(Sound, EndsOnTimeAndItsStaleIndexIsHarmless) {
    std::vector<int> finished;
    const int first = beep.Play({.delaySecs = 0.25f, .pitch = 2.0f});
    Sounds::SetOnFinished(first, {static_cast<Stage*>(this), [&](int index) { finished.push_back(index); }});
    EXPECT_FLOAT_EQ(Sounds::EndTime(first), Time::Now() + 0.75f);
    Stage::Run(0.7f);
    EXPECT_TRUE(finished.empty());
    Stage::Run(0.1f);
    EXPECT_THAT(finished, testing::ElementsAre(first));

    const int second = beep.Play();
    // Indices that no longer or never did name a playing sound must be ignored, and above all must
    // not reach the second sound, even if it took over the first one's place.
    for (const int stale : {first, -1, 123456}) {
        Sounds::Stop(stale);
        Sounds::FadeOut(stale, 0.0f);
    }
    Step(2);
    EXPECT_TRUE(Sounds::IsPlaying(second));
    // Moving the playback position moves the end as well: at 0.9 s of a one second tone, 0.1 s is
    // left.
    Sounds::SetPlaybackTime(second, 0.9f);
    EXPECT_NEAR(Sounds::EndTime(second), Time::Now() + 0.1f, 1e-4f);
}

// Failure is told by the index -1. Distance refuses only a sound that would be over before it
// could matter: the loop starts at 300 units although its fall-off distance is 50.
TEST_F(Sound, NothingPlaysForAnEmptyReferenceOrOutOfEarshot) {
    EXPECT_EQ(SoundRef().Play(), -1);
    EXPECT_EQ(SoundRef().Length(), 0.0f);
    EXPECT_EQ(beep.PlayAt(kForward * 30.0f), -1);
    EXPECT_GE(beep.PlayAt(kForward * 30.0f, {.skipDistanceCheck = true}), 0);
    EXPECT_GE(hum.PlayAt(kForward * 300.0f), 0) << "the listener may yet walk up to a loop";
}

// Four sounds are started by name and the loop fills the remaining places, so the next Play has to
// take one away. The reserved, the high priority and the looping sounds are all older than or
// different from plain ones, and none of them may be the one that goes.
TEST_F(Sound, AFullPoolGivesUpItsOldestLeastImportantSound) {
    const int reserved = beep.Play({.channel = EmitterChannel::Reserved});
    const int important = alarm.Play();
    const int loop = hum.Play();
    const int oldest = beep.Play();
    for (int i = 4; i < Sounds::kEmitterCount; ++i) beep.Play();
    EXPECT_TRUE(Sounds::IsPlaying(oldest));

    EXPECT_GE(beep.Play(), 0);
    EXPECT_FALSE(Sounds::IsPlaying(oldest));
    for (const int kept : {reserved, important, loop}) EXPECT_TRUE(Sounds::IsPlaying(kept));

    // Enough alarms to take every place but the reserved one. A sound of lower priority then finds
    // nothing that it may replace and is refused.
    for (int i = 0; i < Sounds::kEmitterCount; ++i) alarm.Play();
    EXPECT_EQ(beep.Play(), -1);
    EXPECT_TRUE(Sounds::IsPlaying(reserved));
}

// With at most two playing, the third tap ends the first one, while the beep from another group
// goes on. The file tap.2.wav counts as a second take of tap, and two plays in a row must not use
// the same take.
TEST_F(Sound, AGroupKeepsToItsShareAndVariesItsTakes) {
    Content::AddText("sounds/few/tap.wav", synth::EncodeWav(Tone(500.0f, 0.5f)));
    Content::AddText("sounds/few/tap.2.wav", synth::EncodeWav(Tone(600.0f, 0.5f)));
    Content::AddText("sounds/few.json", R"({"maxPlaying": 2, "sounds": {"tap": {}}})");
    const SoundRef tap = SoundRef::Find("few/tap");
    const int other = beep.Play();
    const int taps[] = {tap.Play(), tap.Play(), tap.Play()};
    EXPECT_TRUE(Sounds::IsPlaying(other));
    EXPECT_FALSE(Sounds::IsPlaying(taps[0]));
    EXPECT_NE(Sounds::Clip(taps[1])->Name(), Sounds::Clip(taps[2])->Name());

    tap.FadeOut();
    EXPECT_EQ(tap.Emitter(), taps[1]);
}

// The bell is a child of the cart, so the sound has to follow movement that reaches its object
// through the parent. It starts at (0, 1, 0), and moving the cart by 3 along x must show in its
// position without a frame in between.
TEST_F(Sound, FollowsItsObjectUntilThatGoesOrLeavesItBehind) {
    Object& cart = Add(R"({"children": [{"name": "Bell"}]})");
    const auto ring = [&] {
        const int emitter = hum.PlayAt(cart.Position() + kUp);
        Sounds::Attach(emitter, cart.Child(0));
        return emitter;
    };
    const int silenced = ring();
    cart.SetPosition({3.0f, 0.0f, 0.0f});
    EXPECT_THAT(Sounds::Position(silenced), IsNear({3.0f, 1.0f, 0.0f}));
    cart.SetActive(false);
    Step();
    EXPECT_FALSE(Sounds::IsPlaying(silenced));

    cart.SetActive(true);
    const int left = ring();
    // The order matters: the first sound is detached while the cart still exists and stays where
    // it was, whereas the second is still attached when the cart is destroyed and stops with it.
    Sounds::DetachUnder(cart);
    const int lost = ring();
    DestroyImmediate(cart);
    Stage::Run(0.5f);
    EXPECT_FALSE(Sounds::IsPlaying(lost));
    EXPECT_THAT(Sounds::Position(left), IsNear({3.0f, 1.0f, 0.0f}));
    Stage::Run(0.6f);
    EXPECT_FALSE(Sounds::IsPlaying(left)) << "a loop that nobody holds must not play for ever";
}

// Effects lies under All, so its decibels add up along the chain: -6 from the parameter and half
// of -20 give -16 midway, and -26 at the end. The midway tolerance leaves room for one frame of
// the transition, about 0.28 dB.
TEST_F(Sound, SnapshotsMoveOverTheirTimeAndAddToTheVolumes) {
    const MixerGroup effects = MixerGroup::Find("Effects");
    const auto decibels = [&] { return 20.0f * std::log10(Mixer::EffectOf(effects).gain); };
    Mixer::SetParameter("all", -6.0f);
    Mixer::SetSnapshot(MixerSnapshot::Find("Quiet"));
    Stage::Run(0.5f);
    EXPECT_NEAR(decibels(), -16.0f, 0.4f);
    Stage::Run(0.6f);
    EXPECT_NEAR(decibels(), -26.0f, 0.01f);
    // A quarter of the way to Plain leaves 0.75 * -20 = -15, which with -6 makes -21. The blend
    // applies at once, with no frame run.
    Mixer::BlendSnapshot(MixerSnapshot::Find("Plain"), 0.25f);
    EXPECT_NEAR(decibels(), -21.0f, 0.01f);
    EXPECT_EQ(Mixer::Parameter("all"), -6.0f);
    Mixer::SetParameter("all", Mixer::kSilenceDb);
    // Compared as a gain, since the logarithm of zero is minus infinity.
    EXPECT_EQ(Mixer::EffectOf(effects).gain, 0.0f);
}

TEST_F(Sound, ASourcePausesKeepsRealTimeAndIsSilentWhenInactive) {
    auto& source = Add<AudioSource>(R"({"AudioSource": {"clip": "test/beep", "loop": true, "playOnEnable": true}})");
    Time::SetScale(0.0f);
    // The source must advance although the time scale is zero. At 72 frames a second, 90 frames
    // are 1.25 s, which the looping one second clip wraps to 0.25 s; the extra frame is the one in
    // which it starts.
    Step(91);
    EXPECT_NEAR(source.PlaybackTime(), 0.25f, 0.001f);
    source.Pause();
    Step(10);
    source.Play();
    EXPECT_NEAR(source.PlaybackTime(), 0.25f, 0.001f);

    source.GetObject().SetActive(false);
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
}

// Halfway through the one second fades both gains are 0.5 * 0.8 = 0.4. The playback times are
// compared exactly, because the two must run on the same sample and not merely close together.
TEST_F(Sound, MusicCrossFadesInStep) {
    auto& next = Add<SoundEmitter>(R"({"SoundEmitter": {"clip": "test/beep", "loop": true}})");
    auto& last = Add<SoundEmitter>(R"({"SoundEmitter": {"clip": "test/beep", "loop": true}})");
    last.FadeIn(0.1f, 0.8f);
    Stage::Run(0.3f);
    next.FadeInStepWith(last, 1.0f, 0.8f);
    last.FadeOut(1.0f);
    Stage::Run(0.5f);
    EXPECT_EQ(next.PlaybackTime(), last.PlaybackTime());
    EXPECT_NEAR(next.Gain(), 0.4f, 0.02f);
    EXPECT_NEAR(last.Gain(), 0.4f, 0.02f);
    Stage::Run(0.6f);
    EXPECT_FALSE(last.IsPlaying());
    EXPECT_EQ(next.Gain(), 0.8f);
}

TEST_F(Sound, AmbienceFadesWithItsComponent) {
    auto& ambience = Add<AmbienceEmitter>(R"({"AmbienceEmitter": {"sound": "test/hum", "fadeSecs": 1}})");
    Stage::Run(0.5f);
    // Taken while the hum still plays, since the reference gives -1 once it has ended.
    const int emitter = hum.Emitter();
    EXPECT_NEAR(Sounds::Gain(emitter), 0.5f, 0.03f);
    ambience.SetEnabled(false);
    Stage::Run(1.1f);
    EXPECT_FALSE(Sounds::IsPlaying(emitter));
    EXPECT_EQ(hum.Emitter(), -1);
}

TEST_F(Sound, LipsFollowTheLine) {
    std::vector<float> line = Tone(300.0f, 0.4f);
    // Growing the vector to twice its size appends zeros, so 0.4 s of silence follows the low
    // tone.
    line.resize(2 * line.size());
    for (const float sample : Tone(6000.0f, 0.4f)) line.push_back(sample);
    Content::AddText("sounds/test/line.wav", synth::EncodeWav(line));
    auto& lips = Add<LipSyncPlayer>(R"({"AudioSource": {"clip": "test/line"},
        "LipSyncPlayer": {"audioSource": ".", "currentSequence": "test/line"}})");
    // Starting 0.4 s late and looking every 0.4 s from 0.2 s on puts each look in the middle of a
    // part: before the start, low tone, silence, high tone, after the end.
    lips.audioSource->Play(0.4f);
    Stage::Run(0.2f);
    for (const MouthWeights& mouth : {MouthWeights{}, {0, 0, 1, 0}, {}, {0, 0, 0, 1}, {}}) {
        EXPECT_EQ(lips.Weights(), mouth);
        Stage::Run(0.4f);
    }
}

TEST_F(Sound, TheSimulatedMicrophoneAndStreamsRunAtTheSampleRate) {
    Microphone::Simulate({0.5f});
    const std::unique_ptr<Microphone> microphone = Microphone::Open();
    auto& source = Add<AudioSource>(R"({"AudioSource": {}})");
    source.stream = std::make_shared<AudioStream>();
    source.Play();
    Step();
    EXPECT_EQ(microphone->Available(), 0);

    microphone->Start();
    // 18 frames are a quarter of a second, or 12000 samples at 48 kHz. The buffer is larger, so
    // Read has to return the number it really filled.
    Step(18);
    std::vector<float> samples(20000);
    EXPECT_NEAR(microphone->Read(samples), 12000, 1);
    EXPECT_EQ(samples[11000], 0.5f);
    // All 20000 samples go in and 12000 are played in 18 frames, which leaves 8000. The source
    // must have kept playing while its stream was empty.
    source.stream->Write(samples);
    Step(18);
    EXPECT_NEAR(source.stream->Buffered(), 8000, 1);

    // Silence is read as zeros, and what has been read is gone.
    Microphone::Simulate({});
    // Drains what the microphone gathered while the stream played, so that the next read holds
    // nothing but silence.
    std::vector<float> before(microphone->Available());
    EXPECT_EQ(microphone->Read(before), std::ssize(before));
    Step(18);
    // 9 is a value that the microphone does not give here, so it shows that Read left everything
    // past its count untouched.
    std::ranges::fill(samples, 9.0f);
    const int silent = microphone->Read(samples);
    EXPECT_NEAR(silent, 12000, 1);
    EXPECT_EQ(std::ranges::count(std::span(samples).first(silent), 0.0f), silent);
    EXPECT_EQ(samples[silent], 9.0f);
    EXPECT_EQ(microphone->Available(), 0);
}

TEST_F(Sound, OggFilesPlayAndBrokenOnesAreNamed) {
    // Resolving links first finds the tests directory beside the real content directory, even
    // where the one next to the executable is a link.
    const std::string ogg = *Files::Read(std::filesystem::canonical(Files::ExecutableDir() / "content").parent_path() /
                                         "tests/engine/audio/tone.ogg");
    Content::AddText("sounds/test/tone.ogg", ogg);
    EXPECT_FLOAT_EQ(AudioClip::Find("test/tone")->Length(), 0.5f);

    Content::AddText("sounds/test/cut.ogg", ogg.substr(0, 100));
    Content::AddText("sounds/test/junk.wav", "RIFF, but no more");
    // A sound without any clip has no audio file to blame, so the error must name the JSON file
    // that lists it.
    Content::AddText("sounds/bad.json", R"({"sounds": {"ghost": {}}})");
    EXPECT_THAT([] { AudioClip::Find("test/cut"); }, ThrowsMessage<ContentError>(HasSubstr("sounds/test/cut.ogg")));
    EXPECT_THAT([] { AudioClip::Find("test/junk"); }, ThrowsMessage<ContentError>(HasSubstr("sounds/test/junk.wav")));
    EXPECT_THAT([] { SoundRef::Find("bad/ghost"); }, ThrowsMessage<ContentError>(HasSubstr("sounds/bad.json")));
}

TEST_F(Sound, AClipReadsItsSamplesWhenFirstAskedAndAChangedFileIsSilent) {
    Content::AddText("sounds/test/hum.wav", synth::EncodeWav(Tone(200.0f, 0.5f)));
    Content::AddText("sounds/test/high.wav", synth::EncodeWav(Tone(400.0f, 0.5f)));
    const std::shared_ptr<AudioClip> hum = AudioClip::Find("test/hum");
    Content::AddText("sounds/test/hum.wav", synth::EncodeWav(Tone(400.0f, 0.5f)));
    // Held in a variable for the whole test, because the span below does not own the samples it
    // points to.
    const std::shared_ptr<AudioClip> highClip = AudioClip::Find("test/high");
    const std::span<const int16_t> high = highClip->Samples();
    // Read only now, so the second tone; it has the first one's length.
    EXPECT_TRUE(std::ranges::equal(hum->Samples(), high));
    EXPECT_FALSE(log.Contains("is not the recording"));

    Content::AddText("sounds/test/drone.wav", synth::EncodeWav(Tone(200.0f, 0.5f)));
    const std::shared_ptr<AudioClip> drone = AudioClip::Find("test/drone");
    // Now the length differs too. The clip keeps the 0.5 s it had when found and gives that many
    // zeros, so that code relying on the length stays right.
    Content::AddText("sounds/test/drone.wav", synth::EncodeWav(Tone(200.0f, 0.25f)));
    EXPECT_FLOAT_EQ(drone->Length(), 0.5f);
    EXPECT_EQ(drone->Samples().size(), high.size());
    EXPECT_TRUE(std::ranges::all_of(drone->Samples(), [](int16_t sample) { return sample == 0; }));
    EXPECT_TRUE(log.Contains("sounds/test/drone.wav is not the recording that it was when it loaded"));
}

// Takes a bare Stage, without the mixer and sounds that SoundStage adds. The check for an empty
// list keeps the loop from passing without having loaded anything.
TEST(GameSounds, EveryOneLoads) {
    Stage stage;
    const std::vector<std::string> groups = Content::List("sounds", ".json");
    ASSERT_FALSE(groups.empty());
    for (const std::string& group : groups) {
        for (const Reader& sound : Content::Open("sounds/" + group + ".json")["sounds"].Members()) {
            EXPECT_GT(SoundRef::Find(group + "/" + sound.Key()).Length(), 0.0f) << sound.Key();
        }
    }
}

}  // namespace
}  // namespace qh
