/*
 * Runs two clients with a voice manager each and judges voice chat by what reaches Bob's loopback
 * while Ann's microphone hums. The fixture connects both but neither publishes an id nor joins a
 * room, so each test chooses whether and when to call SignIn and Meet. After that, a test changes
 * one thing on one client and measures again. State set on a client stays until the test sets it
 * back, so the order of the checks matters.
 */
#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/microphone.h"
#include "engine/scene/frame.h"
#include "engine/scene/loading/scenes.h"
#include "engine/voice/speaker.h"
#include "engine/voice/voice_connection.h"
#include "engine/xr/simulated_devices.h"
#include "game/net/voice/voip_manager.h"
#include "support/room.h"
#include "support/speech.h"

namespace qh {
namespace {

constexpr int kPitch = 450;
constexpr int kAnn = 0;
constexpr int kBob = 1;

VoipManager& Voip() {
    return *VoipManager::Instance();
}

DeviceState& Headset() {
    return SimulatedDevices::Get().state;
}

/// Ann hums without a pause; Bob is silent.
class VoiceChat : public testing::Test {
protected:
    VoiceChat() {
        ids = room.Each([&](Stage& stage) {
            EXPECT_TRUE(Audio::OpenLoopback());
            if (room.Me() == kAnn) Microphone::Simulate(Tone(kPitch));
            // Far from the origin, so that a voice left at the origin fails the test that expects
            // it at the ears.
            ears = stage.Add(R"({"AudioListener": {}, "position": [900, 0, 0]})");
            stage.Add(R"({"template": "Game/VoipManager"})");
            Voip().Connect();
            return std::to_string(Backend::User());
        });
    }

    // Kept out of the constructor because one test needs a voice whose id is not known yet.
    void SignIn() {
        room.Each([&] { Network::Client().SetPlayerProperties({{"PlatformID", ids[room.Me()]}}); });
    }
    void Meet(const std::string& roomName) {
        // Both clients ask first and the wait comes after, so neither is held up by the other's
        // join.
        room.Each([&] { Voip().JoinRoom(roomName); });
        EXPECT_TRUE(room.Until([&] { return Voip().CurrentRoom() == roomName; }));
    }
    bool BobHearsAnn() {
        return room.On(kBob, [](Stage& stage) {
            // The first 0.6 seconds are thrown away: they give a change time to travel from one
            // client to the other, and only the 0.1 seconds after them are measured.
            Listen(stage, 0.6f);
            return AmplitudeAt(kPitch, Listen(stage, 0.1f)) > 0.01f;
        });
    }
    /// Whether he does after `change` has run on that client.
    template <class Change>
    bool BobHearsAnnAfter(int client, Change change) {
        // The change has finished on its client before Bob starts to listen.
        room.On(client, change);
        return BobHearsAnn();
    }

    Room room{2};
    std::vector<std::string> ids;
    Ref<Object> ears;
};

TEST_F(VoiceChat, WithPushToTalkOnlyWhileTheButtonIsHeld) {
    SignIn();
    Meet("saloon_voip");
    EXPECT_TRUE(BobHearsAnn());
    EXPECT_FALSE(BobHearsAnnAfter(kAnn, [] { VoipManager::PushToTalkEnabled = true; }));
    // Button One of the left hand must not open the microphone. It stays held for the rest of the
    // test, so the last check also shows that releasing the right one is enough to close it.
    EXPECT_FALSE(BobHearsAnnAfter(kAnn, [] { Headset()[Controller::Left].buttons = {Button::One}; }));
    EXPECT_TRUE(BobHearsAnnAfter(kAnn, [] { Headset()[Controller::Right].buttons = {Button::One}; }));
    EXPECT_FALSE(BobHearsAnnAfter(kAnn, [] { Headset()[Controller::Right].buttons = {}; }));
}

TEST_F(VoiceChat, EachReasonForSilenceHoldsAndPasses) {
    // In each row `set(true)` begins the silence and `set(false)` ends it, which is why the
    // headset rows invert their flag. A level of -41 dB is a factor of about 0.009, so even a tone
    // of amplitude 1 would fall below the 0.01 that BobHearsAnn asks for.
    const struct {
        const char* name;
        int client;
        void (*set)(bool);
    } kReasons[] = {
        {"microphone muted", kAnn, VoipManager::SetMuteMicrophone},
        {"headset off", kAnn, [](bool on) { Headset().userPresent = !on; }},
        {"focus lost", kAnn, [](bool on) { Headset().focused = !on; }},
        {"talker paused", kAnn, Application::SetPaused},
        {"hearer paused", kBob, Application::SetPaused},
        {"talker's level off", kAnn, [](bool on) { Mixer::SetParameter("voipVolume", on ? -41.0f : 0.0f); }},
        {"hearer's level off", kBob, [](bool on) { Mixer::SetParameter("voipVolume", on ? -41.0f : 0.0f); }},
    };
    SignIn();
    Meet("saloon_voip");
    for (const auto& reason : kReasons) {
        EXPECT_FALSE(BobHearsAnnAfter(reason.client, [&] { reason.set(true); })) << reason.name;
        // Hearing Ann again proves that the reason has passed; without this the next row could be
        // silent because of the row before it.
        EXPECT_TRUE(BobHearsAnnAfter(reason.client, [&] { reason.set(false); })) << reason.name;
    }
}

TEST_F(VoiceChat, AMuteSurvivesARoomChange) {
    SignIn();
    Meet("saloon_voip");
    EXPECT_FALSE(BobHearsAnnAfter(kBob, [&] { Voip().MutePlayer(ids[kAnn]); }));
    Meet("depot_voip");
    EXPECT_FALSE(BobHearsAnn());
    // Setting the level touches the volume of voices, and that must not bring back a muted one.
    EXPECT_FALSE(BobHearsAnnAfter(kBob, [] { Mixer::SetParameter("voipVolume", -3.0f); }));
    EXPECT_TRUE(BobHearsAnnAfter(kBob, [&] { Voip().UnmutePlayer(ids[kAnn]); }));
}

TEST_F(VoiceChat, AMuteCatchesAnIdThatArrivesLateAndKeepsOneThatIsTakenBack) {
    // Publishes on the voice connection's own client, where SignIn uses the game's network client.
    const auto setId = [](Value id) { Voip().voiceConnection->Client().SetPlayerProperties({{"PlatformID", id}}); };
    Meet("saloon_voip");
    // Ann has published no id yet, so the mute matches nobody and Bob still hears her.
    EXPECT_TRUE(BobHearsAnnAfter(kBob, [&] { Voip().MutePlayer(ids[kAnn]); }));
    EXPECT_FALSE(BobHearsAnnAfter(kAnn, [&] { setId(ids[kAnn]); }));
    // The id is replaced by a default value, yet the voice that was matched once stays muted.
    EXPECT_FALSE(BobHearsAnnAfter(kAnn, [&] { setId({}); }));
}

TEST_F(VoiceChat, AVoiceWithoutAnAvatarPlaysAtTheEarsAndFollowsTheLevel) {
    SignIn();
    Meet("saloon_voip");
    room.On(kBob, [&](Stage& stage) {
        // The speaker exists only after Ann's voice has been linked on Bob's side, which may come
        // later than the join.
        ASSERT_TRUE(stage.RunUntil([] { return !Scenes::FindAll<Speaker>().empty(); }));
        const std::vector<Ref<Speaker>> voices = Scenes::FindAll<Speaker>();
        ASSERT_EQ(voices.size(), 1u);
        Object& voice = voices[0]->GetObject();
        AudioSource& source = *voice.GetComponent<AudioSource>();
        // The volume before any level is set is the base for the checks below. Since 0.3 is
        // compared with this base too, code that scaled the current volume would fail there with
        // 0.15 times `linked`.
        const float linked = source.volume;
        stage.Step();
        EXPECT_THAT(voice.Position(), IsNear(ears->Position()));

        for (const float level : {0.5f, 0.3f}) {
            // Turns a factor into decibels: 0.5 becomes about -6.02 and 0.3 about -10.46.
            Mixer::SetParameter("voipVolume", 20.0f * std::log10(level));
            stage.Step();
            EXPECT_NEAR(source.volume, linked * level, 1e-4f) << level;
            EXPECT_TRUE(voice.IsActive()) << level;
        }
        ears->SetPosition({-50.0f, 2.0f, 7.0f});
        stage.Step();
        EXPECT_THAT(voice.Position(), IsNear(ears->Position()));
    });
}

TEST_F(VoiceChat, AnotherReleaseIsNotHeard) {
    // Set before Meet, so that the voice room is joined under the other version. Meet still
    // passes, because it compares only the room's name.
    room.On(kAnn, [] { Network::Client().gameVersion = "beta"; });
    Meet("saloon_voip");
    EXPECT_FALSE(BobHearsAnn());
}

TEST_F(VoiceChat, AFullRoomIsReportedAndNotTriedAgain) {
    room.On(kAnn, [](Stage& stage) {
        // With one place, Ann herself fills the room.
        Voip().roomOptions.maxPlayers = 1;
        Voip().JoinRoom("privy_voip");
        EXPECT_TRUE(stage.RunUntil([] { return Voip().InRoom(); }));
    });
    room.On(kBob, [](Stage& stage) {
        Voip().JoinRoom("privy_voip");
        // A whole second leaves room for a second attempt, which the count of exactly one would
        // reveal.
        stage.Run(1.0f);
        EXPECT_TRUE(Voip().Connected());
        EXPECT_EQ(stage.log.Count("[VoipManager] OnJoinRoomFailed: returnCode = 4"), 1);
    });
}

}  // namespace
}  // namespace qh
