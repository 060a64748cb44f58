/*
 * Tracks the player's platform party and reloads the town when it changes. Resuming, regaining
 * focus and party notifications lead to RefreshPlatformParty, whose request is answered in
 * OnPlatformPartiesGetCurrentComplete. Both that answer and a request that could not be sent end
 * in SetParty, which compares the party id in use with the previous one and reloads only on a
 * difference.
 */
#include "game/app/game_manager.h"
#include "game/net/net_manager.h"
#include "game/net/voice/voip_manager.h"

namespace qh {
namespace {

using enum Log::Level;

/// A party with nobody else online counts as none.
uint64_t IdInUse(const Online::Party& party) {
    // The player is among those counted: two online out of five give the party's id, one gives 0.
    const auto online = std::ranges::count(party.users, Online::PresenceStatus::Online, &Online::User::presenceStatus);
    return online > 1 ? party.id : 0;
}

}  // namespace

// A disabled second manager still hears of pauses and focus, and must leave them to the first.
void NetManager::OnPause(bool paused) {
    if (!paused && theNetManager == this) RefreshPlatformParty();
}

void NetManager::OnFocus(bool focused) {
    if (focused && theNetManager == this) RefreshPlatformParty();
}

void NetManager::RefreshPlatformParty() {
    if (Online::Send(Online::GetParty{}, Online::Handler<Online::Party>::Unowned(OnPlatformPartiesGetCurrentComplete)))
        return;
    LogVerbose(Error, "[NetManager] OnPlatformPartiesGetCurrentComplete: message is null");
    SetParty({});
}

void NetManager::OnPlatformPartiesGetCurrentComplete(const Online::Message<Online::Party>& message) {
    const Online::Party& party = message.payload;
    if (message.IsError()) {
        LogVerbose(Error, "[NetManager] OnPlatformPartiesGetCurrentComplete: message error - {}", message.error);
    } else {
        LogVerbose("[NetManager] OnPlatformPartiesGetCurrentComplete: PlatformPartyID = {}, Party.ID = {}",
                   IdInUse(party), party.id != 0 ? std::to_string(party.id) : "N/A");
    }
    SetParty(party);
}

// Works on the id in use, not on the party's own. If party 7 has two members online and one goes
// offline, the id drops from 7 to 0 and the party counts as left. A direct move from party 7 to 9
// counts as joined.
void NetManager::SetParty(const Online::Party& party) {
    // Has to be read before the new id is stored below, or no change would ever show.
    const uint64_t previous = PlatformPartyID();
    platformParty = party;
    platformPartyID = IdInUse(party);
    if (platformPartyID == previous) return;

    const bool joined = platformPartyID != 0;
    Log::Info("[NetManager] {} platform party.", joined ? "Joined" : "Left");
    const std::string header = joined ? "JOINED PLATFORM PARTY" : "LEFT PLATFORM PARTY";
    const std::string info = joined ? "You have joined a\nplatform party." : "You have left a\nplatform party.";
    const std::string reloading = joined ? "Loading private Town" : "Loading public Town";
    LogVerbose(
        "[NetManager] OnPlatformPartiesGetCurrentComplete: Reload town\n    header = {}\n    info = {}\n    reloading "
        "= {}\n",
        header, info, reloading);
    GameManager::CustomReloadTown(header, info, reloading);
    if (VoipManager::Instance()) VoipManager::UpdateSystemVoipSuppression();
}

void NetManager::OnPlatformPartyUpdateNotification(const Online::Message<Online::PartyUpdate>& notification) {
    const Online::PartyUpdate& update = notification.payload;
    if (notification.IsError()) {
        LogVerbose(Error, "[NetManager] OnPlatformPartyUpdateNotification: notification error - {}",
                   notification.error);
    } else {
        LogVerbose(
            "[NetManager] OnPlatformPartyUpdateNotification: Action = {}, PartyID = {}, SenderID = {}, UserID = {}",
            EnumName(update.action), update.partyId, update.senderId, update.userId);
        // An invitation sent or withdrawn does not alter who is in the party, so no refresh is
        // needed. A notification with an error still leads to one.
        if (update.action == Online::PartyAction::Invite || update.action == Online::PartyAction::Uninvite) return;
    }
    RefreshPlatformParty();
}

}  // namespace qh
