#pragma once

#include "server/online/lobby.h"
#include "server/online/records.h"
#include "server/service.h"

namespace qh::server {

/// Answers each request of a signed-in user, through the part of the service that handles its kind.
class OnlineService final : public Service {
public:
    /// With no data folder nothing lasts. Throws std::runtime_error if the data file or the database is unusable.
    explicit OnlineService(const std::filesystem::path& dataDir);

    void OnArrived(Client& client) override;
    void OnPacket(Client& client, protocol::ByteView packet, protocol::Delivery delivery) override;
    void OnGone(Client& client) override;

private:
    online::Answer Serve(Client& client, const online::Request& request);
    template <class Request>
    typename Request::Result Route(UserId user, const Request& request);

    const Catalog catalog;
    Database database;
    Directory directory{catalog, database};
    Records records{catalog, database, directory};
    Lobby lobby{catalog, directory};
    Bytes encoded;  ///< the last answer, whose room the next one takes
};

}  // namespace qh::server
