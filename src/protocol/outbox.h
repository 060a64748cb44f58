#pragma once

#include "protocol/delivery.h"
#include "protocol/wire.h"

namespace qh::protocol {

/// Gathers the messages for one peer into packets, so that many small ones share a datagram.
class Outbox {
public:
    void Add(ByteView message, Delivery delivery) {
        Batch& batch = batches[size_t(delivery)];
        if (batch.ends.empty() || batch.bytes.size() - batch.lastStart + message.size() > kPacketSize) {
            batch.lastStart = batch.bytes.size();
            batch.ends.emplace_back();
        }
        batch.bytes.insert(batch.bytes.end(), message.begin(), message.end());
        batch.ends.back() = batch.bytes.size();
    }

    /// Hands each packet to `send(ByteView, Delivery)`, and forgets it.
    void Drain(auto&& send) {
        for (const Delivery delivery : {Delivery::Reliable, Delivery::Unreliable}) {
            Batch& batch = batches[size_t(delivery)];
            size_t start = 0;
            for (const size_t end : batch.ends) {
                send(ByteView(batch.bytes).subspan(start, end - start), delivery);
                start = end;
            }
            batch.bytes.clear();
            batch.ends.clear();
        }
    }

private:
    static constexpr size_t kPacketSize = 1200;  // fits one datagram; only a single larger message exceeds it

    struct Batch {
        Bytes bytes;
        std::vector<size_t> ends;
        size_t lastStart = 0;
    };
    std::array<Batch, 2> batches;
};

}  // namespace qh::protocol
