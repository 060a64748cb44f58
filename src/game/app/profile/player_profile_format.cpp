/*
 * Writes and reads the body of a profile: first the character records, each a chunk of its own,
 * then the options as one flat run of fields. Nothing in that run names a field, so the order in
 * TransferOptions and the stored version alone decide what a byte means. Older versions are read
 * by skipping what was dropped and leaving later fields as they were. A body from a newer version
 * is not parsed at all, but accepted and flagged.
 */
#include "engine/base/text/log.h"
#include "game/app/profile/player_profile.h"

namespace qh {
namespace {

// Turns a Fault thrown by a short read into a logged false, and treats leftover bytes as a failure
// too. Fields read before the failure keep their new values, so the caller must discard the
// object.
template <class Read>
bool ReadWholeBody(std::string_view record, ChunkReader& body, Read read) {
    try {
        read();
    } catch (const Fault& fault) {
        Log::Error("[{}] Failed to deserialize: {}", record, fault.what());
        return false;
    }
    if (!body.unread.empty()) Log::Error("[{}] Deserialize size mismatch", record);
    return body.unread.empty();
}

}  // namespace

void PlayerProfile::CharacterType::InternalSerialize(ChunkWriter& writer) {
    writer.Transfer(static_cast<int32_t>(character));
    writer.Transfer(static_cast<int32_t>(characterVariation));
    writer.Transfer(static_cast<int32_t>(skin));
}

bool PlayerProfile::CharacterType::InternalDeserialize(ChunkReader& body, uint16_t storedVersion) {
    if (storedVersion > VERSION) {
        Log::Error("[CharacterType] Unsupported version");
        return false;
    }
    return ReadWholeBody("CharacterType", body, [&] {
        character = static_cast<Character>(body.Take(4));
        // Version 0 kept two more 32-bit values here; these 8 bytes must be passed over or the
        // variation would be read from the wrong place.
        if (storedVersion == 0) body.TakeBytes(2 * sizeof(int32_t));
        characterVariation = static_cast<CharacterVariation>(body.Take(4));
        skin = static_cast<CharacterSkin>(body.Take(4));
    });
}

// The one statement of the stored order, for both directions.
template <class Stream>
void PlayerProfile::TransferOptions(Stream& stream, uint16_t storedVersion) {
    // The fold over the comma operator transfers the fields strictly from left to right, so the
    // order of the arguments is the order in the file.
    const auto since = [&](int firstVersion, auto&... fields) {
        if (storedVersion >= firstVersion) (stream.Transfer(fields), ...);
    };
    // Stands in for flags that only version 0 stored: their bytes are consumed to keep the later
    // fields aligned, and the values are dropped.
    bool retired = false;
    since(0, totalMatchesPlayed, totalTimeInGameSecs);
    if (storedVersion == 0) stream.Transfer(retired);
    since(0, enablePushToTalk, enableLaserSights);
    if (storedVersion == 0) stream.Transfer(retired);
    since(0, enableTeleport, enableCasualMode, enableComfortMode);
    since(0, soundLevels[0], soundLevels[1], soundLevels[2], coins);
    since(1, highscores[0], highscores[1], highscores[2]);
    since(2, rightHandDominant, swapMovementControllers, headSteering, enableSmoothTurning);
    since(2, smoothTurnRate, snapTurnIncrement, moveSpeedScalar, comfortVignetteLevel);
    since(2, tutorialIsFinished, enablePartyVOIP);
    since(3, languageCode);
    since(4, selectedCharacterObfuscated);
    since(5, enableSubtitles);
}

void PlayerProfile::InternalSerialize(ChunkWriter& writer) {
    for (CharacterType& record : characters) record.Serialize(writer);
    TransferOptions(writer, VERSION);
}

bool PlayerProfile::InternalDeserialize(ChunkReader& body, uint16_t storedVersion) {
    if (storedVersion > VERSION) {
        Log::Info("[PlayerProfile] Unsupported version");
        newUser = fromNewerVersion = true;
        // SerializationBase::Deserialize fails on unread bytes, so the body is emptied to let a
        // newer save through with the fields still at their defaults.
        body.unread = {};
        return true;
    }
    if (!ReadCharacters(body, storedVersion)) return false;
    // SyncWithLeaderboards will then reset the cached scores to zero, including any that version 1
    // stored.
    if (storedVersion < 2) newUser = true;
    return bHasDeserialized = ReadWholeBody("PlayerProfile", body, [&] { TransferOptions(body, storedVersion); });
}

bool PlayerProfile::ReadCharacters(ChunkReader& body, uint16_t storedVersion) {
    for (CharacterType& record : characters) {
        // The Kestrune came without a new version, so an older save may or may not have them.
        const bool mayEndHere = storedVersion < 4 && &record == &At(characters, Character::Kestrune_Male);
        // IsNext consumes nothing, so after the break the options are read from this same
        // position. They begin with totalMatchesPlayed, which would have to be 1347700803 to pass
        // for the code CHTP. Once the first Kestrune is found, the second is required.
        if (mayEndHere && !record.IsNext(body)) break;
        if (!record.Deserialize(body)) return false;
    }
    return true;
}

}  // namespace qh
