/*
 * Lets two clients in a simulated room talk over a voice connection and judges what comes out at
 * the other end. A simulated microphone supplies a tone of known pitch, the talker's recorder
 * sends it, the hearer's speaker plays it, and `ShareHeard` counts the frames in which it arrives
 * clean. The fixture connects both clients, starts the talker's recorder and lets the hearer join
 * last; the tests go on from there with loss, switches, restarts and garbage. Two further tests
 * need no room: one for the level of a frame, one for a recorder with a bad source.
 */
#include <bit>
#include <cmath>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/microphone.h"
#include "engine/base/math/random.h"
#include "engine/voice/voice.h"
#include "engine/voice/voice_connection.h"
#include "engine/voice/voice_detector.h"
#include "support/room.h"
#include "support/speech.h"

namespace qh {
namespace {

constexpr int kPitch = 450;
constexpr int kTalker = 0;
constexpr int kHearer = 1;

class VoiceRoom : public testing::Test {
protected:
    explicit VoiceRoom(LinkQuality quality = {}) : room(2, quality) {
        // The callback runs for both clients and assigns the same two references; later uses
        // inside `room.On` count on them standing for the objects of the client it names.
        room.Each([&](Stage& stage) {
            EXPECT_TRUE(Audio::OpenLoopback());
            stage.DefineTemplate("Flat", R"({"AudioSource": {"spatial": false}, "Speaker": {}})");
            voice = stage.Add<VoiceConnection>(R"({"Recorder": {"transmitEnabled": true},
                "VoiceConnection": {"primaryRecorder": ".", "speakerTemplate": "@Flat"}})");
            recorder = voice->primaryRecorder;
            Microphone::Simulate(Tone(kPitch));
            voice->Client().Connect();
        });
        EXPECT_TRUE(room.Until([&] { return voice->Client().IsConnectedAndReady(); }));
        // Only the talker's recorder is started, and before either client is in the room. The
        // hearer's never is, so the room carries a single voice.
        room.On(kTalker, [&] { recorder->Init(); });
        Join(kTalker);
        Join(kHearer);
    }

    void Join(int client) {
        room.On(client, [&] { voice->Client().JoinOrCreateRoom("porch"); });
        EXPECT_TRUE(room.Until(client, [&] { return voice->Client().InRoom(); }));
    }

    /// The share of the time in which the client hears the tone, loud and clean, once it has had time to arrive.
    float ShareHeard(int client, float secs = 0.5f) {
        return room.On(client, [&](Stage& stage) {
            Listen(stage, 1.2f);
            const std::vector<float> heard = Listen(stage, secs);
            int windows = 0, good = 0;
            // An incomplete last window is left out. `secs` must cover at least one whole window,
            // or the result is 0/0.
            for (size_t at = 0; at + Voice::kFrameSamples <= heard.size(); at += Voice::kFrameSamples, ++windows) {
                const auto window = std::span(heard).subspan(at, Voice::kFrameSamples);
                const float tone = AmplitudeAt(kPitch, window);
                // Noise or a click raises the peak but not the amplitude at the tone's pitch, so
                // the second condition turns down a frame in which the tone is not the bulk of the
                // sound.
                good += tone > 0.1f && tone > 0.7f * VoiceLevel::Of(window).peak;
            }
            return float(good) / float(windows);
        });
    }
    int Speakers(int client) {
        return room.On(client, [&] { return int(voice->GetComponentsInChildren<Speaker>(Inactive::Include).size()); });
    }

    Room room;
    Ref<VoiceConnection> voice;
    Ref<Recorder> recorder;
};

class LossyVoiceRoom : public VoiceRoom {
protected:
    LossyVoiceRoom() : VoiceRoom({.delayMs = 50, .loss = 0.05f}) {}
};

TEST_F(VoiceRoom, ALateJoinerHearsAnUnbrokenTone) {
    EXPECT_EQ(ShareHeard(kHearer, 4.0f), 1.0f);
    EXPECT_EQ(ShareHeard(kTalker), 0.0f);
    room.On(kTalker, [&] { recorder->debugEcho = true; });
    EXPECT_EQ(ShareHeard(kTalker), 1.0f);
}

// Each of the two links loses 5%, so about a tenth of the frames never arrive.
TEST_F(LossyVoiceRoom, TheToneIsStillHeard) {
    const float share = ShareHeard(kHearer, 10.0f);
    const int concealed = room.On(kHearer, [&] { return voice->GetComponentInChildren<Speaker>()->ConcealedFrames(); });
    EXPECT_GT(share, 0.9f);
    EXPECT_GT(concealed, 0) << "nothing was lost";
}

TEST_F(VoiceRoom, TheSwitchAndTheDetectorDecideWhatIsSent) {
    room.On(kTalker, [&] { recorder->transmitEnabled = false; });
    EXPECT_EQ(ShareHeard(kHearer), 0.0f);

    room.On(kTalker, [&](Stage& stage) {
        recorder->transmitEnabled = recorder->voiceDetection = true;
        // The detector calibrates while the tone is playing, so that very tone sets the level to
        // beat. The pitch stays the same afterwards because `ShareHeard` measures at `kPitch`.
        recorder->detector.Calibrate(200);
        stage.Run(1.0f);
        EXPECT_FALSE(recorder->IsCurrentlyTransmitting()) << "the tone now counts as the room's noise";
        Microphone::Simulate(Tone(kPitch, 0.8f));
    });
    EXPECT_EQ(ShareHeard(kHearer), 1.0f);
}

TEST_F(VoiceRoom, ASpeakerLivesAsLongAsItsVoice) {
    int removed = 0;
    room.On(kHearer, [&](Stage& stage) {
        voice->OnSpeakerLinked.Subscribe(&stage, [&](Speaker& speaker) {
            // Subscribed as each speaker is linked, so `removed` counts only speakers linked from
            // here on.
            speaker.OnRemoteVoiceRemoved.Subscribe(&stage, [&](Speaker&) { ++removed; });
        });
    });
    room.On(kTalker, [&] {
        recorder->StopRecording();
        EXPECT_TRUE(recorder->RequiresInit());
    });
    room.Run(0.2f);
    EXPECT_EQ(Speakers(kHearer), 0);

    for (int restarts = 0; restarts < 2; ++restarts) {
        room.On(kTalker, [&] { recorder->Init(); });
        EXPECT_EQ(ShareHeard(kHearer), 1.0f);
        EXPECT_EQ(Speakers(kHearer), 1);
    }
    room.Kill(kTalker);
    // One removal comes from the second `Init`, which replaces the voice of the first, and one
    // from the kill.
    EXPECT_TRUE(room.Until([&] { return removed == 2; }));
    EXPECT_EQ(Speakers(kHearer), 0);
}

TEST_F(VoiceRoom, GarbageFromAPeerSpoilsOnlyItsOwnVoiceAndOnlyMeanwhile) {
    room.On(kTalker, [&](Stage& stage) {
        RoomClient& client = voice->Client();
        for (int i = 0; i < 1000; ++i) {
            Bytes noise(Random::Range(1, 300));
            for (uint8_t& byte : noise) byte = uint8_t(Random::Range(0, 256));
            const VoicePacket packet{1, uint16_t(Random::Range(0, i % 2 ? 200 : 65536)), noise};
            // A well-formed packet with a junk payload, bytes that are no packet, and a value of
            // the wrong type.
            for (const Value& garbage : Value::List{packet.Encode(), noise, "howdy"}) {
                client.RaiseEvent(VoicePacket::kEventCode, garbage);
            }
            if (i % 20 == 0) stage.Step();
        }
        client.SetPlayerProperties({{std::string(VoicePacket::kVoiceProperty), "loud"}});
    });
    // The count may have been left up to two seconds ahead of the true one.
    room.On(kHearer, [](Stage& stage) { Listen(stage, 2.0f); });
    EXPECT_EQ(ShareHeard(kHearer), 1.0f);
    EXPECT_EQ(Speakers(kHearer), 1);
}

/// The level of a frame as its sums over every sample find it, against `VoiceLevel::Of`, which skips them for silence:
/// frames of the tone that the rooms here speak, of silence of either sign, a lone click, quiet noise and broken
/// samples.
TEST(VoiceLevel, IsWhatTheSumsOverEverySampleFind) {
    const auto summed = [](std::span<const float> frame) {
        VoiceLevel level;
        for (const float sample : frame) {
            level.average += std::abs(sample) / float(frame.size());
            // `std::max` keeps its first argument when the second is NaN, so a NaN sample leaves
            // the peak alone while it turns the average into NaN. Swapping the arguments would
            // change the result.
            level.peak = std::max(level.peak, std::abs(sample));
        }
        return level;
    };
    constexpr int kSamples = Voice::kFrameSamples;
    std::vector<std::vector<float>> frames;
    const std::vector<float> tone = Tone(kPitch);
    for (size_t at = 0; at + kSamples <= tone.size(); at += kSamples)
        frames.emplace_back(&tone[at], &tone[at + kSamples]);
    frames.emplace_back(kSamples, 0.0f);
    frames.emplace_back(kSamples, -0.0f);
    frames.emplace_back();
    RandomGenerator random(5);
    for (int i = 0; i < 20; ++i) {
        std::vector<float> frame(kSamples, i % 2 ? -0.0f : 0.0f);
        // 1e-40 is below the smallest normal float yet not zero, so a frame with such a click does
        // not count as silent.
        frame[random.Range(0, kSamples)] = i < 10 ? 1e-40f : random.Range(-1.0f, 1.0f);
        frames.push_back(frame);
        for (float& sample : frame) sample = random.Range(-1e-3f, 1e-3f);
        frames.push_back(frame);
    }
    frames.emplace_back(kSamples, NAN);
    frames.back()[3] = 0.5f;
    int silent = 0;
    for (const std::vector<float>& frame : frames) {
        const VoiceLevel expected = summed(frame);
        const VoiceLevel level = VoiceLevel::Of(frame);
        // Bits are compared because NaN equals nothing, itself included, and because 0 and -0
        // would pass as equal.
        EXPECT_EQ(std::bit_cast<uint32_t>(level.average), std::bit_cast<uint32_t>(expected.average));
        EXPECT_EQ(std::bit_cast<uint32_t>(level.peak), std::bit_cast<uint32_t>(expected.peak));
        silent += expected.peak == 0.0f;
    }
    // The frame of zeros, the one of negative zeros and the empty one; the NaN frame has a peak of
    // 0.5.
    EXPECT_EQ(silent, 3);
}

TEST(Recorder, GivesUpASourceThatIsWrongOrDriesUp) {
    struct Silent : AudioReader {
        explicit Silent(int rate) : rate(rate) {}
        bool Read(std::span<float>) override { return false; }
        int SamplingRate() const override { return rate; }
        int Channels() const override { return 1; }
        int rate;
    };
    Stage stage;
    Recorder& recorder = stage.Add<Recorder>(R"({"Recorder": {}, "VoiceConnection": {"primaryRecorder": "."}})");
    int rate = 44'100;
    recorder.sourceType = Recorder::InputSourceType::Factory;
    // Captures `rate` by reference, so the second `Init` gets a reader with the new rate; nothing
    // else differs between the two attempts.
    recorder.inputFactory = [&] { return std::make_unique<Silent>(rate); };
    recorder.reactOnSystemChanges = true;
    recorder.Init();
    EXPECT_FALSE(recorder.IsInitialized());

    rate = Audio::kSampleRate;
    recorder.Init();
    stage.Run(1.0f);
    EXPECT_TRUE(recorder.IsRecording());
    // `Read` never delivers a sample, yet the recorder is still recording after the first second;
    // it gives up some time later.
    EXPECT_TRUE(stage.RunUntil([&] { return recorder.RequiresInit(); }));
}

}  // namespace
}  // namespace qh
