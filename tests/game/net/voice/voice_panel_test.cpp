/*
 * Opens the voice panel on one of three clients and checks the names, the state of each row and
 * what its boxes do when a hand presses them. The fixture brings everyone into the voice room and
 * the game room, spawns the avatars and only then shows the panel on Zed's client. Tests run
 * there, press boxes through a simulated player and read the result as a short string from Rows.
 */
#include "engine/audio/microphone.h"
#include "engine/physics/collider.h"
#include "engine/render/text/text_mesh.h"
#include "engine/voice/speaker.h"
#include "game/app/game_manager.h"
#include "game/net/voice/ui_voice_chat_menu.h"
#include "game/net/voice/voip_manager.h"
#include "support/hands.h"
#include "support/player.h"
#include "support/room.h"
#include "support/speech.h"

namespace qh {
namespace {

using enum Controller;

/// Three players with avatars, of whom Zed talks and has the panel open.
class VoicePanel : public testing::Test {
protected:
    static constexpr int kZed = 0;

    VoicePanel() {
        room.Each([&](Stage& stage) {
            // The third name carries markup, a line break and far more letters than a row can
            // take.
            const std::string names[] = {"Zed", "Bob", "al<b>\n" + std::string(200, 'x')};
            AddHands(stage);
            stage.Add(R"({"template": "Game/VoipManager"})");
            if (room.Me() == kZed) Microphone::Simulate(Tone(450));
            Network::Client().SetNickname(names[room.Me()]);
            Network::Client().SetPlayerProperties({{"PlatformID", std::to_string(Backend::User())}});
            VoipManager::Instance()->Connect();
            // The join is requested straight after Connect, without waiting for the connection;
            // the manager has to keep the request until then.
            VoipManager::Instance()->JoinRoom("saloon_voip");
        });
        room.Join();
        room.Each([](Stage& stage) { SpawnBareAvatar(stage); });
        room.On(kZed, [&](Stage& stage) {
            menu = stage.Add<UIVoiceChatMenu>(R"({"template": "Voice/voicechat_settings", "position": [0, 1.5, 1.5]})");
            menu->Show();
            stage.Run(0.5f);
        });
    }

    void Press(Stage& stage, Controller hand, Ref<Collider> box) {
        // The player's waiting is done by stepping this stage, so the panel sees the hand move and
        // the trigger go down over real frames.
        Player player([&] { stage.Step(); });
        player.Aim(hand, box->Position());
        player.Pull(hand);
    }
    /// For each row: + talking, - silent, x disabled, and a capital X when it is also checked.
    std::string Rows() const {
        std::string rows;
        // Rows in use come first, so the first inactive one ends the list. The check mark is read
        // only when the material is neither the talking nor the silent one: "+-X" means the first
        // talks, the second is silent and the third is muted.
        for (size_t row = 0; row < menu->speakersTop.size() && menu->speakersTop[row]->GetObject().IsActive(); ++row) {
            const auto& material = menu->speakersTop[row]->SharedMaterial();
            const char disabled = menu->muteChecksTop[row]->IsActive() ? 'X' : 'x';
            rows += material == menu->speakerOnMaterial ? '+' : material == menu->speakerOffMaterial ? '-' : disabled;
        }
        return rows;
    }
    static AvatarPlayer& AvatarOf(std::string_view name) {
        // The name must belong to a listed avatar, as the result is dereferenced at once.
        return *AvatarPlayer::allPlayers.Find([&](Ref<AvatarPlayer> avatar) { return avatar->PlayerName() == name; });
    }

    Room room{3};
    Ref<UIVoiceChatMenu> menu;
};

TEST_F(VoicePanel, ListsTheLocalPlayerFirstAndTamesAHostileName) {
    room.On(kZed, [&](Stage& stage) {
        // The line break has become a space and the name is cut. It stands before Bob although a
        // capital B has the lower byte value, so the order ignores case.
        EXPECT_EQ(menu->playerNamesTop->Text(), "> Zed\n" + EscapeRichText("al<b> xxxxxxxxxxxxxxxxxx") + "\nBob\n");
        EXPECT_EQ(menu->playerNamesBottom->Text(), "");
        EXPECT_EQ(menu->pushToTalkToolip->Text(), "Hold (A) to talk");
        EXPECT_EQ(Rows(), "+--");

        menu->Hide();
        stage.Step();
        EXPECT_FALSE(menu->playerNamesTop->GetObject().IsActive());
    });
}

TEST_F(VoicePanel, ItsBoxesMutePlayersAndTheMicrophoneAndSwitchPushToTalk) {
    room.On(kZed, [&](Stage& stage) {
        // Taken while the object is active, since the test looks at it again after the mute has
        // switched it off.
        const Ref<Object> bobsVoice = Scenes::FindObject("Speaker for Bob");
        // Bob's microphone is silent, so his talking is set by hand on Zed's copy of his avatar.
        AvatarOf("Bob").SetIsTalking(true);
        AvatarOf("Bob").GetObject().SetPosition({4, 0, 2});
        stage.Step();
        EXPECT_THAT(bobsVoice->Position(), IsNear({4, 0, 2}));
        EXPECT_EQ(Rows(), "+-+");

        Press(stage, Right, menu->muteCollidersTop[2]);
        EXPECT_EQ(Rows(), "+-X");
        EXPECT_FALSE(bobsVoice->IsActive() || AvatarOf("Bob").IsTalking());

        EXPECT_TRUE(AvatarOf("Zed").IsTalking());
        // Row 0 is the local player, whose box mutes the microphone instead of a speaker.
        Press(stage, Right, menu->muteCollidersTop[0]);
        EXPECT_EQ(Rows(), "X-X");
        EXPECT_FALSE(AvatarOf("Zed").IsTalking());

        // Rows 0 and 2 are released again; row 3 has no player, and pressing it must change
        // nothing. Bob's plus returns without another SetIsTalking, so the mute hid his talking
        // state and did not erase it.
        for (const int row : {0, 2, 3}) Press(stage, Right, menu->muteCollidersTop[row]);
        EXPECT_EQ(Rows(), "+-+");

        Press(stage, Right, menu->pushToTalkCollider);
        // Push-to-talk is on and no button is held, so Zed turns silent, which is shown
        // differently from muted.
        EXPECT_EQ(Rows(), "--+");
        EXPECT_TRUE(menu->pushToTalkCheck->IsActive() && GameManager::UserProfile()->enablePushToTalk);
    });
}

}  // namespace
}  // namespace qh
