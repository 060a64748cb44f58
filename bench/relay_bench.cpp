/*
 * Loads a server process with a crowd of clients and measures the relay's delays, losses,
 * processor use and memory. Each Walker joins a room, then sends timestamped streams and reliable
 * calls, and notes in a Tally what it hears from its roommates. RelayLoad polls the crowd on the
 * main thread until all have joined, then gives each driver thread its own share of walkers and
 * its own Tally, so nothing needs a lock. It reads the tallies only after the threads have ended.
 */
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <list>
#include <thread>

#include "engine/base/text/log.h"
#include "protocol/connection.h"
#include "protocol/room_messages.h"
#include "support/server_process.h"

namespace qh::protocol {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;

constexpr int kRoomSize = 10;
constexpr size_t kStreamBytes = 150;
// This makes 30 streams a second from each client, and with them three calls.
constexpr auto kStreamPeriod = 33'333us;
constexpr int kStreamsPerCall = 10;
// The unit matters: count() is used below as a number of seconds when the processor time is
// divided.
constexpr auto kMeasured = 10s;
// The client count should be a multiple of this, since the shares are cut by integer division and
// a remainder would have no driver.
constexpr int kDrivers = 2;

struct Tally {
    std::vector<float> delaysMs;
    int64_t streamsSent = 0;
    int64_t callsSent = 0;
    int64_t callsHeard = 0;
};

/// Joins a room, creates an avatar, and streams the time at which each message left.
class Walker {
public:
    Walker(const Address& server, int number)
        : connection({.server = server, .key = SigningKey::Generate(), .backgroundTimeout = 0}) {
        // Integer division fills the rooms in order: clients 0 to 9 ask for room "0", and 990 to
        // 999 for room "99". Whoever comes first creates it.
        Send(JoinRoom{JoinMode::JoinOrCreate, "bench", std::to_string(number / kRoomSize)});
    }

    bool HasJoined() const { return avatar != 0; }

    // Drains every waiting packet, and a packet may hold several notices. Before the join is
    // answered Speak is not yet running, so the flush here is what keeps the join request moving.
    void Listen(Tally& tally) {
        connection.Poll();
        while (const auto packet = connection.Receive()) {
            for (Decoder decoder(packet->bytes); !decoder.AtEnd();) Hear(decoder.Next<Notice>().value(), tally);
        }
        if (!HasJoined()) connection.Flush();
    }

    // Sends at most one stream per call. The due time advances by a whole period and not from the
    // present, so a late driver catches up and the average rate holds. The walker must have
    // joined, or the avatar's id is still 0.
    void Speak(Tally& tally) {
        if (Steady::now() < due) return;
        due += kStreamPeriod;
        // The send time comes first in the payload and padding follows, so a listener can decode
        // the time alone. Sender and listener share one process and thus one steady clock.
        Bytes pose = Encode(Steady::now().time_since_epoch().count());
        pose.resize(kStreamBytes);
        Send(ViewRequest{avatar, false, Stream{++tick, pose}}, Delivery::Unreliable);
        ++tally.streamsSent;
        if (tick % kStreamsPerCall == 0) {
            Send(ViewRequest{avatar, false, Call{.payload = ByteView(pose).first(30)}});
            ++tally.callsSent;
        }
        connection.Flush();
    }

    // RelayLoad sets this before the drivers start, a fraction of a period apart: walker 1 begins
    // 37 hundredths in, about 12.3 ms. Left at the clock's epoch, it would make every call of
    // Speak send.
    Steady::time_point due;

private:
    void Send(const Request& request, Delivery delivery = Delivery::Reliable) {
        connection.Send(Encode(request), delivery);
    }

    void Hear(const Notice& notice, Tally& tally) {
        if (const auto* joined = std::get_if<Joined>(&notice)) {
            avatar = joined->you * kViewsPerActor + 1;
            Send(ViewRequest{avatar, false, Create{joined->you, {Ownership::Fixed}}});
            connection.Flush();
        }
        const auto* forView = std::get_if<ViewNotice>(&notice);
        if (!forView) return;
        tally.callsHeard += std::holds_alternative<Call>(forView->action);
        if (const auto* stream = std::get_if<Stream>(&forView->action)) {
            const Steady::duration sentAt(Decoder(stream->payload).Next<Steady::rep>().value());
            const std::chrono::duration<float, std::milli> delay = Steady::now().time_since_epoch() - sentAt;
            tally.delaysMs.push_back(delay.count());
        }
    }

    Connection connection;
    int32_t avatar = 0;
    uint32_t tick = 0;
};

// Listening goes on for two seconds after the last send, so that messages under way are still
// counted. A pass that takes over 2 ms is followed by the next one without a sleep.
void Drive(std::span<Walker* const> walkers, Steady::time_point end, Tally& tally) {
    while (Steady::now() < end + 2s) {
        const Steady::time_point next = Steady::now() + 2ms;
        for (Walker* walker : walkers) {
            if (Steady::now() < end) walker->Speak(tally);
            walker->Listen(tally);
        }
        std::this_thread::sleep_until(next);
    }
}

// Each call should reach nine roommates: 300 sent mean 2,700 heard. Only the sum over all tallies
// is meaningful, as late calls are booked to the first one whoever sent them.
int64_t CallsMissing(std::span<const Tally> tallies) {
    int64_t missing = 0;
    for (const Tally& tally : tallies) missing += tally.callsSent * (kRoomSize - 1) - tally.callsHeard;
    return missing;
}

/// Rooms of ten on loopback. A delay runs from one client's send to another's read, so the drivers' own lag is in it.
void RelayLoad(benchmark::State& state) {
    const int count = int(state.range(0));
    const rlimit files{rlim_t(count) + 64, rlim_t(count) + 64};
    // Every client has a connection of its own, so the limit on open files is set before any are
    // made.
    setrlimit(RLIMIT_NOFILE, &files);
    qh::ServerProcess server;

    // A list never moves its elements, so the pointers in `walkers` stay valid as it grows.
    std::list<Walker> crowd;
    std::vector<Walker*> walkers;
    std::array<Tally, kDrivers> tallies;
    for (int number = 0; number < count; ++number) walkers.push_back(&crowd.emplace_back(server.address, number));
    for (const auto patience = Steady::now() + 30s; !std::ranges::all_of(crowd, &Walker::HasJoined);) {
        if (Steady::now() > patience) return server.Stop(), state.SkipWithError("not every client could join");
        for (Walker& walker : crowd) walker.Listen(tallies[0]);
    }

    const double cpuBefore = server.CpuSecs();
    for (auto _ : state) {
        const Steady::time_point start = Steady::now();
        // Roommates speak at different moments, so that each stream costs the server datagrams of its own.
        for (int i = 0; i < count; ++i) walkers[i]->due = start + kStreamPeriod * (i * 37 % 100) / 100;
        // The threads are joined when this vector goes out of scope, at the end of the iteration.
        std::vector<std::jthread> drivers;
        for (int i = 0; i < kDrivers; ++i) {
            const auto share = std::span(walkers).subspan(i * count / kDrivers, count / kDrivers);
            drivers.emplace_back(Drive, share, start + kMeasured, std::ref(tallies[i]));
        }
    }
    state.counters["server_cores"] = (server.CpuSecs() - cpuBefore) / double(kMeasured.count());
    // On a busy machine a call may still be waiting to be resent, which is late and not lost.
    for (const auto patience = Steady::now() + 30s; CallsMissing(tallies) > 0 && Steady::now() < patience;) {
        for (Walker& walker : crowd) walker.Listen(tallies[0]);
    }
    // The server is stopped only after the wait above, which needs it to resend calls.
    state.counters["server_MB"] = server.Stop();

    std::vector<float> delays;
    int64_t streamsDue = 0;
    for (const Tally& tally : tallies) {
        delays.insert(delays.end(), tally.delaysMs.begin(), tally.delaysMs.end());
        streamsDue += tally.streamsSent * (kRoomSize - 1);
    }
    // The percentiles below are read by index and need sorted delays; at() throws if no stream was
    // heard.
    std::ranges::sort(delays);
    state.counters["median_ms"] = delays.at(delays.size() / 2);
    state.counters["p99_ms"] = delays.at(delays.size() * 99 / 100);
    state.counters["streams_heard"] = double(delays.size());
    state.counters["streams_lost"] = double(streamsDue - int64_t(delays.size()));
    state.counters["reliable_lost"] = double(CallsMissing(tallies));
}
// One iteration only, because the tallies add up and the divisor stands for a single run. The main
// thread mostly waits, hence real time.
BENCHMARK(RelayLoad)->Arg(1000)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace qh::protocol
