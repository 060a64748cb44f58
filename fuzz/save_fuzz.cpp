#include <unistd.h>

#include <cstdlib>

#include "engine/base/hash.h"
#include "engine/base/system/files.h"
#include "engine/base/text/log.h"
#include "engine/scene/loading/content.h"
#include "game/app/profile/player_profile.h"
#include "game/app/profile/save_game.h"
#include "game/app/settings_table.h"

namespace {

using namespace qh;

void Check(bool holds) {
    if (!holds) std::abort();
}

/// Whatever the main file holds, or when it cannot be read at all (the empty input makes it a folder), a good backup
/// stands in for it, and the main file is set aside rather than lost.
void LoadBesideAGoodBackup(const std::string& bytes) {
    static const Files::Path folder = std::filesystem::temp_directory_path() / fmt::format("save_fuzz-{}", getpid());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    Files::SetDataDir(folder);
    static const std::string backup = [] {
        PlayerProfile good;
        good.totalMatchesPlayed = 7;
        Check(SaveGame::Save(good, false));
        return Files::Read(folder / "PlayerProfile.qzx").value();
    }();
    Check(Files::Write(folder / "PlayerProfile.bak", backup));
    if (bytes.empty()) {
        std::filesystem::remove(folder / "PlayerProfile.qzx");  // the first input's backup was saved there
        std::filesystem::create_directory(folder / "PlayerProfile.qzx");
    } else {
        Check(Files::Write(folder / "PlayerProfile.qzx", bytes));
    }
    const std::shared_ptr<PlayerProfile> loaded = SaveGame::Load(false);
    Check(loaded != nullptr);
    if (loaded->totalMatchesPlayed != 7) Check(SaveGame::Decode(bytes) != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Log::SetLevel(Log::Level::Off);
    // A loaded profile applies its language, from the game's list of them.
    static const bool languages =
        (Content::AddText("terms/languages.json", R"({"en": "English", "de": "Deutsch"})"), true);
    (void)languages;
    const std::string bytes(data, data + size);
    SettingsTable().ParseConfigString(bytes);
    SaveGame::Decode(bytes);
    LoadBesideAGoodBackup(bytes);

    // Sealed with a true digest, since the fuzzer would never find one.
    if (const auto profile = SaveGame::Decode(ToBase64(bytes + Sha256(bytes)))) {
        profile->GetAvatarPrefabName();
        profile->IncrementLeaderboardScore(Leaderboard::zqv_xp, 1);
    }
    return 0;
}
