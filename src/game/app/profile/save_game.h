#pragma once

#include <memory>
#include <string_view>

namespace qh {

class PlayerProfile;

/// The profile's file and its backup: the Base64 of one chunk and that chunk's SHA-256.
namespace SaveGame {

/// Replaces the file in one step, so a failure or a crash leaves the last save whole.
bool Save(PlayerProfile& profile, bool backupExistingSave);

/// A damaged file is set aside, and its backup or else a new profile takes its place.
/// Null when the file cannot be opened, and the caller must then not save over it.
std::shared_ptr<PlayerProfile> Load(bool createNewProfileIfDoesNotExist);

/// The profile in a file's text; null, and a logged reason, when that is damaged.
std::shared_ptr<PlayerProfile> Decode(std::string_view text);

}  // namespace SaveGame

}  // namespace qh
