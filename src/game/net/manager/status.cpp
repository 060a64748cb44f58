/*
 * Builds a text report of the network state: last error, server, connection, room and party. The
 * local helpers each return a block that ends in a newline, and LogNetworkStatus appends them
 * under bold headings. Player labels and party members' texts are escaped, because the report
 * contains rich-text tags of its own.
 */
#include "engine/base/text/format.h"
#include "engine/net/network.h"
#include "engine/render/text/text_layout.h"
#include "game/net/net_manager.h"
#include "game/net/voice/peer_name.h"

namespace qh {
namespace {

std::string DescribePlayer(size_t index, NetPlayer& player) {
    std::string label = EscapeRichText(PeerName(player.Nickname()));
    if (const auto device = player.Property<std::string>(NetManager::DEVICE_KEY)) {
        label += fmt::format(" [{}]", EscapeRichText(PeerName(*device)));
    }
    if (NetManager::IsPlayerPaused(player)) label += " [PAUSED]";
    const std::optional<int> ping = player.Property<int>(NetManager::PING_KEY);
    // A player without a ping property shows "---". Index 0, label "Ann", ping 48 and the master
    // role give "  0 = Ann | Ping: 48 ms | Master".
    return fmt::format("  {} = {} | Ping: {} ms{}\n", index, label, ping ? std::to_string(*ping) : "---",
                       player.IsMaster() ? " | Master" : "");
}

std::string DescribeRoom(const RoomClient& net) {
    if (!net.InRoom()) return "N/A\n";
    const NetRoom& room = net.Room();
    // The player count here includes spectators, unlike GetPlayerCount.
    std::string text = fmt::format("Name = '{}'\nOpen = {}\nPrivate = {}\nPlayerCount = {}/{}\nCustomProps = {}\n",
                                   room.name, room.open ? "Open" : "Closed", ToText(!room.visible),
                                   net.Players().size(), room.maxPlayers, ToString(room.properties));
    text += "\n<b>Players</b>\n\n";
    for (size_t i = 0; i < net.Players().size(); ++i) text += DescribePlayer(i, *net.Players()[i]);
    return text;
}

std::string DescribeParty(const Online::Party& party) {
    std::string text = fmt::format("Party.ID = {}\n{}", party.id, party.users.empty() ? "" : "Users:\n");
    for (const Online::User& user : party.users) {
        // A party may have no leader, so that is tested before the IDs are compared; then nobody
        // is marked.
        text += fmt::format("    {} ({}){}\n", EscapeRichText(user.name), EscapeRichText(user.presence),
                            party.leader && party.leader->id == user.id ? " (Leader)" : "");
    }
    return text;
}

}  // namespace

void NetManager::LogNetworkStatus(std::string& report) {
    const RoomClient& net = Network::Client();
    report += "<b>Network Status</b>\n\n";
    // Since the error is kept after a later successful connection, its presence does not mean that
    // the client is disconnected now.
    if (!LastError.empty()) report += fmt::format("<color=#FF0000>ERROR</color>\n{}\n\n", LastError);

    // Without an address of its own the client counts as "Cloud", and the host and port shown are
    // just the defaults of Address.
    const protocol::Address address = net.dialing.address.value_or(protocol::Address{});
    report += fmt::format("HostType = {}\nServerAddress = {}\nServerPort = {}\nRegion = \n",
                          net.dialing.address ? "Local" : "Cloud", address.host, address.port);
    report += fmt::format(
        "ReleaseChannel = <color=#FF0000>{}</color>\nOffline = {}\n\nConnected = {}\nConnectedAndReady = {}\n"
        "ConnectionStateDetailed = {}\nPeerState = {}\nServer = {}\nQueue Running = {}\n",
        ReleaseChannel(), ToText(net.IsOffline()), ToText(net.IsConnected()), ToText(net.IsConnectedAndReady()),
        EnumName(net.State()), EnumName(net.GetPeerState()), EnumName(net.Server()), ToText(!net.IsPaused()));
    report += "\n<b>Current Room</b>\n\n" + DescribeRoom(net) + "\n<b>Platform Party</b>\n\n";
    // The reported party can have an ID while platformPartyID is 0, as when only one member is
    // online, so both values are printed.
    report += platformParty.id != 0
                  ? fmt::format("PlatformPartyID = {}\n{}", platformPartyID, DescribeParty(platformParty))
                  : "N/A\n";
}

}  // namespace qh
