/*
 * Tests how a player profile is written to disk and read back, and above all what is left after
 * something goes wrong. A save is a chunk with its hash, encoded as text, and the file before it
 * becomes the backup. The tests put damaged, cut, foreign or unopenable things in the place of
 * either file, load, and check which profile comes back and under what name the bad file was put
 * aside. The number of matches played serves as the mark that tells one save from another.
 */
#include "game/app/profile/save_game.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <limits>

#include "engine/base/hash.h"
#include "engine/base/system/files.h"
#include "engine/terms/terms.h"
#include "game/app/profile/player_profile.h"
#include "support/stage.h"

namespace qh {
namespace {

using Character = PlayerProfile::Character;

class Saves : public testing::Test {
protected:
    // Quiets the log's level. The captures still receive the messages, as the tests that search
    // stage.log rely on.
    Saves() { Log::SetLevel(Log::Level::Off); }

    // The digest covers the whole chunk, header included, and is appended as raw bytes before the
    // Base64 step. Tests use this to make files whose seal is right though their content is not
    // what Save would write.
    static std::string Sealed(const std::string& chunk) { return ToBase64(chunk + Sha256(chunk)); }

    // Builds a chunk by hand, so that a test can choose a version that the game no longer writes
    // or does not write yet. The size field counts the header too: 4 bytes of code, 4 of size and
    // 2 of version make the 10 that are added to the body.
    static std::string Chunk(std::string_view code, int version, const std::string& body) {
        ChunkWriter writer{std::string(code)};
        writer.Put(body.size() + 10, 4);
        writer.Put(version, 2);
        return writer.bytes + body;
    }

    // A first call leaves no backup; a second one turns the first save into the backup. Calling it
    // with 1 and then 2 therefore gives a file that says 2 and a backup that says 1, the starting
    // point of many tests here. A failed ASSERT leaves this helper but not the test that called
    // it.
    static void SaveWithMatches(int matches) {
        PlayerProfile profile;
        profile.totalMatchesPlayed = matches;
        ASSERT_TRUE(SaveGame::Save(profile, true));
    }

    // Declared before the two paths, so that the stage exists when they ask for the data
    // directory.
    Stage stage;
    const Files::Path file = Files::DataDir() / "PlayerProfile.qzx";
    const Files::Path backup = Files::DataDir() / "PlayerProfile.bak";
};

TEST_F(Saves, KeepTheirFormat) {
    // With nothing on disk, loading hands out a new user's profile and writes no file.
    ASSERT_TRUE(SaveGame::Load(true)->newUser);
    EXPECT_FALSE(Files::Exists(file));
    SaveWithMatches(0);
    const std::string text = *Files::Read(file);
    // 372 characters of Base64 are 93 groups of four, which hold at most 279 bytes, the 32 of the
    // digest among them. A field added to the profile or a change of its header shows up here or
    // in the bytes below.
    EXPECT_EQ(text.size(), 372u);
    EXPECT_EQ(ToHex(FromBase64(text)->substr(0, 32)),
              "504c5952f6000000050043485450160000000100000000006400000000000000");
}

TEST_F(Saves, BackUpOnlyAFileThatIsThere) {
    SaveWithMatches(1);
    EXPECT_FALSE(Files::Exists(backup));
    EXPECT_FALSE(stage.log.Contains("[SaveGame]")) << "a first save is no failure";
    const std::string first = *Files::Read(file);
    SaveWithMatches(2);
    EXPECT_EQ(Files::Read(backup), first);

    // A directory in the backup's place makes the copy fail. That is logged, but the new save must
    // still reach the file.
    Files::Delete(backup);
    std::filesystem::create_directory(backup);
    SaveWithMatches(3);
    EXPECT_TRUE(stage.log.Contains("[SaveGame] Could not backup"));
    EXPECT_EQ(SaveGame::Load(false)->totalMatchesPlayed, 3);
}

TEST_F(Saves, BringBackChoicesAndLanguage) {
    Content::AddText("terms/languages.json", R"({"en": "English", "fr": "French"})");
    PlayerProfile profile;
    profile.SetSelectedCharacter(Character::Widow);
    // A variation that belongs to another character is refused, and the choice stays open for the
    // valid one on the next line.
    EXPECT_FALSE(profile.SetCharacterVariation(Character::Widow, CharacterVariation::Spirit_Male_01));
    profile.SetCharacterVariation(Character::Widow, CharacterVariation::Widow_03);
    profile.SetSoundLevel(PlayerProfile::SoundLevel::Music, -3);
    profile.SaveLeaderboardScore(Leaderboard::zqv_xp, 250);
    profile.SetPrevLanguage();
    SaveGame::Save(profile, true);
    // Goes back to English, so that French at the end can come from nothing but the loaded
    // profile.
    Terms::SetLanguageByCode("en");

    const auto loaded = SaveGame::Load(false);
    EXPECT_EQ(loaded->GetAvatarPrefabName(), "Player/Player_Female");
    EXPECT_EQ(PlayerProfile::GetBaseCharacter(loaded->GetAvatarVariation()), CharacterBase::Widow_03);
    EXPECT_EQ(loaded->GetSoundLevel(PlayerProfile::SoundLevel::Music), 0);
    // A lower score does not replace the best one: the call with 40 answers with the saved 250.
    EXPECT_EQ(loaded->SaveLeaderboardScore(Leaderboard::zqv_xp, 40), 250);
    // The language chosen by the player wins over the code that the request brings.
    loaded->OnLanguageRequestComplete("en");
    EXPECT_EQ(Terms::Current().name, "French");
}

TEST_F(Saves, LoseAtMostTheLastToDamageAtAnyByte) {
    SaveWithMatches(1);
    SaveWithMatches(2);
    const std::string good = *Files::Read(file);
    // Goes over each character that carries data and stops at the padding. This needs a save whose
    // length before encoding is not a multiple of three, as otherwise there is no '=' to stop at.
    for (size_t at = 0; at < good.find('='); ++at) {
        std::string changed = good;
        // Writes an 'A', or a '/' where an 'A' already stands, so that the text differs in each
        // round.
        changed[at] = good[at] == 'A' ? '/' : 'A';
        // Two kinds of damage at each place: one character changed, and the file cut off just
        // before it. At 0 the cut leaves an empty file.
        for (const std::string& damaged : {changed, good.substr(0, at)}) {
            Files::Write(file, damaged);
            ASSERT_EQ(SaveGame::Load(true)->totalMatchesPlayed, 1) << "byte " << at;
            ASSERT_EQ(Files::Read(file), Files::Read(backup));
            const Files::Path kept = Files::DataDir() / "PlayerProfile.damaged-1.qzx";
            ASSERT_EQ(Files::Read(kept), damaged);
            // Frees the number 1 for the next round; otherwise the next damaged file would be kept
            // under a higher one.
            Files::Delete(kept);
        }
    }
}

TEST_F(Saves, SurviveAKillInTheMiddleOfEitherFile) {
    SaveWithMatches(1);
    SaveWithMatches(2);
    const rlim_t size = Files::Read(file)->size();
    // The system signals the write that passes the limit. The new save is the longer, so `size` lets the backup by.
    for (const rlim_t limit : {rlim_t{0}, size / 2, size}) {
        PlayerProfile longer;
        longer.languageCode.assign(100, 'x');
        // The limit is set in a child process, so the parent can go on writing files afterwards.
        const pid_t child = fork();
        if (child == 0) {
            // SIGKILL cannot be caught, so the child ends at that very write with no chance to
            // clean up.
            std::signal(SIGXFSZ, [](int) { raise(SIGKILL); });
            const rlimit fileSize{limit, limit};
            setrlimit(RLIMIT_FSIZE, &fileSize);
            // Reached only if no write passed the limit; the parent then sees a normal exit and
            // the ASSERT on the signal fails. _exit skips the exit handlers inherited from the
            // test program.
            _exit(SaveGame::Save(longer, true));
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << limit;
        EXPECT_EQ(SaveGame::Load(true)->totalMatchesPlayed, 2) << limit;
        EXPECT_TRUE(SaveGame::Decode(*Files::Read(backup))) << limit;
    }
}

TEST_F(Saves, NeverGiveUpABackupThatMayHoldSomething) {
    Files::Write(file, "not a save");
    std::filesystem::create_directory(backup);
    // A backup that cannot be opened might still hold progress, so loading gives up with null
    // instead of starting a new profile that would later replace it.
    EXPECT_EQ(SaveGame::Load(true), nullptr) << "it could not be opened";

    std::filesystem::remove(backup);
    Files::Write(backup, "nor is this");
    // Now the backup can be read and is plainly no save. A new profile may start, but the backup's
    // text is put aside as well, under the next number.
    EXPECT_TRUE(SaveGame::Load(true)->newUser);
    EXPECT_EQ(Files::Read(Files::DataDir() / "PlayerProfile.damaged-2.qzx"), "nor is this");
}

// Well-formed, sealed, and holding what no profile can: the numbers that are not numbers are refused like any damage,
// and the others are bounded as the menus bound them.
TEST_F(Saves, RefuseNumbersThatAreNoneAndBoundTheRest) {
    SaveWithMatches(1);
    SaveWithMatches(2);
    // Serializes and seals a profile without going through Save, which would refuse the numbers
    // that are not finite.
    const auto sealed = [](auto change) {
        PlayerProfile profile;
        profile.totalMatchesPlayed = 3;
        change(profile);
        ChunkWriter writer;
        profile.Serialize(writer);
        return Sealed(writer.bytes);
    };
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const std::string broken[] = {
        sealed([&](PlayerProfile& p) { p.totalTimeInGameSecs = kNaN; }),
        sealed([&](PlayerProfile& p) { p.moveSpeedScalar = kInfinity; }),
        sealed([&](PlayerProfile& p) { p.smoothTurnRate = -kInfinity; }),
    };
    // The files put aside are left in place here, so the numbers run from 1 to 3. The backup
    // survives each round and answers every time.
    for (int number = 1; const std::string& text : broken) {
        Files::Write(file, text);
        EXPECT_EQ(SaveGame::Load(true)->totalMatchesPlayed, 1) << "the backup stands in";
        EXPECT_EQ(Files::Read(Files::DataDir() / fmt::format("PlayerProfile.damaged-{}.qzx", number++)), text);
    }

    // These numbers are finite, so the save is accepted and its values are moved to the nearest
    // bound: 50 becomes 1, and both -3 and -7 become 0.
    Files::Write(file, sealed([](PlayerProfile& p) {
                     p.moveSpeedScalar = 50.0f;
                     p.comfortVignetteLevel = -3.0f;
                     p.totalMatchesPlayed = -7;
                 }));
    const std::shared_ptr<PlayerProfile> bounded = SaveGame::Load(true);
    ASSERT_TRUE(bounded);
    EXPECT_EQ(bounded->moveSpeedScalar, 1.0f);
    EXPECT_EQ(bounded->comfortVignetteLevel, 0.0f);
    EXPECT_EQ(bounded->totalMatchesPlayed, 0);

    PlayerProfile lost;
    lost.totalTimeInGameSecs = kNaN;
    EXPECT_FALSE(SaveGame::Save(lost, true)) << "a save that cannot be loaded again";
}

TEST_F(Saves, TryTheBackupWhenTheFileCannotBeReadAndKeepTheFileAside) {
    SaveWithMatches(1);
    SaveWithMatches(2);
    // A directory under the file's name exists but cannot be read. It is renamed as it is, which
    // makes room for a copy of the backup.
    Files::Delete(file);
    std::filesystem::create_directory(file);
    Log::Capture log;
    const std::shared_ptr<PlayerProfile> profile = SaveGame::Load(true);
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->totalMatchesPlayed, 1);
    EXPECT_TRUE(std::filesystem::is_directory(Files::DataDir() / "PlayerProfile.unreadable-1.qzx"));
    EXPECT_EQ(Files::Read(file), Files::Read(backup));
    EXPECT_TRUE(log.Contains("Loaded the backup"));
}

TEST_F(Saves, KeepAScoreWhoseReadFails) {
    PlayerProfile profile;
    // Ten requests fill the queue, so the read that the sync asks for next fails. That failure
    // must not be taken for a score of zero.
    for (int request = 0; request < 10; ++request) profile.SaveLeaderboardScore(Leaderboard::zqv_xp, 250);
    profile.SyncWithLeaderboards();  // the queue is full
    EXPECT_EQ(profile.GetHighscoreForLeaderboard(Leaderboard::zqv_xp), 250);
}

TEST_F(Saves, StartAfreshWithoutABackupButLeaveWhatCannotBeOpened) {
    Files::Write(file, "not a save");
    EXPECT_TRUE(SaveGame::Load(true)->newUser);
    // Creating the directory works only because the load before it moved the bad file away and
    // wrote no new one. With no backup to turn to, something that cannot be opened gives null, not
    // a new user.
    std::filesystem::create_directory(file);
    EXPECT_EQ(SaveGame::Load(true), nullptr);
}

TEST_F(Saves, RefuseWhatCouldNotBeLoadedAgain) {
    SaveWithMatches(1);
    PlayerProfile profile;
    profile.languageCode.assign(3000, 'x');
    // A language code of 3000 characters is refused before the file is touched, so the earlier
    // save still loads.
    EXPECT_FALSE(SaveGame::Save(profile, true));
    EXPECT_EQ(SaveGame::Load(false)->totalMatchesPlayed, 1);
}

TEST_F(Saves, OfTheFirstVersionLoadAndOfALaterOneAreKept) {
    // Lays out a profile of version 0 by hand. Fields carry no names, so their order and types
    // here must be just those that the reader expects.
    ChunkWriter body;
    for (int character = 0; character < 6; ++character) {
        ChunkWriter record;
        for (const int field : {character, 0, 0, character * 100 + 110, 0}) record.Transfer(field);
        body.bytes += Chunk("CHTP", 0, record.bytes);
    }
    body.Transfer(7);
    body.Transfer(1.0f);
    for (const bool flag : {false, true, false, false, false, false, true}) body.Transfer(flag);
    for (const int level : {500, 20, 30}) body.Transfer(level);
    body.Transfer(std::string());
    // The line break after the text does not disturb decoding.
    const auto old = SaveGame::Decode(Sealed(Chunk("PLYR", 0, body.bytes)) + "\n");
    ASSERT_TRUE(old && old->newUser && old->enablePushToTalk && old->enableComfortMode && !old->enableLaserSights);
    EXPECT_EQ(old->GetCharacterVariation(Character::Sheriff), CharacterVariation::Sheriff_02);
    EXPECT_EQ(old->GetCharacterVariation(Character::Kestrune_Female), CharacterVariation::Kestrune_Female_01);
    // The saved level of 500 is bounded to 100 on loading.
    EXPECT_EQ(old->GetSoundLevel(PlayerProfile::SoundLevel::Sounds), 100);

    // The seal is right, so the version alone decides: the file is kept under a name that says
    // newer, not damaged, and a new profile starts.
    const std::string later = Sealed(Chunk("PLYR", 6, "what the future holds"));
    Files::Write(file, later);
    EXPECT_TRUE(SaveGame::Load(true)->newUser);
    EXPECT_EQ(Files::Read(Files::DataDir() / "PlayerProfile.newer-1.qzx"), later);
}

}  // namespace
}  // namespace qh
