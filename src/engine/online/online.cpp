/*
 * Turns typed requests into packets for the online service, and its packets into handler calls and
 * events. Send files the handler under a serial and encodes the request; Receive decodes notices,
 * and an answer finds its handler again by that serial. Answers, notifications and local errors
 * all wait in `deliveries`, and only Pump runs them, so no handler is called from inside Send or
 * Receive. The state is shared by the whole file and has no lock.
 */
#include "engine/online/online.h"

#include <algorithm>

#include "engine/base/text/format.h"
#include "engine/base/text/log.h"
#include "engine/console/console.h"
#include "engine/net/backend.h"
#include "engine/online/system_voice.h"
#include "engine/scene/frame.h"
#include "protocol/connection.h"

namespace qh::Online {
namespace {

using protocol::Connection;

constexpr std::string_view kInvitePrefix = "invite:";
constexpr char kNoConnection[] = "there is no connection to the server";
/// No shorter than the game connection's, or a paused player would lose the platform room and keep the other.
constexpr float kBackgroundTimeoutSecs = 90.0f;

bool initialized = false;
// Lets Poll tell a player who waits for a match that the connection was lost. A match, a cancel
// request or that loss ends it.
bool searching = false;
bool established = false;  ///< the present connection has got through
LaunchDetails launch;
std::unique_ptr<Connection> connection;
// Raised before use, so the first request carries 1.
uint32_t lastSerial = 0;

/// The lists below keep their room once they have grown to it, so that a request and its answer ask for no memory.
constexpr size_t kWarmRoom = 32;

struct Unanswered {
    uint32_t serial = 0;
    detail::AnswerHandler onAnswer;
};
/// Oldest first.
std::vector<Unanswered> unanswered;

/// An answer for its handler, or a notification.
struct Delivery {
    detail::AnswerHandler onAnswer;
    Answer answer;
    // When this is set it is what runs, and the two fields above are not looked at.
    std::function<void()> notify;
};
/// What the next Pump delivers, and what the present one is delivering, in the order in which it came.
std::vector<Delivery> deliveries;
std::vector<Delivery> delivering;
bool pumping = false;
/// Kept for the next one.
Bytes encoded;
protocol::Packet received;

// An answer whose serial is not waiting is dropped. A second answer to the same request therefore
// does nothing, and the handler runs at most once.
void Queue(Answer answer) {
    const auto waiting = std::ranges::find(unanswered, answer.serial, &Unanswered::serial);
    if (waiting == unanswered.end()) return;
    deliveries.push_back({.onAnswer = std::move(waiting->onAnswer), .answer = std::move(answer)});
    unanswered.erase(waiting);
}

template <class T>
void Notify(Event<const Message<T>&>& event, Message<T> message) {
    // The closure owns the message but only refers to the event, so the event must outlive the
    // queue. The ones passed here are globals.
    deliveries.push_back({.notify = [&event, message = std::move(message)] { event.Raise(message); }});
}

void Queue(RoomUpdated update) {
    Notify(OnRoomUpdated, {.payload = std::move(update.room)});
}

void Queue(MatchFound match) {
    // Cleared as the packet is read, so that a connection lost before the next delivery does not
    // also report a failed search.
    searching = false;
    Notify(OnMatchFound, {.payload = std::move(match.room)});
}

void Queue(const Invite& invite) {
    // `accepted` stays false here; only SetLaunchLink queues an invite that the user has already
    // accepted.
    Notify(OnInvite, {.payload = {std::to_string(invite.roomId)}});
}

void Queue(const PartyUpdate& update) {
    Notify(OnPartyUpdate, {.payload = update});
}

// Goes by the request as it is sent and does not wait for the server's answer.
void TrackSearch(const RequestBody& body) {
    const auto* request = std::get_if<RoomRequest>(&body);
    if (!request) return;
    if (std::holds_alternative<Enqueue>(*request)) searching = true;
    if (std::holds_alternative<CancelMatchmaking>(*request)) searching = false;
}

void Dial() {
    connection =
        Backend::Connect({.service = protocol::ServiceKind::Online, .backgroundTimeoutSecs = kBackgroundTimeoutSecs});
    // Stays false until Poll sees the new connection Ready. A dial that never gets that far is not
    // repeated by Poll, but the next Send dials again.
    established = false;
}

// Takes in all packets before it looks at the state, so that answers which arrived just before a
// close still reach their handlers. A malformed packet ends the connection as a close does, and
// without a redial.
void Poll() {
    if (!connection) return;
    connection->Poll();
    bool sound = true;
    // The connection takes the packet's old buffer back for a later one.
    while (connection->Receive(received)) sound = sound && Receive(received.bytes);
    if (connection->GetState() == Connection::State::Ready) established = true;
    if (sound && connection->GetState() != Connection::State::Closed) return;

    // Read while the connection is still here, since the next line gives it away. A client that
    // the server has put out does not dial again by itself.
    const bool expelled = connection->Cause() == protocol::DisconnectCause::DisconnectByServerLogic;
    Backend::HangUp(std::move(connection));
    while (!unanswered.empty()) Queue(Answer{unanswered.front().serial, kNoConnection});
    if (std::exchange(searching, false)) Notify(OnMatchFound, {kNoConnection});
    // Invites reach only those who are connected, and the next request may be a long way off.
    if (established && sound && !expelled) Dial();
}

// The first variable that is set and not empty decides, even if it yields no language.
// "de_DE.UTF-8" gives "de", while "C.UTF-8" is cut to "C" and gives an empty string.
std::string SystemLanguage() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value) continue;
        const std::string_view locale = value;
        const std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
        return language == "C" || language == "POSIX" ? "" : std::string(language);
    }
    return "";
}

void ReportPartyError(const Message<Done>& reply) {
    if (reply.IsError()) Log::Error("[Online] The party did not change: {}", reply.error);
}

void ReportFriendError(const Message<Done>& reply) {
    if (reply.IsError()) Log::Error("[Online] The friends did not change: {}", reply.error);
}

}  // namespace

Event<const Message<MaybeRoom>&> OnRoomUpdated;
Event<const Message<MaybeRoom>&> OnMatchFound;
Event<const Message<InviteNotification>&> OnInvite;
Event<const Message<PartyUpdate>&> OnPartyUpdate;
Event<const Message<Done>&> OnLaunchIntentChanged;

void Initialize() {
    initialized = true;
    unanswered.reserve(kWarmRoom);
    deliveries.reserve(kWarmRoom);
    delivering.reserve(kWarmRoom);
}

bool IsInitialized() {
    return initialized;
}

// Reads first, then delivers, and flushes last, so that requests made by the handlers are flushed
// in the same call.
void Pump() {
    Poll();
    // What a handler queues waits for the next Pump; so does all of it when a handler pumps.
    if (!pumping) {
        // A destructor does this so that a handler that throws cannot leave `pumping` set, which
        // would stop every later delivery.
        struct Delivered {
            ~Delivered() {
                delivering.clear();
                pumping = false;
            }
        } delivered;
        pumping = true;
        // Handlers may queue more while the loop runs. They then add to the other vector, and the
        // references held by the loop stay valid. Both vectors keep their room.
        std::swap(deliveries, delivering);
        for (Delivery& delivery : delivering) {
            if (delivery.notify) {
                delivery.notify();
            } else {
                delivery.onAnswer(delivery.answer);
            }
        }
    }
    SystemVoice::Pump();
    if (connection) connection->Flush();
}

bool detail::Send(RequestBody body, AnswerHandler onAnswer) {
    if (!initialized) return false;
    // Must come before the body is moved into the Request below.
    TrackSearch(body);
    // Filed before the size is checked, because Queue needs the entry to pass the error on.
    unanswered.push_back({++lastSerial, std::move(onAnswer)});
    encoded.clear();
    protocol::Encoder(encoded).Put(Request{lastSerial, std::move(body)});
    if (encoded.size() > protocol::Transport::kMaxRequestSize) {
        // The result is true although nothing was sent: the error reaches the handler through Pump
        // like any other answer.
        Queue(Answer{lastSerial, "the request is too large"});
        return true;
    }
    if (!connection) Dial();
    connection->Send(encoded);
    return true;
}

// One packet may hold several notices in a row. Those ahead of a malformed one are already queued
// and will still be delivered.
bool Receive(protocol::ByteView packet) {
    for (protocol::Decoder decoder(packet); !decoder.AtEnd();) {
        auto notice = decoder.Next<Notice>();
        if (!notice) return false;
        // The notice's type picks the Queue overload, so a new kind of notice needs an overload of
        // its own before this compiles.
        std::visit([](auto& one) { Queue(std::move(one)); }, *notice);
    }
    return true;
}

bool GetLanguagePack(Handler<std::string> handler) {
    if (initialized) {
        // The locale is read when Pump delivers this, not when it is asked for.
        deliveries.push_back({.notify = [handler = std::move(handler)] { handler({.payload = SystemLanguage()}); }});
    }
    return initialized;
}

void SetLaunchLink(const std::string& link) {
    // "invite:123" gives the type Invite with no deep link text, and an accepted invite to room
    // "123". An empty link sets the type back to Normal.
    if (link.starts_with(kInvitePrefix)) {
        launch = {LaunchType::Invite};
        Notify(OnInvite, {.payload = {link.substr(kInvitePrefix.size()), true}});
    } else {
        launch = {link.empty() ? LaunchType::Normal : LaunchType::Deeplink, link};
    }
    if (initialized) Notify(OnLaunchIntentChanged, {});
}

LaunchDetails GetLaunchDetails() {
    return launch;
}

}  // namespace qh::Online

namespace qh {

void InstallOnline() {
    using namespace Online;
    const auto report = Handler<Done>::Unowned(ReportPartyError);
    Console::Register("party_join", [report](std::string_view word) {
        // A command without a word returns false and sends nothing.
        return !word.empty() && Send(JoinParty{std::string(word)}, report);
    });
    Console::Register("party_leave", [report](std::string_view) { return Send(LeaveParty{}, report); });
    const auto reportFriend = Handler<Done>::Unowned(ReportFriendError);
    Console::Register("friend_add", [reportFriend](std::string_view user) {
        const std::optional<uint64_t> id = ParseUInt64(user);
        return id && Send(AddFriend{*id}, reportFriend);
    });
    Console::Register("friend_remove", [reportFriend](std::string_view user) {
        const std::optional<uint64_t> id = ParseUInt64(user);
        return id && Send(RemoveFriend{*id}, reportFriend);
    });
    Frame::Add(Phase::Shutdown, [] { Backend::HangUp(std::move(connection)); });
}

}  // namespace qh
