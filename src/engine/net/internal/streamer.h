#pragma once

#include "engine/net/net_view.h"
#include "protocol/room_messages.h"

namespace qh {

/// Turns the components that a view observes into stream messages and back. Once warm, it allocates nothing.
class Streamer {
public:
    struct Update {
        protocol::Stream message;  ///< points into the view
        protocol::Delivery delivery;
    };

    /// One tick of one view: what changed, unreliably, or the value on which it has come to rest, reliably.
    std::optional<Update> Write(NetView& view);
    void Read(NetView& view, int sender, const protocol::Stream& message);

private:
    bool Capture(NetView& view);

    NetStream scratch;
    Bytes captured;
    uint32_t tick = 0;
};

}  // namespace qh
