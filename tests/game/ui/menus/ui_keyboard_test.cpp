/*
 * Checks the key caption helpers on their own, then types on the hub's keyboard by poking its keys
 * with a simulated finger. The fixture boots the stage, finds the keyboard and places a spot in
 * front of the right index finger tip. PopUp opens the keyboard at that spot, bound to name, and
 * Tap looks up a key by its object name and pokes it, so PopUp has to come before the first Tap.
 * Typed text is read back from name, and closings are counted in finished.
 */
#include "game/ui/menus/ui_keyboard.h"

#include "engine/physics/collider.h"
#include "engine/render/render.h"
#include "game/app/game_manager.h"
#include "game/hands/pointers/finger_tip.h"
#include "support/hands.h"
#include "support/player.h"
#include "support/stage.h"

namespace qh {
namespace {

constexpr Controller kRight = Controller::Right;

TEST(KeyCaptions, ShiftToTheirOwnSignsAndLettersToCapitals) {
    struct Case {
        KeyCode code;
        const char* caption;
        const char* shifted;
    };
    for (const Case& c :
         {Case{KeyCode::A, "a", "A"}, Case{KeyCode::Alpha2, "2", "@"}, Case{KeyCode::Alpha5, "5", "%"},
          Case{KeyCode::Quote, "'", "\""}, Case{KeyCode::Backslash, "\\", "|"}, Case{KeyCode::Slash, "/", "?"}}) {
        EXPECT_EQ(UIKey::GetShiftedText(c.code, c.caption), c.shifted) << c.caption;
    }
    // Caption and code shift separately: the 5 key shows "%" when shifted but keeps its own code,
    // while the code of 1 becomes Exclaim.
    EXPECT_EQ(UIKey::GetShiftedKeyCode(KeyCode::Alpha5), KeyCode::Alpha5) << "the digit itself";
    EXPECT_EQ(UIKey::GetShiftedKeyCode(KeyCode::Alpha1), KeyCode::Exclaim);
    EXPECT_EQ(UIKey::GetSpecialKeyCode("BACKSPACE"), KeyCode::Backspace);
    EXPECT_FALSE(UIKey::GetSpecialKeyCode("nothing"));
}

/// The hub's keyboard, popped up under the right index finger tip, and typed on with it.
class TheKeyboard : public testing::Test, public Tracked {
protected:
    TheKeyboard() {
        stage.Boot();
        // Both conditions matter below: the keyboard is looked up by name in the loaded scene, and
        // the spot is placed from the finger tip's pose.
        EXPECT_TRUE(
            stage.RunUntil([] { return GameManager::IsTownLoaded() && FingerTip::Get(FingerTipType::Right); }, 30.0f));
        stage.Run(1.0f);
        keyboard = Scenes::FindObject("Keyboard")->GetComponent<UIKeyboard>();
        tip = FingerTip::Get(FingerTipType::Right);
        // The keys face the way the finger points from, a hand's breadth before it.
        const Vec3 forward = tip->Forward();
        spot = &stage.Add(R"({"name": "Spot"})");
        spot->SetRotation(FromToRotation(kUp, -forward));
        spot->SetPosition(tip->Position() + forward * 0.08f);
    }

    void PopUp() {
        keyboard->PopupKeyboard(spot, &name, this, {this, [this] { ++finished; }});
        stage.Run(0.3f);
    }
    const UIKey& Key(std::string_view objectName) const {
        for (const UIKey& key : keyboard->Keys()) {
            if (key.transform->Name() == objectName) return key;
        }
        throw std::runtime_error("no such key");
    }
    /// Brings the finger tip down onto the key's top, follows it down as it sinks, holds it there, and lifts it clear.
    void Tap(std::string_view objectName, float heldSecs = 0.1f) {
        const Vec3 up = keyboard->GetObject().Up();
        // The key's top is taken to be 0.02 above its origin along the keyboard's up axis, times
        // the keyboard's vertical scale; at a scale of 0.5 that would be 0.01.
        Poke(player, kRight, Key(objectName).transform->Position() + up * (0.02f * keyboard->defaultKeyboardScale.y),
             up, heldSecs);
    }

    Stage stage;
    Player player;
    Ref<UIKeyboard> keyboard;
    Ref<Object> tip;
    Ref<Object> spot;
    Bindable<std::string> name{"Tex"};
    int finished = 0;
};

TEST_F(TheKeyboard, TypesANameWithTheFingerAndGivesItBackOnEscape) {
    ASSERT_TRUE(keyboard && tip);
    PopUp();
    ASSERT_TRUE(keyboard->IsVisible());
    // Three backspaces use up the three letters of "Tex"; the letters typed after the tap on shift
    // come out in lower case.
    for (const char* key : {"key_sp_backspace", "key_sp_backspace", "key_sp_backspace", "key_sp_leftshift"}) Tap(key);
    EXPECT_EQ(name.Get(), "");
    Tap("key_a");
    Tap("key_d");
    Tap("key_a");
    Tap("key_sp_space");
    Tap("key_num_7");
    EXPECT_EQ(name.Get(), "ada 7");
    if (const char* folder = std::getenv("QUILLHAVEN_PICTURE_DIR")) {
        player.LookAt(keyboard->Position());
        if (!Render::IsStarted()) Render::StartOffScreen();
        Render::SaveScreenshot(std::filesystem::path(folder) / "keyboard.png");
    }
    Tap("key_sp_return");
    EXPECT_EQ(finished, 1) << "return closes it";
    stage.Run(0.3f);
    EXPECT_FALSE(keyboard->IsVisible());

    // The second popup opens on "ada 7", so escape goes back to that and not to the first popup's
    // "Tex".
    PopUp();
    Tap("key_b", 0.55f);
    EXPECT_EQ(name.Get(), "ada 7bb") << "one at once, and another after half a second";
    Tap("key_sp_escape");
    EXPECT_EQ(name.Get(), "ada 7") << "escape gives back the text of the popup";
    EXPECT_EQ(finished, 2);
}

}  // namespace
}  // namespace qh
