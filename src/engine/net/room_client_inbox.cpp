/*
 * Turns packets from the server into changes of a RoomClient and calls to its listeners, and plays
 * that server in offline mode. Receive decodes one notice after another; Expects drops those that
 * do not fit the client's state, onNotice sees the rest, and then the matching handler runs. A
 * listener may leave, join or disconnect from inside a handler, so state is set before listeners
 * are told and checked again where it matters. AnswerOffline produces the same notices, so offline
 * play runs through the same handlers.
 */
#include "engine/net/room_client.h"
#include "protocol/connection.h"
#include "protocol/room_messages.h"

namespace qh {

/// What each notice from the server does to a RoomClient.
class RoomClient::Inbox {
public:
    explicit Inbox(RoomClient& client) : client(client) {}

    /// A client that has asked to leave or to disconnect hears no more of its room.
    bool Expects(const protocol::Notice& notice) const {
        if (IsAny<protocol::Pong, protocol::FriendsFound>(notice)) return client.state != ClientState::Disconnecting;
        // An answer counts only while it is awaited. A second Joined, for instance, cannot rebuild
        // the room, since the first has already moved the state on.
        if (IsAny<protocol::Joined, protocol::JoinFailed>(notice)) return client.state == ClientState::Joining;
        if (IsAny<protocol::Left>(notice)) return client.state == ClientState::Leaving;
        return client.InRoom();
    }

    void operator()(const protocol::Pong& pong) {
        const protocol::Millis now = protocol::Clock::Now();
        // The server hands back the time that the ping carried. One that is negative or still to
        // come would give a senseless round trip.
        if (pong.sentAt < 0 || pong.sentAt > now) return;
        const protocol::Millis roundTrip = now - pong.sentAt;
        client.pingMs = int(roundTrip);
        client.census = pong.census;

        // The quickest ping was held up least, and so tells the time best. It ages, because clocks drift.
        if (!client.InRoom() || !IsPlausible(pong.roomAge) || roundTrip > ++client.clockRoundTrip) return;
        // The test above raises the limit by 1 ms for each pong that gets that far. With 40
        // stored, pongs of 45 ms are refused four times, at 41 to 44, and the fifth is taken.
        client.clockRoundTrip = roundTrip;
        // Half the round trip is taken as the way back. At 10000, with a round trip of 40 and a
        // room age of 3000, the room opened at 6980 on this clock.
        client.roomOpenedAt = now - roundTrip / 2 - pong.roomAge;
    }

    void operator()(const protocol::Joined& joined) {
        client.room = {joined.options, joined.name};
        // Set before the players are added, because PlayerOf knows the local player by this number
        // and would otherwise make a second entry for it.
        client.local.actor = joined.you;
        for (const protocol::PlayerRecord& record : joined.players) Add(record);
        // The list need not contain the local player; the offline answer carries no list.
        if (!client.FindPlayer(joined.you)) client.players.push_back(client.local);
        Crown(joined.master);

        // A first guess that ignores the time the message took. The huge round trip stored next
        // lets the first plausible pong replace it, and leaves room in its 64 bits to count up.
        client.roomOpenedAt = protocol::Clock::Now() - (IsPlausible(joined.roomAge) ? joined.roomAge : 0);
        client.clockRoundTrip = std::numeric_limits<int32_t>::max();
        // The new room may be younger than the last one, whose age would otherwise hold SharedTime
        // up.
        client.latestRoomAge = 0;
        client.nextPingAt = 0;

        client.state = ClientState::Joined;
        for (const protocol::PlayerRecord& record : joined.players) {
            if (record.actor == joined.you) SendChangesSince(record);
        }
        if (joined.created) client.Tell(&NetListener::OnCreatedRoom);
        // A listener may have left again in OnCreatedRoom.
        if (client.InRoom()) client.Tell(&NetListener::OnJoinedRoom);
    }

    void operator()(const protocol::JoinFailed& failure) {
        // Comes before the report, so that a listener can ask for another room from inside the
        // failure callback.
        client.state = ClientState::ConnectedToMasterserver;
        client.ReportFailedJoin(client.joinMode, failure.error, failure.message);
        if (client.dialing.service == protocol::ServiceKind::Voice) ReturnToMaster();
    }

    void operator()(const protocol::Left&) {
        client.state = ClientState::ConnectedToMasterserver;
        // A listener may join another room from OnLeftRoom. The state is then no longer
        // ConnectedToMasterserver, and ReturnToMaster stays silent.
        client.ForgetRoom();
        ReturnToMaster();
    }

    void operator()(const protocol::FriendsFound& found) {
        client.Tell(&NetListener::OnFriendListUpdate, found.friends);
    }

    void operator()(const protocol::PlayerEntered& entered) {
        // Add gives null for a player already in the list, so nobody is announced twice.
        if (const Ref<NetPlayer> player = Add(entered.player)) TellOf(&NetListener::OnPlayerEnteredRoom, player);
    }

    void operator()(const protocol::PlayerLeft& left) {
        const Ref<NetPlayer> player = client.FindPlayer(left.actor);
        if (!player || player->local) return;
        // Only the list forgets the player. The entry in others stays, so the callback below and
        // later events from this actor still find it.
        std::erase(client.players, player);
        // Crown goes through the list alone and no longer reaches this player. The new master is
        // announced before the departure.
        player->master = false;
        (*this)(protocol::SetMaster{left.master});
        TellOf(&NetListener::OnPlayerLeftRoom, player);
    }

    void operator()(const protocol::SetMaster& change) {
        const Ref<NetPlayer> master = client.FindPlayer(change.actor);
        if (!master || master->master) return;
        Crown(change.actor);
        TellOf(&NetListener::OnMasterClientSwitched, master);
    }

    void operator()(const protocol::SetPlayer& change) {
        const Ref<NetPlayer> player = client.FindPlayer(change.actor);
        if (!player) return;
        // The local player's changes counted at once, and newer ones may have followed.
        if (!player->local) {
            player->nickname = change.nickname.value_or(player->nickname);
            protocol::Merge(player->properties, change.changes);
        }
        TellOf(&NetListener::OnPlayerPropertiesUpdate, player, change.changes);
    }

    void operator()(const protocol::SetRoom& change) {
        change.ApplyTo(client.room);
        client.Tell(&NetListener::OnRoomPropertiesUpdate, change.changes);
    }

    void operator()(const protocol::EventRaised& event) {
        // Content that cannot be decoded costs just this event, whereas a malformed notice ends
        // the connection.
        const std::optional<Value> content = protocol::Decode<Value>(event.payload);
        if (!content) return;
        // The sender may be missing from the list, so PlayerOf is asked and not FindPlayer. The
        // master flag comes with the event, as the player's entry may say something else by now.
        const CallInfo info{client.PlayerOf(event.from.actor), event.from.master};
        client.Tell(&NetListener::OnEvent, event.code, *content, info);
    }

    void operator()(const protocol::Acknowledge& acknowledgement) { client.Send(acknowledgement); }

    // These are for whoever has set onNotice.
    void operator()(const protocol::ViewNotice&) {}
    void operator()(const protocol::LevelEntered&) {}
    void operator()(const protocol::LevelClosed&) {}

private:
    template <class... Kinds>
    static bool IsAny(const protocol::Notice& notice) {
        return (std::holds_alternative<Kinds>(notice) || ...);
    }

    // The upper bound, some 8900 years, keeps the subtractions on room ages far from overflow.
    static bool IsPlausible(protocol::Millis roomAge) { return roomAge >= 0 && roomAge < protocol::Millis(1) << 48; }

    /// A listener may end the connection, and with it the player.
    template <class... Params, class... Args>
    void TellOf(void (NetListener::*callback)(NetPlayer&, Params...), Ref<NetPlayer> player, const Args&... args) {
        client.TellEach([&](NetListener& listener) {
            if (player) (listener.*callback)(*player, args...);
        });
    }

    Ref<NetPlayer> Add(const protocol::PlayerRecord& record) {
        if (client.FindPlayer(record.actor)) return nullptr;
        NetPlayer& player = client.PlayerOf(record.actor);
        // The local player's own values may be newer than the record and are kept.
        if (!player.local) {
            player.nickname = record.nickname;
            player.properties = record.properties;
        }
        return client.players.emplace_back(player);
    }

    void Crown(int actor) {
        // Sets each flag anew, so the old master loses it in the same pass. An unknown actor
        // leaves nobody as master.
        for (const Ref<NetPlayer> player : client.players) player->master = player->actor == actor;
    }

    /// What was set while the join was under way.
    void SendChangesSince(const protocol::PlayerRecord& sent) {
        const NetPlayer& local = client.local;
        if (sent.nickname == local.nickname && sent.properties == local.properties) return;
        Properties changes = local.properties;
        // Names that were sent but have since been removed go in with a null value, which removes
        // them. If a=1 and b=2 were sent and only a=3 is left, the changes are a=3 and b=null.
        for (const auto& [name, value] : sent.properties) changes.try_emplace(name);
        client.Send(protocol::SetPlayer{local.actor, local.nickname, changes});
    }

    /// Unless a listener has already taken the client elsewhere.
    void ReturnToMaster() {
        if (client.state == ClientState::ConnectedToMasterserver) client.ReachMaster();
    }

    RoomClient& client;
};

bool RoomClient::Receive(std::span<const uint8_t> packet) {
    Inbox inbox(*this);
    protocol::Decoder decoder(packet);
    // Stops in the middle of a packet when a handler ends the session, and still returns true,
    // since the packet was not at fault.
    for (const uint32_t current = session; session == current && !decoder.AtEnd();) {
        const auto notice = decoder.Next<protocol::Notice>();
        // The notices before the malformed one have already taken effect.
        if (!notice) return false;
        if (!inbox.Expects(*notice)) continue;
        if (onNotice) onNotice(*notice);
        std::visit(inbox, *notice);
    }
    return true;
}

// Plays the server of a room with one member: a join is answered inside the call, and all else at the next dispatch.
void RoomClient::AnswerOffline(const protocol::Request& request) {
    constexpr protocol::Actor kActor = 1;
    constexpr protocol::LevelId kLevel = 1;
    constexpr protocol::Origin kOrigin{kActor, true, true};
    const auto answer = [this](const protocol::Notice& notice) { offlineAnswers.push_back(protocol::Encode(notice)); };

    if (const auto* join = std::get_if<protocol::JoinRoom>(&request)) {
        const std::string name = join->name.empty() ? "offline" : join->name;
        Receive(
            protocol::Encode(protocol::Notice(protocol::Joined{name, join->options, true, kActor, kActor, kLevel})));
    }
    if (std::holds_alternative<protocol::LeaveRoom>(request)) answer(protocol::Left{});

    const auto* inRoom = std::get_if<protocol::RoomRequest>(&request);
    // For a request that is no RoomRequest the pointer is null, and get_if gives null for a null
    // pointer, so the checks below simply fail.
    if (const auto* change = std::get_if<protocol::SetPlayer>(inRoom)) answer(*change);
    if (const auto* change = std::get_if<protocol::SetRoom>(inRoom)) answer(*change);
    // Without echo there is nobody to hear the event, so nothing is queued.
    if (const auto* event = std::get_if<protocol::RaiseEvent>(inRoom); event && event->echo) {
        answer(protocol::EventRaised{kOrigin, event->code, event->payload});
    }
    if (std::get_if<protocol::EnterLevel>(inRoom)) {
        // The old level closes before the new one is entered; both carry the same id.
        answer(protocol::LevelClosed{kLevel});
        answer(protocol::LevelEntered{kLevel});
    }
    const auto* view = std::get_if<protocol::ViewRequest>(inRoom);
    const auto* call = view ? std::get_if<protocol::Call>(&view->action) : nullptr;
    // Of the requests on views, only a call to everyone comes back, since this client is the whole
    // audience.
    if (call && call->audience == protocol::Audience::Everyone) {
        answer(
            protocol::ViewNotice{view->persistent ? protocol::kPersistentLevel : kLevel, view->view, kOrigin, *call});
    }
}

}  // namespace qh
