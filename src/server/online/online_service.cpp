/*
 * Signs users in and out and answers their requests. The directory holds the connection that
 * stands for a user, and a newer one ousts the older. Each request in a packet goes through Serve,
 * which turns the result or the failure into an answer, and through Route, which finds the
 * handler. The encoded answer goes back to the client that asked.
 */
#include "server/online/online_service.h"

#include "engine/base/system/files.h"
#include "engine/base/text/log.h"
#include "server/online/refusal.h"

namespace qh::server {
namespace {

using protocol::DisconnectCause;

/// The operator's own file, or else the one that comes with the game.
std::filesystem::path CatalogFile(const std::filesystem::path& dataDir) {
    const std::filesystem::path own = dataDir / "online.json";
    // Without the check for an empty folder, `own` would be a file in the working directory.
    return !dataDir.empty() && Files::Exists(own) ? own : Files::ExecutableDir() / "content" / "online.json";
}

}  // namespace

OnlineService::OnlineService(const std::filesystem::path& dataDir)
    : catalog(Catalog::Load(CatalogFile(dataDir))), database(dataDir.empty() ? dataDir : dataDir / "online.db") {}

void OnlineService::OnArrived(Client& client) {
    if (client.User() == 0) return;
    // The older connection is most likely that of a game that has crashed.
    if (Client* older = directory.ClientOf(client.User())) {
        older->Expel(DisconnectCause::DisconnectByServerLogic, "its user has signed in again");
        // Clears the older sign-in before the new one is made. Once that is done, a further OnGone
        // for the older client finds another in the directory and does nothing.
        OnGone(*older);
    }
    try {
        directory.SignIn(client);
        Log::Info("[Server] {} signed in", client.Name());
    } catch (const std::runtime_error& error) {
        client.Expel(DisconnectCause::DisconnectByServerLogic, fmt::format("the database failed: {}", error.what()));
    }
}

void OnlineService::OnGone(Client& client) {
    if (directory.ClientOf(client.User()) != &client) return;
    lobby.SignOut(client.User());
    directory.SignOut(client.User());
    Log::Info("[Server] {} signed out", client.Name());
}

void OnlineService::OnPacket(Client& client, protocol::ByteView packet, protocol::Delivery) {
    client.ForEachMessage<online::Request>(packet, [&](const online::Request& request) {
        // Paid before the work, and the answer's size after it: 4096, then 1000 for an answer of
        // 1000 bytes. If the second payment fails, the request has still taken effect and only its
        // answer is dropped.
        if (!client.Spend(quota::kOnlineRequestCost)) return;
        encoded.clear();
        protocol::Encoder(encoded).Put(online::Notice(Serve(client, request)));
        if (client.Spend(encoded.size())) client.Send(encoded);
    });
}

// The choice is made at compile time and falls on the first part with a fitting Handle. A kind
// that none of them handles does not compile.
template <class Request>
typename Request::Result OnlineService::Route(UserId user, const Request& request) {
    if constexpr (requires { directory.Handle(user, request); }) {
        return directory.Handle(user, request);
    } else if constexpr (requires { records.Handle(user, request); }) {
        return records.Handle(user, request);
    } else {
        return lobby.Handle(user, request);
    }
}

online::Answer OnlineService::Serve(Client& client, const online::Request& request) {
    // Results differ in type, so encoding them here gives both visits one return type.
    const auto handle = [&](const auto& one) { return protocol::Encode(Route(client.User(), one)); };
    try {
        Require(client.User() != 0, "a guest cannot use the online services");
        return {request.serial, "",
                std::visit([&](const auto& kind) { return std::visit(handle, kind); }, request.body)};
    } catch (const Refusal& refusal) {
        // This handler has to come first, since a Refusal is a runtime_error too.
        client.Refuse(refusal.what());
        return {request.serial, refusal.what()};
    } catch (const std::runtime_error& error) {
        Log::Error("[Server] The database failed: {}", error.what());
        return {request.serial, "the server's database failed"};
    }
}

}  // namespace qh::server
