/*
 * Stores the profile as one Base64 text file and recovers it when that file is damaged or cannot
 * be read. Save appends a digest to the serialized chunk, encodes both and may copy the previous
 * file to the backup first. Load sends the file's text through Decode, and on failure turns to the
 * backup, then to a new profile if the caller allows one. Before a damaged or unreadable file is
 * replaced, it is kept under a numbered name; if that fails, Load gives null and leaves the file
 * in place.
 */
#include "game/app/profile/save_game.h"

#include "engine/base/hash.h"
#include "engine/base/system/files.h"
#include "engine/base/text/log.h"
#include "game/app/profile/player_profile.h"

namespace qh::SaveGame {
namespace {

// Counted in Base64 characters: 4096 of them hold 3072 bytes, which leaves 3040 for the chunk
// after the digest. Save refuses anything longer because Decode reads no further than this.
constexpr size_t kLongestFile = 4096;
constexpr size_t kDigestBytes = 32;

Files::Path FilePath() {
    return Files::DataDir() / "PlayerProfile.qzx";
}

Files::Path BackupPath() {
    return Files::DataDir() / "PlayerProfile.bak";
}

/// Keeps the text under a name of its own, unless it has been kept before.
bool SetAside(std::string_view reason, std::string_view text) {
    for (int number = 1;; ++number) {
        const Files::Path path = Files::DataDir() / fmt::format("PlayerProfile.{}-{}.qzx", reason, number);
        // Loading the same bad save again finds the earlier copy here, so copies do not pile up.
        if (Files::Read(path) == text) return true;
        if (Files::Exists(path)) continue;
        Log::Warning("[SaveGame] Keeping the {} save as '{}'", reason, path.string());
        return Files::Write(path, text);
    }
}

/// Moves a file that cannot be read out of the way, under a name of its own.
bool MoveAside(std::string_view reason, const Files::Path& from) {
    // Takes the first free number. The contents cannot be compared with earlier copies as in
    // SetAside, because they could not be read.
    for (int number = 1;; ++number) {
        const Files::Path path = Files::DataDir() / fmt::format("PlayerProfile.{}-{}.qzx", reason, number);
        if (Files::Exists(path)) continue;
        Log::Warning("[SaveGame] Keeping the {} save as '{}'", reason, path.string());
        return Files::Move(from, path);
    }
}

std::shared_ptr<PlayerProfile> Refuse(std::string_view why) {
    Log::Error("{}", why);
    return nullptr;
}

std::shared_ptr<PlayerProfile> RefuseUnreadable(const Files::Path& path) {
    return Refuse(fmt::format("[SaveGame] Could not load '{}': {}", path.string(), "reading failed"));
}

std::shared_ptr<PlayerProfile> NewUser(bool wanted) {
    if (!wanted) {
        Log::Warning("[SaveGame] No save file");
        return nullptr;
    }
    const auto profile = std::make_shared<PlayerProfile>();
    profile->newUser = true;
    return profile;
}

}  // namespace

bool Save(PlayerProfile& profile, bool backupExistingSave) {
    if (!profile.IsValid()) {
        Log::Error("[SaveGame] Invalid profile");
        return false;
    }
    ChunkWriter writer;
    profile.Serialize(writer);
    // The digest covers the whole chunk, header included, and is appended as raw bytes before the
    // encoding.
    const std::string text = ToBase64(writer.bytes + Sha256(writer.bytes));
    if (text.size() > kLongestFile) {
        Log::Error("[SaveGame] Could not serialize profile: {}", "it would be too long to load again");
        return false;
    }

    const Files::Path path = FilePath();
    // The first save of an installation has nothing to back up, and that is no failure.
    if (backupExistingSave && Files::Exists(path) && !Files::Copy(path, BackupPath())) {
        // A failed backup is logged but does not stop the save; the current progress matters more
        // than the older copy.
        Log::Error("[SaveGame] Could not backup '{}': {}", path.string(), "copying failed");
    }
    if (Files::Write(path, text)) return true;
    Log::Error("[SaveGame] Could not save '{}': {}", path.string(), "writing failed");
    return false;
}

std::shared_ptr<PlayerProfile> Load(bool createNewProfileIfDoesNotExist) {
    const Files::Path path = FilePath();
    if (!Files::Exists(path)) return NewUser(createNewProfileIfDoesNotExist);
    std::optional<std::string> text = Files::Read(path);
    std::shared_ptr<PlayerProfile> profile;
    if (!text) {
        // Called for its log line; the null it returns is ignored because the backup is still to
        // be tried.
        RefuseUnreadable(path);
        // With no backup that loads, the file stays where it is: it may yet be read on another day.
        text = Files::Read(BackupPath());
        profile = text ? Decode(*text) : nullptr;
        if (!profile) return nullptr;
        // The unreadable file must be moved before the backup's text is written under its name, or
        // that write would replace it.
        if (!MoveAside("unreadable", path) || !Files::Write(path, *text)) return nullptr;
        Log::Warning("[SaveGame] Loaded the backup '{}' in place of the save that could not be read",
                     BackupPath().string());
    } else {
        profile = Decode(*text);
    }
    if (!profile) {
        if (!SetAside("damaged", *text)) return nullptr;
        // From here on text holds the backup's contents, no longer those of the damaged file,
        // which SetAside has already kept.
        text = Files::Read(BackupPath());
        // Starting afresh would soon write over a backup that may be whole.
        if (!text && Files::Exists(BackupPath())) return RefuseUnreadable(BackupPath());
        profile = text ? Decode(*text) : nullptr;
        // A backup that fails to decode is kept as well, since later saves may overwrite it.
        if (text && !profile && !SetAside("damaged", *text)) return nullptr;
        // Left in place, the damaged file would become the backup at the next save.
        if (!(profile ? Files::Write(path, *text) : Files::Delete(path))) return nullptr;
        if (!profile) return NewUser(createNewProfileIfDoesNotExist);
    }
    // A newer save was accepted without its contents being parsed, so the next save would replace
    // it with defaults in this version's format. The copy keeps the original.
    if (profile->IsFromNewerVersion() && !SetAside("newer", *text)) return nullptr;
    profile->ApplyLanguage();
    return profile;
}

std::shared_ptr<PlayerProfile> Decode(std::string_view text) {
    if (text.empty()) return Refuse("[SaveGame] No save data");
    const std::optional<std::string> data = FromBase64(text.substr(0, kLongestFile));
    if (!data) return Refuse("[SaveGame] The save is not Base64 text");

    auto profile = std::make_shared<PlayerProfile>();
    ChunkReader reader(*data);
    // Parsing comes before the digest check because the chunk's own header tells where it ends and
    // the digest begins.
    if (!profile->Deserialize(reader)) return Refuse("[SaveGame] Failed to deserialize profile");
    if (!profile->IsValid()) return Refuse("[SaveGame] Invalid profile");
    if (reader.unread.size() < kDigestBytes) return Refuse("[SaveGame] Could not hash data");
    // What the reader consumed is the total less what is left: with 500 bytes of data and 32
    // unread, the chunk is the first 468.
    const std::string_view chunk = std::string_view(*data).substr(0, data->size() - reader.unread.size());
    if (!reader.unread.starts_with(Sha256(chunk))) return Refuse("[SaveGame] Hash mismatch");
    return profile;
}

}  // namespace qh::SaveGame
