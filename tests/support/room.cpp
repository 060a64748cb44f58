/*
 * Runs a test with several game clients, each in a forked process, while the test's own process
 * keeps the server and the links between them. All the processes run the same test code: in a
 * client the room holds a Performer, in the test's process a Conductor. Each Exchange is a meeting
 * of them all, so every process must make the same calls in the same order. Between frames the
 * clients halt until the conductor has moved the network, which keeps them in step whatever the
 * machine's speed.
 */
#include "support/room.h"

#include <gtest/gtest-spi.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "engine/base/system/files.h"
#include "engine/net/backend.h"
#include "engine/online/online.h"
#include "engine/scene/frame.h"
#include "server/server.h"

namespace qh {
namespace {

struct Failure {
    std::string file;
    int line = 0;
    std::string message;
    auto Fields() { return std::tie(file, line, message); }
};

/// From a client: it is near the end of a frame, or else it has done its part of an exchange.
struct Report {
    bool inFrame = false;
    // Empty in a client that was not asked for work, and in reports from within a frame.
    std::optional<Bytes> result;
    std::vector<Failure> failures;
    auto Fields() { return std::tie(inFrame, result, failures); }
};

// Step has a waiting client run one frame, EndFrame lets a client out of the frame it halts in,
// and Proceed ends the exchange and brings the results of all who worked.
struct Cue {
    enum class Kind { Step, EndFrame, Proceed };
    Kind kind = Kind::Proceed;
    std::vector<Bytes> results;
    auto Fields() { return std::tie(kind, results); }
};

void Post(int channel, const auto& message) {
    // The stream keeps no message bounds, so the size goes first. With MSG_NOSIGNAL, a process
    // that has gone does not kill this one by SIGPIPE; the next Await notices it instead.
    const Bytes body = protocol::Encode(message);
    const size_t size = body.size();
    send(channel, &size, sizeof size, MSG_NOSIGNAL);
    send(channel, body.data(), size, MSG_NOSIGNAL);
}

/// Nothing if the other process has gone.
template <class Message>
std::optional<Message> Await(int channel) {
    size_t size = 0;
    if (recv(channel, &size, sizeof size, MSG_WAITALL) != sizeof size) return std::nullopt;
    Bytes body(size);
    if (recv(channel, body.data(), size, MSG_WAITALL) != ssize_t(size)) return std::nullopt;
    return protocol::Decode<Message>(body);
}

/// Sends the requests on the client's online connection, and waits for their answers, which must be successes.
template <class Request>
void AskOnline(Stage& stage, const std::vector<Request>& requests) {
    if (requests.empty()) return;
    Online::Initialize();
    // Shared with the callbacks, since an answer may still come after the wait below has given up
    // and this function has returned.
    const auto answered = std::make_shared<size_t>(0);
    for (const Request& request : requests) {
        Online::Send(request, {&stage, [answered](const Online::Message<Online::Done>& reply) {
                                   EXPECT_FALSE(reply.IsError()) << reply.error;
                                   // An error counts as an answer too, so it fails the test at
                                   // once and not by a timeout.
                                   ++*answered;
                               }});
    }
    EXPECT_TRUE(stage.RunUntil([&] {
        Online::Pump();  // before the game has started, no one else does
        return *answered == requests.size();
    })) << "the online services do not answer";
}

}  // namespace

// The client's side of the room: it does the work asked of this client, then keeps stepping its
// stage for as long as others need frames. Test failures are caught here and sent to the test's
// process, which reports them.
class Room::Performer {
public:
    Performer(int channel, const protocol::Address& server) : channel(channel), stage(std::in_place) {
        self = this;
        Backend::Configure({.server = server.ToString()});
        // Halts each frame in its Draw phase until the conductor answers. The cue needs no look,
        // as a client that has reported being in a frame is told nothing but EndFrame.
        Frame::Add(Phase::Draw, [] {
            Post(self->channel, Report{.inFrame = true});
            self->AwaitCue();
        });
    }

    std::vector<Bytes> Exchange(const std::function<Bytes(Stage&)>* work) {
        reported = failures.size();  // what failed outside a lambda has failed in the test's own process too
        Report report;
        if (work) report.result = Perform(*work);
        // The result goes out again in each pass, because the conductor keeps only the latest
        // report and the frames in between report without one.
        for (;;) {
            report.failures = TakeFailures();
            Post(channel, report);
            Cue cue = AwaitCue();
            if (cue.kind == Cue::Kind::Proceed) return std::move(cue.results);
            stage->Step();
        }
    }

    [[noreturn]] void Leave() {
        const std::function<Bytes(Stage&)> strike = [this](Stage&) { return stage.reset(), Bytes(); };
        Exchange(&strike);
        // Ends the process here, or this copy of the test would run on into the rest of the test
        // program.
        _exit(EXIT_SUCCESS);
    }

private:
    // An exception becomes a failure with an empty result, so the client still reports and the
    // exchange can end.
    Bytes Perform(const std::function<Bytes(Stage&)>& work) {
        try {
            return work(*stage);
        } catch (const std::exception& error) {
            ADD_FAILURE() << "threw: " << error.what();
            return {};
        }
    }

    std::vector<Failure> TakeFailures() {
        std::vector<Failure> taken;
        // The mark moves on past what has been looked at, so each failure is sent once.
        for (; reported < failures.size(); ++reported) {
            const testing::TestPartResult& part = failures.GetTestPartResult(reported);
            if (part.failed())
                taken.push_back({part.file_name() ? part.file_name() : "", part.line_number(), part.message()});
        }
        return taken;
    }

    Cue AwaitCue() {
        std::optional<Cue> cue = Await<Cue>(channel);
        // The test's process has gone, so there is no one left to play for.
        if (!cue) _exit(EXIT_FAILURE);
        return std::move(*cue);
    }

    static inline Performer* self = nullptr;

    int channel;
    testing::TestPartResultArray failures;
    // Declared after the array that it fills, so that it is destroyed first.
    testing::ScopedFakeTestPartResultReporter interceptor{&failures};
    int reported = 0;
    std::optional<Stage> stage;
};

// The side of the test's own process: it paces the clients, owns the server and the links, and
// turns what clients report into failures of the test.
class Room::Conductor {
public:
    struct Client {
        int number;
        pid_t process;  ///< 0 once it has ended
        int channel;
        std::unique_ptr<LossyLink> link;
        Report report;
    };

    explicit Conductor(std::vector<Client> clients) : clients(std::move(clients)) { StartServer(); }

    ~Conductor() {
        for (Client& client : clients) Kill(client);
    }

    /// While any client is stepping, those that are not are stepped too, and the network moves once between frames.
    std::vector<Bytes> Exchange() {
        // A client that died in mid-frame keeps its last report, so the process must be checked
        // too, or the loop would never end.
        const auto isInFrame = [](const Client& client) { return client.process != 0 && client.report.inFrame; };
        for (Client& client : clients) Hear(client);
        // Suppose client 0 runs three frames and client 1 none. Each round tells client 1 to step,
        // so that both halt in a frame, moves the network, and lets both go on; client 1 then
        // reports itself done again, and after the third round client 0 does too.
        while (std::ranges::any_of(clients, isInFrame)) {
            std::vector<Client*> idle;
            for (Client& client : clients) {
                if (!client.report.inFrame) idle.push_back(&client);
            }
            for (Client* client : idle) Tell(*client, {Cue::Kind::Step});
            for (Client* client : idle) Hear(*client);
            MoveNetwork();
            for (Client& client : clients) Tell(client, {Cue::Kind::EndFrame});
            for (Client& client : clients) Hear(client);
        }
        Cue proceed;
        for (Client& client : clients) {
            // Results come in the order of the clients, leaving out the dead and those without
            // work.
            if (client.process != 0 && client.report.result) proceed.results.push_back(*client.report.result);
        }
        for (Client& client : clients) Tell(client, proceed);
        return proceed.results;
    }

    static void Kill(Client& client) {
        if (client.process == 0) return;
        kill(client.process, SIGKILL);
        // Reaps the process, and the 0 left behind marks the client as ended, so a second call
        // does nothing.
        waitpid(std::exchange(client.process, 0), nullptr, 0);
        close(client.channel);
    }

    void StartServer() {
        server.reset(new server::Server({}));
        // Read anew for each server, as a restarted one may listen on another port; the links are
        // given the port at each pump.
        port = server->ListenAddress().port;
    }

    void KillServer() {
        server.reset();
        MoveLinks();  // which loses its last words
    }

    std::vector<Client> clients;
    std::function<void(uint16_t)> beside;

private:
    static void Tell(const Client& client, const Cue& cue) {
        if (client.process != 0) Post(client.channel, cue);
    }

    static void Hear(Client& client) {
        if (client.process == 0) return;
        std::optional<Report> report = Await<Report>(client.channel);
        if (!report) {
            // How it ended says why: a fault of its own, or the machine's out-of-memory killer (signal 9).
            int status = 0;
            bool ended = false;
            // The channel can close a little before the process can be waited for, so this tries
            // for up to 5 s, 50 times 100 ms.
            for (int tries = 0; tries < 50 && !ended; ++tries) {
                ended = waitpid(client.process, &status, WNOHANG) == client.process;
                if (!ended) usleep(100'000);
            }
            // With the process at 0, the Kill below does nothing; a process that could not be
            // reaped is killed there.
            if (ended) client.process = 0, close(client.channel);
            ADD_FAILURE() << "client " << client.number << " has crashed: "
                          << (!ended                ? std::string("it cannot be waited for")
                              : WIFSIGNALED(status) ? fmt::format("killed by signal {}", WTERMSIG(status))
                                                    : fmt::format("it exited with {}", WEXITSTATUS(status)));
            return Kill(client);
        }
        client.report = std::move(*report);
        for (const Failure& failure : client.report.failures) {
            ADD_FAILURE_AT(failure.file.c_str(), failure.line)
                << "on client " << client.number << ": " << failure.message;
        }
    }

    void MoveNetwork() {
        // Worked out from the count of frames, not summed up, so rounding does not build up; the
        // count runs on through a server's restart, so the clock never goes back.
        protocol::Clock::Simulate(protocol::Millis(++frames * 1000.0 * Time::kFrameStep));
        // The first pass brings the server what the clients have sent, and the second takes up its
        // answers. On a link without delay, a request and its answer thus cross within one call.
        MoveLinks();
        if (server && beside) beside(port);
        if (server) server->Step();
        MoveLinks();
    }

    void MoveLinks() {
        for (Client& client : clients) {
            const LinkQuality quality = client.link->quality;
            // Without a server everything that enters a link is lost, as there is no one to send
            // or receive it. The link's own quality is put back after the pump, ready for a new
            // server.
            if (!server) client.link->quality.loss = 1.0f;
            client.link->Pump(port);
            client.link->quality = quality;
        }
    }

    std::unique_ptr<server::Server> server;
    uint16_t port = 0;
    int frames = 0;
};

namespace {

/// Forks a client's process: gives its id in the test's own process and 0 in the client, with the channel between.
pid_t StartClient(int& channel) {
    // Output still in the buffers would be copied by the fork and could be printed twice.
    std::fflush(nullptr);
    int channels[2];
    const pid_t process = socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channels) == 0 ? fork() : -1;
    if (process < 0) throw std::system_error(errno, std::generic_category(), "cannot start a client");
    // Each process keeps one end and closes the other, so that the end of one can show the other
    // as a closed channel.
    close(channels[process == 0 ? 0 : 1]);
    channel = channels[process == 0 ? 1 : 0];
    if (process == 0) {
        // A client does not outlive a test that crashes.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        protocol::Clock::Simulate(0);  // a client keeps its own time, from its first frame
    }
    return process;
}

}  // namespace

Room::Room(int clientCount, LinkQuality quality) : clientCount(clientCount) {
    protocol::Clock::Simulate(0);
    std::vector<Conductor::Client> clients;
    for (int number = 0; number < clientCount; ++number) {
        // The client's number seeds its link, so each link has its own pattern of loss and repeats
        // it from run to run.
        auto link = std::make_unique<LossyLink>(quality, number);
        int channel = -1;
        const pid_t process = StartClient(channel);
        if (process == 0) {
            me = number;
            performer = std::make_unique<Performer>(channel, link->Address());
            // The client leaves the constructor here and goes on with the test. Its copies of the
            // link's sockets close, while those of the test's process stay open.
            return;
        }
        clients.push_back({number, process, channel, std::move(link)});
    }
    // The server starts only after all the forks, so no client carries a copy of it.
    conductor = std::make_unique<Conductor>(std::move(clients));
}

Room::~Room() {
    // Does not return: the client's process ends in there, and the exchange below is the test's
    // side of that last meeting.
    if (performer) performer->Leave();
    conductor->Exchange();
}

std::vector<Bytes> Room::Exchange(int client, const std::function<Bytes(Stage&)>& work) {
    // A client that is not asked still takes part, with no work, as the conductor waits for a
    // report from each living one.
    if (performer) return performer->Exchange(client == kEveryone || client == me ? &work : nullptr);
    std::vector<Bytes> results = conductor->Exchange();
    EXPECT_FALSE(results.empty()) << "there is no living client " << client;
    return results;
}

void Room::ExpectAllWell() {
    Each([](Stage& stage) { stage.ExpectFaults(0); });
}

void Room::BesideServer(std::function<void(uint16_t port)> work) {
    if (conductor) conductor->beside = std::move(work);
}

void Room::Step(int frames) {
    Each([&](Stage& stage) { stage.Step(frames); });
}

void Room::Run(float secs) {
    Each([&](Stage& stage) { stage.Run(secs); });
}

bool Room::Until(const std::function<bool()>& done, float limitSecs) {
    return Until(kEveryone, done, limitSecs);
}

bool Room::Until(int client, const std::function<bool()>& done, float limitSecs) {
    auto wait = [&](Stage& stage) { return stage.RunUntil(done, limitSecs); };
    const std::vector<bool> held = Gather(client, wait);
    // With no client alive there are no answers, which counts as false, not as agreement.
    return !held.empty() && std::count(held.begin(), held.end(), false) == 0;
}

void Room::Join(int client) {
    const int actor = On(client, [](Stage& stage) {
        RoomClient& net = Network::Client();
        net.Connect();
        EXPECT_TRUE(stage.RunUntil([&] { return net.IsConnectedAndReady(); })) << "cannot connect";
        net.JoinOrCreateRoom("room");
        EXPECT_TRUE(stage.RunUntil(Network::InRoom)) << "cannot join";
        return net.LocalPlayer().ActorNumber();
    });
    // Waits until all who are in the room know the newcomer; clients that have not joined yet pass
    // at once.
    EXPECT_TRUE(Until([&] { return !Network::InRoom() || Network::Client().FindPlayer(actor); }));
}

void Room::Join() {
    // One after another, so that the order of joining is that of the clients' numbers.
    for (int client = 0; client < clientCount; ++client) Join(client);
}

void Room::BefriendAll() {
    befriended = true;
    // The first exchange gives every process the ids of all users, and the second has each client
    // add the others. With users 5, 0 and 7, the first adds 7, the third adds 5 and the guest adds
    // no one.
    const std::vector<uint64_t> users = Each([] { return Backend::User(); });
    Each([&](Stage& stage) {
        std::vector<Online::AddFriend> requests;
        // A guest (user 0) has no friends and can be no one's.
        for (const uint64_t user : users) {
            if (Backend::User() != 0 && user != 0 && user != Backend::User()) requests.push_back({user});
        }
        AskOnline(stage, requests);
    });
}

void Room::Boot(std::string_view scene) {
    if (!befriended) BefriendAll();
    const std::string_view arrival = scene.empty() ? "townhub" : scene;  // where the start-up scene goes on to
    // Each client arrives before the next one boots, which keeps their order of arrival fixed.
    for (int client = 0; client < clientCount; ++client) {
        On(client, [&](Stage& stage) { stage.Boot(scene); });
        EXPECT_TRUE(UntilIn(client, arrival)) << "client " << client << " did not arrive in " << arrival;
    }
    EXPECT_TRUE(Until([&] { return Network::Client().Players().size() == size_t(clientCount); }))
        << "the clients do not all see each other in " << arrival;
}

bool Room::UntilIn(std::string_view scene, float limitSecs) {
    return UntilIn(kEveryone, scene, limitSecs);
}

bool Room::UntilIn(int client, std::string_view scene, float limitSecs) {
    return Until(client, [&] { return Stage::Arrived(scene); }, limitSecs);
}

void Room::Kill(int client) {
    // Done by the client while it lives, since a process killed by SIGKILL cannot clear up after
    // itself.
    On(client, [](Stage&) { std::filesystem::remove_all(Files::DataDir()); });
    if (conductor) Conductor::Kill(conductor->clients.at(client));
    // Keeps the client from running on with the test until the signal reaches it.
    if (client == me) pause();  // for the blow
}

void Room::Restart(int client) {
    if (!conductor) return;
    Conductor::Client& restarted = conductor->clients.at(client);
    // Only a client that has ended is started again; for a living one this does nothing.
    if (restarted.process != 0) return;
    int channel = -1;
    const pid_t process = StartClient(channel);
    if (process == 0) {
        // The fork copied the test's ends of the other channels. Left open here, they would hide
        // from those clients that the test's process has closed them.
        for (const Conductor::Client& other : conductor->clients) {
            if (other.process != 0) close(other.channel);
        }
        // The link has outlived the old process, so the new one finds the server at the same
        // address. It takes up the test from this call on, not from its start.
        const protocol::Address server = restarted.link->Address();
        (void)conductor.release();  // the test's own process still owns the server and the other clients
        me = client;
        performer = std::make_unique<Performer>(channel, server);
        return;
    }
    restarted.process = process;
    restarted.channel = channel;
    // The last report of the dead process must not pass for one of the new.
    restarted.report = {};
}

void Room::KillServer() {
    if (conductor) conductor->KillServer();
}

void Room::StartServer() {
    if (conductor) conductor->StartServer();
}

void Room::SetLink(int client, LinkQuality quality) {
    // Applies to datagrams that enter the link from now on; those in flight keep the time they
    // were given.
    if (conductor) conductor->clients.at(client).link->quality = quality;
}

}  // namespace qh
