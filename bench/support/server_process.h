#pragma once

#include <sys/types.h>

#include "protocol/transport.h"

namespace qh {

/// The real server in a process of its own, on a free loopback port, so that its time and memory can be told from the
/// clients'.
class ServerProcess {
public:
    /// The crowds of the benches all come from loopback, so by default one address may hold every connection.
    explicit ServerProcess(size_t perAddress = protocol::Transport::kMostPeers);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    /// The processor seconds that it has used.
    double CpuSecs() const;
    /// Gives its peak memory in MB.
    double Stop();

    protocol::Address address;

private:
    pid_t process = -1;
};

}  // namespace qh
