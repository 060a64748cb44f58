/*
 * Runs the built program twice without a display, on one data directory, and checks that the
 * profile passes from one run to the next. Between the runs the test loads the save, changes two
 * choices and writes it back.
 */
#include "engine/base/system/files.h"
#include "game/app/profile/player_profile.h"
#include "game/app/profile/save_game.h"
#include "support/program.h"
#include "support/stage.h"

namespace qh {
namespace {

TEST(TwoRuns, OfTheRealProgramReachTheHubAndCarryTheProfileOver) {
    Stage stage;
    // Waits for the program to end before loading, so the save is complete.
    const auto run = [] {
        // Straight to the hub, where every start goes.
        Program game({Files::ExecutableDir() / "quillhaven", "--headless", "--seconds", "2", "--data-dir",
                      Files::DataDir(), "--scene", "townhub"});
        EXPECT_EQ(game.Finish(), 0) << game.output;
        return SaveGame::Load(false);
    };
    const Files::Path backup = Files::DataDir() / "PlayerProfile.bak";

    const std::shared_ptr<PlayerProfile> first = run();
    ASSERT_TRUE(first);
    EXPECT_FALSE(Files::Exists(backup));
    // The program ran for two seconds, so a counted stay would show here.
    EXPECT_LT(first->totalTimeInGameSecs, 1.0f) << "time in the hub does not count";
    first->SetSelectedCharacter(PlayerProfile::Character::Widow);
    first->SetSoundLevel(PlayerProfile::SoundLevel::Music, 10);
    SaveGame::Save(*first, false);

    const std::shared_ptr<PlayerProfile> second = run();
    // The larger time proves that the second run saved a profile itself, and that the test is not
    // reading back its own save.
    EXPECT_GT(second->totalTimeInGameSecs, first->totalTimeInGameSecs) << "it was written anew";
    EXPECT_EQ(second->GetSelectedCharacter(), PlayerProfile::Character::Widow);
    EXPECT_EQ(second->GetSoundLevel(PlayerProfile::SoundLevel::Music), 10);
    EXPECT_TRUE(Files::Exists(backup));
}

}  // namespace
}  // namespace qh
