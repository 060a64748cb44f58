/*
 * Publishes the local player's state, such as pause, ping, score and stats, as network properties,
 * and reacts when players come, leave or become master client. HandoffMasterClient picks another
 * player, asks for the switch and records it as pending; WatchHandoff, called every frame, drops
 * that record once the switch has happened, timed out or lost its chosen player. Profile images
 * are found by the platform id that PlatformIdOf reads from a player's properties.
 */
#include "engine/base/text/format.h"
#include "engine/net/network.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_player.h"
#include "game/avatar/spectator_extensions.h"
#include "game/match/game_mode.h"
#include "game/net/net_manager.h"

namespace qh {
namespace {

constexpr float kPingIntervalSecs = 2.0f;

void SetProperty(std::string_view key, const Value& value) {
    Network::Client().SetPlayerProperties({{std::string(key), value}});
}

/// 0 for a player who has none, or something else in its place.
uint64_t PlatformIdOf(const NetPlayer& player) {
    return ParseUInt64(player.Property<std::string>(NetManager::PLATFORM_ID_KEY).value_or("")).value_or(0);
}

bool CanTakeOver(Ref<NetPlayer> player) {
    return !player->IsLocal() && !NetManager::IsPlayerPaused(player) && !SpectatorExtensions::IsSpectator(player);
}

}  // namespace

void NetManager::SetPlayerPaused(bool paused) {
    SetProperty(PAUSED_KEY, paused);
}

// No player, or one who has not published the key, counts as not paused.
bool NetManager::IsPlayerPaused(Ref<NetPlayer> player) {
    return player && player->Property<bool>(PAUSED_KEY).value_or(false);
}

void NetManager::UpdatePing() {
    SetProperty(PING_KEY, Network::Client().PingMs());
}

void NetManager::UpdatePingIfDue() {
    if (!EnablePingUpdates || Time::Real() < nextPingUpdateTime) return;
    UpdatePing();
    // Counted from this update and not from the time it was due: one due at 10.0 but made at 10.3
    // puts the next at 12.3, so a long frame causes no burst.
    nextPingUpdateTime = Time::Real() + kPingIntervalSecs;
}

void NetManager::UpdateScore(int score) {
    SetProperty("Score", score);
}

// These values go out as text, unlike the score, and the accuracy is rounded to a whole number:
// 47.6 is sent as "48", while the log shows it unrounded.
void NetManager::UpdateStats(int kills, int timesDied, float accuracy, int longestKillStreak) {
    Network::Client().SetPlayerProperties({{"Kills", std::to_string(kills)},
                                           {"TimesDied", std::to_string(timesDied)},
                                           {"Accuracy", std::to_string(RoundToInt(accuracy))},
                                           {"LongestKillStreak", std::to_string(longestKillStreak)}});
    Log::Info("[NetManager] Logging stats for {}:\n\tKills = {}\n\tTimesDied = {}\n\tAccuracy = {}\n\tKillStreak = {}",
              Network::LocalPlayer().Nickname(), kills, timesDied, accuracy, longestKillStreak);
}

void NetManager::HandoffMasterClient() {
    // A transfer under way blocks a second one until WatchHandoff clears it.
    if (pendingMasterClientHandoff) return;
    RoomClient& net = Network::Client();
    const std::vector<Ref<NetPlayer>>& players = net.Players();
    if (!net.InRoom() || !net.IsMasterClient() || players.size() < 2) {
        return Log::Error("[NetManager] UNABLE to transfer host: InRoom = {} IsMasterClient = {} PlayerCount = {}",
                          ToText(net.InRoom()), ToText(net.IsMasterClient()), players.size());
    }
    // Takes the first suitable player in list order. If the others are all paused or spectating,
    // nothing is requested and this client stays master.
    if (const auto heir = std::ranges::find_if(players, CanTakeOver); heir != players.end()) {
        pendingMasterClientHandoff = true;
        pendingMasterClient = *heir;
        pendingHandoffTimer = Time::Now() + HANDOFF_TIMEOUT_SECONDS;
        Log::Info("[NetManager] Switching master client to {} Time: {}", pendingMasterClient->Nickname(), Time::Real());
        net.SetMasterClient(*pendingMasterClient);
    }
    net.Flush();  // there may be no further frame for a long while
}

void NetManager::WatchHandoff() {
    if (!pendingMasterClientHandoff) return;
    // Success means only that this client is no longer the master, whoever has taken over. It is
    // tested first, so a switch that came late is not reported as timed out.
    if (!Network::IsMasterClient()) {
        Log::Info("[NetManager] Master client successfully transferred");
    } else if (pendingHandoffTimer < Time::Now()) {
        Log::Info("[NetManager] Master client transfer timed out");
    } else if (std::ranges::count(Network::Client().Players(), pendingMasterClient) == 0) {
        Log::Info("[NetManager] Pending master client player not found");
    } else {
        return;
    }
    pendingMasterClientHandoff = false;
    pendingMasterClient = nullptr;
    pendingHandoffTimer = -1.0f;
}

void NetManager::OnMasterClientSwitched(NetPlayer& newMasterClient) {
    Log::Error("[NetManager] !!! Player {} is now the master client!{}", newMasterClient.Nickname(),
               newMasterClient.IsLocal() ? " [LOCAL]" : "");
    if (newMasterClient.IsLocal() && GameMode::MatchInProgress()) GameMetrics::MasterClientDisconnected();
    // Only the client that has become master publishes the scene; the others just log the change.
    if (newMasterClient.IsLocal()) PublishRoomScene();
}

void NetManager::OnPlayerEnteredRoom(NetPlayer& newPlayer) {
    ReportWaitTime(false);
    if (const Ref<GameManager> game = GameManager::Instance()) game->OnPlayerJoinedEvent(newPlayer);
}

// Buffered calls are removed by the master client alone, while the rest of the clean-up runs on
// each client that hears of the departure.
void NetManager::OnPlayerLeftRoom(NetPlayer& otherPlayer) {
    if (Network::IsMasterClient()) {
        Network::RemoveBufferedCalls(otherPlayer);
        if (GameMode::MatchInProgress()) GameMetrics::PlayerDisconnected();
    }
    profileImageCache.erase(PlatformIdOf(otherPlayer));
    // OnPreDespawn runs while the avatar is still in the static lists; the next call takes it out.
    if (const Ref<AvatarPlayer> avatar = AvatarPlayer::Find(otherPlayer)) avatar->OnPreDespawn();
    AvatarPlayer::RemoveFromStaticLists(otherPlayer);
    if (const Ref<GameManager> game = GameManager::Instance()) game->OnPlayerDisconnectedEvent(otherPlayer);
}

std::shared_ptr<Texture> NetManager::GetPlayerProfileImage(Ref<NetPlayer> player) {
    const auto found = profileImageCache.find(player ? PlatformIdOf(*player) : 0);
    return found == profileImageCache.end() ? nullptr : found->second;
}

}  // namespace qh
