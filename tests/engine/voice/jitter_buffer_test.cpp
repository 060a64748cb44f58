#include "engine/voice/jitter_buffer.h"

#include "support/speech.h"

namespace qh {
namespace {

/// Frame N of a speech is a tone of its own, so that what comes out can be told by ear.
class Jitter : public testing::Test {
protected:
    static int PitchOf(int frame) { return 400 + 200 * (frame % 10); }

    Jitter() {
        SpeechEncoder encoder;
        for (int i = 0; i < 60; ++i) {
            VoiceFrame frame;
            std::copy_n(Tone(PitchOf(i)).begin(), frame.size(), frame.begin());
            speech.push_back(encoder.Encode(frame));
        }
    }

    void Put(std::initializer_list<int> frames) {
        for (const int frame : frames) buffer.Put({0, uint16_t(firstSequence + frame), speech[frame]});
    }
    void PutEnd(int frame) { buffer.Put({0, uint16_t(firstSequence + frame)}); }

    /// The last digit of each frame's number, and a dot for silence, until the voice ends.
    std::string Play(size_t atMost = 100) {
        std::string played;
        while (played.size() < atMost) {
            const std::optional<VoiceFrame> frame = buffer.Take();
            if (!frame) break;
            // The codec lags, so a frame's own tone is in its second half.
            const auto loudness = [&](int i) { return AmplitudeAt(PitchOf(i), std::span(*frame).last(480)); };
            const int loudest = std::ranges::max({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, loudness);
            played += loudness(loudest) == 0.0f ? '.' : char('0' + loudest);
        }
        return played;
    }

    std::vector<Bytes> speech;
    int firstSequence = 65533;  // wraps at once
    JitterBuffer buffer;
};

TEST_F(Jitter, PutsPacketsInOrderAndPlaysEachOnce) {
    Put({0, 2, 1, 1, 4, 3});
    PutEnd(5);
    EXPECT_EQ(Play(), "...01234.");
    EXPECT_EQ(buffer.ConcealedFrames(), 0);

    Put({3});
    EXPECT_EQ(Play(), "") << "a straggler starts no sentence";
    Put({6, 7});
    PutEnd(8);
    EXPECT_EQ(Play(), "...67.");
}

TEST_F(Jitter, TakesALostFrameFromTheNextPacketOrMakesOneUp) {
    Put({0, 1});
    buffer.Put({0, uint16_t(firstSequence + 3), speech[3], speech[2]});
    Put({4, 6, 7});
    EXPECT_THAT(Play(11), testing::MatchesRegex(R"(\.\.\.01234[0-9][0-9]7)"));
    EXPECT_EQ(buffer.ConcealedFrames(), 1);
    EXPECT_EQ(Play().size(), size_t{JitterBuffer::kMaxConcealed});
}

TEST_F(Jitter, WaitsForALateFrameButSkipsABacklog) {
    Put({0, 1});
    Play(7);
    Put({2, 3, 4});
    EXPECT_THAT(Play(3), testing::EndsWith("34"));

    for (int frame = 5; frame < 58; ++frame) Put({frame});
    PutEnd(58);
    const std::string played = Play();
    EXPECT_THAT(played, testing::EndsWith("67."));
    EXPECT_LE(played.size(), size_t{JitterBuffer::kMaxWaiting});
}

TEST_F(Jitter, FollowsACountThatJumps) {
    for (const int jump : {20'000, -20'000, 32'768}) {
        Put({0});
        firstSequence += jump;
        Put({0, 1, 2});
        PutEnd(3);
        EXPECT_THAT(Play(), testing::EndsWith("12.")) << jump;
        buffer.Clear();
    }
}

}  // namespace
}  // namespace qh
