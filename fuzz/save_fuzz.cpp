#include "engine/base/hash.h"
#include "engine/base/text/log.h"
#include "game/app/profile/player_profile.h"
#include "game/app/profile/save_game.h"
#include "game/app/settings_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qh;
    Log::SetLevel(Log::Level::Off);
    const std::string bytes(data, data + size);
    SettingsTable().ParseConfigString(bytes);
    SaveGame::Decode(bytes);

    // Sealed with a true digest, since the fuzzer would never find one.
    if (const auto profile = SaveGame::Decode(ToBase64(bytes + Sha256(bytes)))) {
        profile->GetAvatarPrefabName();
        profile->IncrementLeaderboardScore(Leaderboard::zqv_xp, 1);
    }
    return 0;
}
