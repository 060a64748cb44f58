#pragma once

#include <functional>

#include "engine/base/event.h"
#include "engine/base/inline_function.h"
#include "protocol/online_messages.h"

/// The client of the online services. Replies and notifications arrive only inside Pump.
///
///     Online::Send(Online::GetParty{}, {this, &NetManager::OnPlatformPartiesGetCurrentComplete});
namespace qh::Online {

using namespace protocol::online;

template <class T>
struct Message {
    bool IsError() const { return !error.empty(); }

    std::string error;
    T payload{};  ///< at its default after an error
};

template <class T>
using Handler = Callback<const Message<T>&>;

struct InviteNotification {
    std::string roomId;     ///< in decimal
    bool accepted = false;  ///< the user has already said yes, outside the game
};

enum class LaunchType { Normal, Invite, Deeplink };

struct LaunchDetails {
    LaunchType type = LaunchType::Normal;
    std::string deeplinkMessage;
};

/// No request can be made before it. The connection opens with the first request, and again after it was lost.
void Initialize();
bool IsInitialized();
/// Delivers every reply and notification that is waiting.
void Pump();

namespace detail {
/// Room for a Handler and nothing more, so that a request asks for no memory on its way.
using AnswerHandler = InlineFunction<void(const Answer&), 80>;
bool Send(RequestBody body, AnswerHandler onAnswer);
}  // namespace detail

/// Sends one of the requests of protocol/online_messages.h. The handler runs once, with an error if the connection is
/// lost. False, and no reply, before Initialize.
template <class R>
bool Send(R request, Handler<typename R::Result> handler = nullptr) {
    return detail::Send(std::move(request), [handler = std::move(handler)](const Answer& answer) {
        if (!answer.error.empty()) return handler({answer.error});
        auto result = protocol::Decode<typename R::Result>(answer.result);
        if (!result) return handler({"the server's reply is malformed"});
        handler({"", std::move(*result)});
    });
}

/// The language of the system's locale, such as "de". False, and no reply, before Initialize.
bool GetLanguagePack(Handler<std::string> handler);

/// "invite:ROOM" is an accepted invite, and any other text a deep link. After Initialize it changes the launch intent.
void SetLaunchLink(const std::string& link);
LaunchDetails GetLaunchDetails();

extern Event<const Message<MaybeRoom>&> OnRoomUpdated;
/// With an error when the connection is lost during a search.
extern Event<const Message<MaybeRoom>&> OnMatchFound;
extern Event<const Message<InviteNotification>&> OnInvite;
extern Event<const Message<PartyUpdate>&> OnPartyUpdate;
extern Event<const Message<Done>&> OnLaunchIntentChanged;

/// Takes a packet as the server's, to be delivered by Pump. False if it is malformed.
bool Receive(protocol::ByteView packet);

}  // namespace qh::Online

namespace qh {

/// Adds the console commands "party_join WORD", "party_leave", and "friend_add USER" and "friend_remove USER" with a
/// user's id in decimal. Follows InstallNet.
void InstallOnline();

}  // namespace qh
