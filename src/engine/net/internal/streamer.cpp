/*
 * Streams the observed components of a view. On the controlling client, Write captures their
 * values, compares the bytes with those last sent and chooses the delivery; on the others, Read
 * checks sender and tick and hands the values back to the components in the same order.
 */
#include "engine/net/internal/streamer.h"

namespace qh {
namespace {

// Something that changes a little less often than it is streamed should not settle between every two changes.
constexpr int kQuietTicksToSettle = 3;

}  // namespace

std::optional<Streamer::Update> Streamer::Write(NetView& view) {
    NetView::StreamState& state = view.stream;
    if (!view.IsMine()) {
        // An empty `sent` differs from any capture, so the first one after this client gains
        // control goes out.
        state.sent.clear();
        state.settled = true;
        return std::nullopt;
    }
    const bool streaming = view.synchronization != Synchronization::Off && view.IsActiveAndEnabled();
    if (streaming && Capture(view) && captured != state.sent) {
        state.sent = captured;
        state.quietTicks = 0;
        state.settled = false;
        return Update{{++tick, state.sent}, protocol::Delivery::Unreliable};
    }
    if (state.settled) {
        if (!streaming) state.sent.clear();
        return std::nullopt;
    }
    // After a change on tick 10, ticks 11 and 12 send nothing and tick 13 repeats the value
    // reliably. A view that stops streaming does not wait.
    if (streaming && ++state.quietTicks < kQuietTicksToSettle) return std::nullopt;
    state.settled = true;
    return Update{{++tick, state.sent}, protocol::Delivery::Reliable};
}

bool Streamer::Capture(NetView& view) {
    captured.clear();
    for (size_t i = 0; i < view.observed.size(); ++i) {
        const Ref<NetObservable> component = view.observed[i];
        scratch.values.clear();
        scratch.writing = true;
        if (component && !Guarded(view, [&] { component->OnStream(scratch); })) return false;
        // A missing component still writes an empty list, which keeps the later ones in place for
        // Read.
        protocol::Encoder(captured).Put(scratch.values);
    }
    return !captured.empty();
}

void Streamer::Read(NetView& view, int sender, const protocol::Stream& message) {
    NetView::StreamState& state = view.stream;
    const Ref<NetPlayer> controller = view.Controller();
    if (!controller || controller->ActorNumber() != sender || controller->IsLocal()) return;
    // Unreliable messages can arrive late: after tick 42 from a sender, 41 is dropped. A new
    // sender has a counter of its own, so its ticks are not compared.
    if (sender == state.lastSender && message.tick <= state.lastTick) return;
    state.lastSender = sender;
    state.lastTick = message.tick;

    protocol::Decoder decoder(message.payload);
    for (size_t i = 0; i < view.observed.size(); ++i) {
        const Ref<NetObservable> component = view.observed[i];
        decoder.Get(scratch.values);
        if (!decoder.Ok()) return;
        scratch.writing = false;
        scratch.next = 0;
        if (component && !scratch.values.empty()) Guarded(view, [&] { component->OnStream(scratch); });
    }
}

}  // namespace qh
