/*
 * Reads and writes the text entries stored with an online room, and decides from them whether a
 * room can be joined. Writes require the room's owner and go out as requests; the reply passes
 * through TakeRoomInfo, which updates the current room and completes the caller, so a written
 * value is readable here only after its reply. Reads turn the stored text into typed values and
 * fall back to an empty value or a default when an entry is missing or does not parse.
 */
#include "engine/base/text/format.h"
#include "engine/base/text/text.h"
#include "game/app/game_versions.h"
#include "game/platform/platform.h"

namespace qh {
namespace {

// Keys are matched exactly, case included. An entry that is present but blank still returns a
// string, unlike a missing one.
std::optional<std::string> Entry(const Online::Room* room, const std::string& key) {
    if (!room) return std::nullopt;
    const auto found = room->dataStore.find(key);
    return found == room->dataStore.end() ? std::nullopt : std::optional(found->second);
}

bool HasMatchStarted(const Online::Room* room) {
    return ParseBool(Entry(room, "matchstarted").value_or("")).value_or(false);
}

}  // namespace

void Platform::SetCurrentRoomInfo(Online::DataStore entries, const Completion& onCompleted) {
    // Ownership implies a current room, so this check also protects the dereference of
    // CurrentRoom() below.
    if (!IsRoomOwner()) {
        Log::Error("[Platform] SetCurrentRoomInfo called when not room owner or current room is empty");
        return onCompleted(false);
    }
    platformManager->onCompletedUpdateRoomInfo = onCompleted;
    // Stamped last, so it replaces any "gameversion" that the caller put in `entries`.
    entries["gameversion"] = GameVersions::GetBuildNumber();
    Send(Online::UpdateDataStore{CurrentRoom()->id, std::move(entries)}, &Platform::OnRoomInfoUpdateResponse);
}

void Platform::OnRoomInfoUpdateResponse(const RoomReply& reply) {
    TakeRoomInfo(reply, onCompletedUpdateRoomInfo,
                 "[Platform] Received room info update error: ", "[Platform] room info updated successfully");
}

void Platform::SetMatchStarted(bool started, const Completion& onCompleted) {
    if (!CurrentRoom() && VerboseLogging()) Log::Warning("[Platform] Can not set match started.  CurrentRoom is null");
    // A member who is not the owner gets true, as the flag is not theirs to write;
    // SetCurrentRoomInfo reports false in the same case.
    if (!IsRoomOwner()) return onCompleted(true);
    Verbose("[Platform] SetMatchStarted = {}", ToText(started));
    platformManager->onCompletedMatchStarted = onCompleted;
    Send(Online::UpdateDataStore{CurrentRoom()->id, {{"matchstarted", ToText(started)}}},
         &Platform::OnMatchStartedUpdateResponse);
}

void Platform::OnMatchStartedUpdateResponse(const RoomReply& reply) {
    // Read from the reply, because the current room still holds the old flag until TakeRoomInfo
    // runs. The value serves the log text alone.
    const bool started = reply.payload && HasMatchStarted(&*reply.payload);
    TakeRoomInfo(reply, onCompletedMatchStarted, "[Platform] Received room info update error (3): ",
                 "[Platform] match started updated successfully | matchstarted = " + ToText(started));
}

// The key may be in any case, as it is lowercased before the lookup. The type of the result
// depends on the key: "killcount" stored as "25" gives the int 25, and text that does not parse
// gives a default RoomValue.
Platform::RoomValue Platform::ReadRoomValue(std::string_view anyCaseKey) {
    const RoomPtr room = CurrentRoom();
    if (!room || room->dataStore.empty()) return {};
    const std::string key = ToLower(anyCaseKey);
    // Answered from the room, not from its entries, and it is the capacity: a room with 3 of 8
    // places taken gives 8. It comes after the check for an empty store, so a room without entries
    // gives no value here either.
    if (key == "playercount") return static_cast<int>(room->maxUsers);
    const auto text = Entry(room.get(), key);
    if (!text) return {};

    const auto parsed = [](auto value) { return value ? RoomValue(*value) : RoomValue(); };
    if (key == "killcount" || key == "killsperarea") return parsed(ParseInt(*text));
    if (key == "timelimit") return parsed(ParseFloat(*text));
    if (key == "matchstarted" || key == "friendlyfire") return parsed(ParseBool(*text));
    if (key == "gamemode") return parsed(ParseEnum<GameModeType>(*text));
    if (key == "levelname" || key == "gameversion") return *text;
    // An entry whose key has no branch above reads as empty even though it is stored, so a new key
    // needs its own branch.
    return {};
}

// Tests presence only and does not lowercase the key: with "killcount" stored, "KillCount" is not
// found here, though ReadRoomValue would find it.
bool Platform::IsRoomInfoValid(const std::string& key) {
    return Entry(CurrentRoom().get(), key).has_value();
}

GameModeType Platform::GetRoomGameMode(const Online::Room* room) {
    const auto mode = ParseEnum<GameModeType>(Entry(room, "gamemode").value_or(""));
    if (room && !mode && VerboseLogging())
        Log::Warning("[Platform] GetRoomGameMode() could not query game mode from room info");
    return mode.value_or(GameModeType::Undefined);
}

bool Platform::GetCurrentMatchStarted() {
    return HasMatchStarted(CurrentRoom().get());
}

bool Platform::CheckValidRoomVersion(const Online::Room& room) {
    const auto version = Entry(&room, "gameversion");
    if (!version) Log::Warning("[Platform] CheckValidRoomVersion() mismatched game versions.  Check for updates!");
    // A room without a version is refused like one with a different version.
    return version && EqualsIgnoreCase(*version, GameVersions::FullBuild);
}

bool Platform::IsRoomJoinable(const Online::Room* room) {
    if (!room || room->users.size() >= room->maxUsers || room->joinability != Online::Joinability::CanJoin)
        return false;
    // QuickDraw rooms accept players while a match is running; in the other modes a started match
    // closes the room.
    return GetRoomGameMode(room) == GameModeType::QuickDraw || !HasMatchStarted(room);
}

// An empty result means that the room can be joined; otherwise it is the message for the player.
// The version is checked first, so an outdated room that is also full reports the version.
std::optional<std::string> Platform::JoinRefusal(const Online::Room& room) {
    if (!CheckValidRoomVersion(room)) {
        Log::Error("[AcceptedInvite] Game is wrong version!  Check for updates!");
        return fmt::format("Game version mismatch (Current Build: {}).\n\nPlease check for updates!",
                           GameVersions::GetBuildNumber());
    }
    if (!IsRoomJoinable(&room)) return "The game was full or the match was already in progress.\n\nJoin another room!";
    return std::nullopt;
}

}  // namespace qh
