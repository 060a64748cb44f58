/*
 * Tests the voice manager on a single client: how it handles overlapping requests, a second
 * instance, a busy microphone, a missing permission, the platform's own voice chat and the gain.
 * Start adds the manager from its template and connects it without waiting. Settle then runs one
 * second and returns the room it ended in, so a test can issue requests at any moment and compare
 * only the outcome. The last test checks the amplifiers alone, without a manager.
 */
#include "game/net/voice/voip_manager.h"

#include "engine/audio/microphone.h"
#include "engine/scene/frame.h"
#include "engine/voice/recorder.h"
#include "game/app/game_settings.h"
#include "game/net/voice/microphone_amplifier.h"
#include "game/net/voice/shared_microphone.h"
#include "support/speech.h"

namespace qh {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

/// One client, with the server inside its process.
class Voip : public testing::Test {
protected:
    void Start(std::string_view overrides = "") {
        Microphone::Simulate(Tone(450));
        // The overrides are pasted in after the template entry, so they must begin with a comma.
        // Doubled braces are fmt's way to write one brace.
        voip = stage.Add<VoipManager>(fmt::format(R"({{"template": "Game/VoipManager" {}}})", overrides));
        voip->Connect();
    }
    /// The room in which things come to rest.
    std::string Settle() {
        stage.Run(1.0f);
        return voip->CurrentRoom();
    }
    std::string Status() const {
        std::string status;
        voip->LogVoipStatus(status);
        return status;
    }

    Stage stage;
    Ref<VoipManager> voip;
};

TEST_F(Voip, TheLastRequestWinsWhateverIsUnderWay) {
    // A letter joins that room, - leaves, ! disconnects, + connects, and a dot lets things settle.
    const std::pair<std::string_view, std::string_view> kCases[] = {
        {"a", "a"},   {"ab", "b"},   {"a-", ""},     {".a-", ""},    {".ab", "b"}, {".aa", "a"},
        {".ab-", ""}, {".a-b", "b"}, {"a.b", "b"},   {"a.bc", "c"},  {"a.!b", ""}, {"a.!+b", "b"},
        {".a!+", ""}, {"a.b-", ""},  {"a.!+b-", ""}, {"a.!+b!", ""},
    };
    Start();
    for (const auto& [script, expected] : kCases) {
        // Every script starts without a room, whatever the one before it left behind.
        voip->Disconnect();
        Settle();
        // No settling follows, so "ab" sends both requests while the connection is being made, and
        // ".ab" sends them once it stands. In "a.!b" the join comes after a disconnect and does
        // not connect by itself, so the result is no room; "a.!+b" ends in b.
        voip->Connect();
        for (const char step : script) {
            switch (step) {
                case '-': voip->LeaveRoom(); break;
                case '!': voip->Disconnect(); break;
                case '+': voip->Connect(); break;
                case '.': Settle(); break;
                default: voip->JoinRoom({step});
            }
        }
        EXPECT_EQ(Settle(), expected) << script;
    }
    EXPECT_FALSE(stage.log.Contains("Unexpected connection state"));
    // The scripts disconnect on purpose, and that must not be logged as a lost connection.
    EXPECT_FALSE(stage.log.Contains("[VoipManager] Disconnected:"));
}

TEST_F(Voip, ASecondManagerStandsDown) {
    Start();
    VoipManager& second = stage.Add<VoipManager>(R"({"template": "Game/VoipManager"})");
    EXPECT_FALSE(second.GetObject().IsActive());
    // The call on the inactive manager is logged and otherwise ignored, so the room is "a" and not
    // "b".
    second.JoinRoom("b");
    voip->JoinRoom("a");
    EXPECT_EQ(Settle(), "a");
    EXPECT_TRUE(stage.log.Contains("[VoipManager] JoinRoom called from invalid instance"));

    // Deactivating the holder gives up the instance, and activating it claims the instance again;
    // the connection has to be made anew.
    voip->GetObject().SetActive(false);
    EXPECT_FALSE(VoipManager::Instance());
    voip->GetObject().SetActive(true);
    voip->Connect();
    voip->JoinRoom("c");
    EXPECT_EQ(Settle(), "c");
}

TEST_F(Voip, TriesTheRecorderThreeTimesAndOnceMoreAfterAResume) {
    GameSettings::UseSystemProperties([](const std::string&) { return ""; });
    // Holds the shared microphone so that the manager's recorder cannot start. The optional allows
    // it to be released halfway through the test.
    std::optional<SharedMicrophone> rival(std::in_place);
    const auto attempts = [&] { return stage.log.Count("[VoipManager] Failed to initialize recorder"); };
    const auto pauseAndResume = [&] {
        Application::SetPaused(true);
        Application::SetPaused(false);
    };
    Start();
    voip->JoinRoom("a");
    stage.Run(7.0f);
    // The text stops at the decimal point, so any fraction of the remaining three seconds matches.
    EXPECT_THAT(Status(), HasSubstr("Retry initialization attempt #2 in 3."));
    stage.Run(20.0f);
    EXPECT_EQ(attempts(), 3);
    EXPECT_THAT(Status(), HasSubstr("Initialization failed after 3 attempts\n"));

    pauseAndResume();
    // Long enough for further retries: a resume earns one attempt, from 3 to 4, and not a new
    // round of three.
    stage.Run(20.0f);
    EXPECT_EQ(attempts(), 4);

    rival.reset();
    pauseAndResume();
    Settle();
    EXPECT_TRUE(voip->IsCurrentlyTransmitting());
    EXPECT_THAT(Status(), HasSubstr("Active Microphone = <Shared Microphone>\n"));
}

TEST_F(Voip, RecordsOnlyWithPermissionWhichIsSeenOnResuming) {
    Microphone::SimulatePermission(false);
    Start();
    voip->JoinRoom("a");
    // Granted after the join but without a pause, so the manager goes on as if it had no
    // permission.
    Microphone::SimulatePermission(true);
    EXPECT_EQ(Settle(), "a");
    EXPECT_FALSE(voip->IsMicrophoneAvailable());

    Application::SetPaused(true);
    // A pause takes the client out of the room, and the resume below returns it there without
    // another JoinRoom.
    EXPECT_EQ(Settle(), "");
    Application::SetPaused(false);
    EXPECT_EQ(Settle(), "a");
    EXPECT_TRUE(voip->IsMicrophoneAvailable());
}

TEST_F(Voip, SilencesThePlatformsChatOnlyInTheForeground) {
    SystemVoice::SimulateCall(true);
    Start();
    voip->JoinRoom("a");
    EXPECT_EQ(SystemVoice::Status(), SystemVoipStatus::Suppressed);
    SystemVoice::Pump();
    EXPECT_EQ(Settle(), "a");

    // The platform's chat is given back for as long as the game is paused, and resuming must still
    // lead back to the room.
    Application::SetPaused(true);
    SystemVoice::Pump();
    EXPECT_EQ(SystemVoice::Status(), SystemVoipStatus::Active);
    Application::SetPaused(false);
    SystemVoice::Pump();
    EXPECT_EQ(Settle(), "a");
}

TEST_F(Voip, TheGainReachesAVoiceOfEitherSampleType) {
    // The two gains differ by half, so picking the wrong one would move the peak to 0.9 or 0.4,
    // well outside the tolerance.
    Start(R"(, "MicrophoneAmplifier": {"defaultAmplification": 2, "standaloneAmplification": 3})");
    for (const SampleType type : {SampleType::Float, SampleType::Short}) {
        voip->recorder->sampleType = type;
        voip->JoinRoom("a");
        Settle();
        EXPECT_NEAR(voip->recorder->LevelMeter().value().peak, 0.6f, 0.001f);
    }
}

TEST(MicrophoneAmplifier, ClipsAndTruncates) {
    MicrophoneAmplifier::ShortAmplifier shorts;
    std::vector<int16_t> frame{30000, -100, 1, -30000};
    // This pass has to leave -100 as it is: -101 times 1.5 would be cut to -151, not the expected
    // -150.
    shorts.SetAmplification(1.01f);
    shorts.Process(frame);
    shorts.SetAmplification(1.5f);
    shorts.Process(frame);
    // At 1.5, 30000 would be 45000 and clips at 32767, its negative clips at -32768, and 1 becomes
    // 1.5 and is cut to 1.
    EXPECT_THAT(frame, ElementsAre(32767, -150, 1, -32768));

    MicrophoneAmplifier::FloatAmplifier floats;
    std::vector<float> samples{0.6f, -0.3f};
    floats.SetAmplification(2.0f);
    floats.Process(samples);
    // 0.6 doubled is 1.2 and clips at 1.0, while -0.6 is in range and passes.
    EXPECT_THAT(samples, ElementsAre(1.0f, -0.6f));
}

}  // namespace
}  // namespace qh
