/*
 * Checks the station where a player changes character by pulling the trigger at a figure. A choice
 * goes to the profile at once, then the station asks for a new avatar and refuses further choices
 * until the swap has ended. As no avatar ever appears in this stage, each swap ends by giving up,
 * which lets the tests see both the locked and the unlocked state. Leaving releases the pause
 * block and the controllers.
 */
#include "game/ui/menus/ui_character_select.h"
#include "engine/scene/loading/scenes.h"
#include "game/app/game_manager.h"
#include "game/app/profile/player_profile.h"
#include "support/hands.h"
#include "support/player.h"

namespace qh {
namespace {

/// The hub's character station before a player who stands at its controls, in a stage without a network manager,
/// where no new avatar ever appears.
class ACharacterStation : public testing::Test {
protected:
    ACharacterStation() {
        AddHands(stage);
        stage.Add(R"({"position": [0, -0.5, 0], "BoxCollider": {"size": [60, 1, 60], "walkable": true}})");
        SpawnLocalPlayer(stage);
        station = &stage.Add<UICharacterSelect>(R"({"template": "Stations/CharacterSelect", "position": [0, 0, 1.6]})");
        stage.Run(1.0f);
    }
    void Choose(const char* figure) {
        player.PullAt(Controller::Right,
                      station->GetObject().Find(fmt::format("Choices/{}/trigger", figure))->Position());
    }
    // Counts swaps by their log line, since a refused press leaves nothing else to count.
    int Swaps() const { return stage.log.Count("[CharacterSelect] Changing player avatar to: "); }

    Stage stage;
    Player player;
    Ref<UICharacterSelect> station;
};

TEST_F(ACharacterStation, IgnoresPressesUntilTheSwapHasEndedAndSavesTheChoiceOnLeaving) {
    ASSERT_TRUE(station->ShowingController());
    Choose("Outlaw");
    EXPECT_EQ(Swaps(), 0) << "the character the player already is";
    EXPECT_EQ(station->FocusedVariation()->variation, CharacterVariation::Outlaw_01);

    const Object& sheriff = *station->GetObject().Find("Choices/Sheriff");
    Choose("Sheriff");
    EXPECT_EQ(Swaps(), 1);
    // The profile changes with the press itself, long before the swap is over.
    EXPECT_EQ(GameManager::UserProfile()->GetAvatarVariation(), CharacterVariation::Sheriff_01);
    EXPECT_TRUE(station->IsSwapping());
    EXPECT_NE(station->selectionObject->Parent().Get(), &sheriff) << "the marker waits for the new avatar";
    stage.Run(0.2f);
    EXPECT_EQ(station->selectionObject->Parent().Get(), &sheriff) << "the new avatar has been asked for";
    // The same choice is made twice: refused here while the swap runs, accepted below once it has
    // ended.
    Choose("Gunsmith");
    EXPECT_EQ(Swaps(), 1) << "a press while the swap runs";

    EXPECT_TRUE(stage.RunUntil([&] { return !station->IsSwapping(); }, 6.0f));
    EXPECT_TRUE(stage.log.Contains("[CharacterSelect] The new avatar did not appear"));
    Choose("Gunsmith");
    EXPECT_EQ(Swaps(), 2) << "once the swap has given up";
    EXPECT_EQ(GameManager::UserProfile()->GetAvatarVariation(), CharacterVariation::Gunsmith_01);

    // The second swap is still under way, so leaving has to work in the middle of one.
    station->Hide();
    EXPECT_FALSE(GameManager::InhibitPausing);
    EXPECT_FALSE(station->ShowingController());
}

}  // namespace
}  // namespace qh
