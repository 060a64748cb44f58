#pragma once

#include "engine/net/network.h"
#include "support/lossy_link.h"
#include "support/stage.h"

namespace qh {

/// Several clients, each a process with a Stage, and the real server, in lock step over loopback UDP.
///
///     Room room(2, {.delayMs = 150, .loss = 0.1f});
///     Ref<Fuse> fuse;
///     room.Each([&](Stage& stage) { fuse = stage.Add<Fuse>(kFuse); });
///     room.Join();
///     room.On(0, [&] { fuse->Light(); });
///     EXPECT_TRUE(room.Until([&] { return fuse->IsBurntOut(); }));
///
/// Every process runs the whole test, and each has its own copy of the test's variables. So touch the game only inside
/// a lambda, which runs on the clients named; what a lambda returns is known everywhere. Expectations work inside and
/// outside. A lambda may take the client's Stage and step it, and then all others keep pace. Make the Room first.
class Room {
public:
    explicit Room(int clientCount, LinkQuality quality = {});
    ~Room();

    /// Runs on one client. The result may be anything that a protocol::Encoder takes.
    template <class Work>
    auto On(int client, Work work) {
        if constexpr (std::is_void_v<ResultOf<Work>>) {
            Gather(client, work);
        } else {
            const std::vector<ResultOf<Work>> results = Gather(client, work);
            return results.empty() ? ResultOf<Work>{} : ResultOf<Work>(results.front());
        }
    }
    /// Runs on every living client, within the same frame, and gives their results in order.
    template <class Work>
    auto Each(Work work) {
        return Gather(kEveryone, work);
    }
    /// The number of the client on which a lambda is running.
    int Me() const { return me; }

    void Step(int frames = 1);
    void Run(float secs);
    /// Steps until `done` has held on every living client, or on one; false if it has not after `limitSecs`.
    bool Until(const std::function<bool()>& done, float limitSecs = 10.0f);
    bool Until(int client, const std::function<bool()>& done, float limitSecs = 10.0f);

    /// Checks on every living client that no fault has arisen since the last such check, and that the game has
    /// reached no body that waits to be built.
    void ExpectAllWell();

    /// Takes a client into the room without the game's help, and waits until all members have seen it arrive.
    void Join(int client);
    /// All of them in order, so that client 0 is master and client N is player N + 1.
    void Join();

    /// Starts the whole game on each client in turn, as the program does (Stage::Boot), so that client 0 is master of
    /// the room that the game joins in the scene, and client N is player N + 1. Each starts once the last has
    /// arrived; all arrive in the hub, or in the scene named, and see each other there.
    void Boot(std::string_view scene = {});
    /// Steps until every living client, or one, has arrived in the scene (Stage::Arrived).
    bool UntilIn(std::string_view scene, float limitSecs = 30.0f);
    bool UntilIn(int client, std::string_view scene, float limitSecs = 30.0f);

    /// Makes every two living clients friends on the online services, each asking for the other. Boot does it before
    /// the first start, since most who play together are friends, so that the game finds its friends from the start.
    void BefriendAll();

    /// Ends the client's process without a word to anyone.
    void Kill(int client);
    /// Starts a client that has been killed again, as a new process with a fresh Stage and data folder, which goes on
    /// with the test from here. It must then boot or join as a newcomer would.
    void Restart(int client);
    /// The server falls silent and forgets everything, until StartServer puts a new one at the same address.
    void KillServer();
    void StartServer();
    void SetLink(int client, LinkQuality quality);
    /// Called in the test's own process, which runs the server, before each of the server's steps, with its port: for
    /// others on the line than the clients. Ignored on the clients.
    void BesideServer(std::function<void(uint16_t port)> work);

private:
    class Conductor;
    class Performer;

    static constexpr int kEveryone = -1;

    template <class Work>
    static auto Perform(Work& work, Stage& stage) {
        if constexpr (std::is_invocable_v<Work, Stage&>) {
            return work(stage);
        } else {
            return work();
        }
    }
    template <class Work>
    using ResultOf = decltype(Perform(std::declval<Work&>(), std::declval<Stage&>()));

    template <class Work>
    auto Gather(int client, Work& work) {
        using Result = ResultOf<Work>;
        if constexpr (std::is_void_v<Result>) {
            Exchange(client, [&](Stage& stage) { return Perform(work, stage), Bytes(); });
        } else {
            std::vector<Result> results;
            for (const Bytes& bytes :
                 Exchange(client, [&](Stage& on) { return protocol::Encode(Perform(work, on)); })) {
                results.push_back(protocol::Decode<Result>(bytes).value_or(Result{}));
            }
            return results;
        }
    }

    /// The one point at which the processes meet.
    std::vector<Bytes> Exchange(int client, const std::function<Bytes(Stage&)>& work);

    int clientCount;
    int me = -1;
    bool befriended = false;
    std::unique_ptr<Conductor> conductor;  ///< in the test's own process, which runs the server and no client
    std::unique_ptr<Performer> performer;  ///< in a client's process
};

}  // namespace qh
