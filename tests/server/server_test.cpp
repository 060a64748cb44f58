/*
 * Runs the built server as a child process and checks it from outside, by its log, its exit code
 * and a real connection. The log comes through a pipe and each read uses it up, so the checks must
 * follow the order in which the server logs. Stop sends a signal, reads the pipe to its end and
 * collects the exit code; the destructor kills a server that was not stopped.
 */
#include "server/server.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <sys/wait.h>

#include <csignal>

#include "engine/base/system/files.h"
#include "protocol/connection.h"
#include "protocol/room_messages.h"

namespace qh::server {
namespace {

using protocol::Connection;
using testing::HasSubstr;

/// The real program, with its log to read.
class ServerProcess {
public:
    explicit ServerProcess(const std::string& listen) {
        // The shell prints its own process ID and then becomes the server by exec, so that the
        // first line read is the ID to signal.
        const std::string command =
            fmt::format("echo $$; exec '{}' --listen {} --data-dir '{}' 2>&1",
                        (Files::ExecutableDir() / "quillhaven-server").string(), listen, dataDir.string());
        output = popen(command.c_str(), "r");
        process = std::stoi(ReadLine());
    }
    ~ServerProcess() {
        if (output) Stop(SIGKILL);
        std::filesystem::remove_all(dataDir);
    }

    std::string ReadLine() {
        char line[512] = "";
        return fgets(line, sizeof line, output) ? std::string(line, strcspn(line, "\n")) : "";
    }
    /// The rest of the first line that holds `text`.
    std::string ReadPast(std::string_view text) {
        for (std::string line; !(line = ReadLine()).empty();) {
            if (const size_t at = line.find(text); at != line.npos) return line.substr(at + text.size());
        }
        return "";
    }
    /// Gives the exit code; signal 0 only waits.
    int Stop(int signal) {
        kill(process, signal);
        while (!ReadLine().empty()) continue;
        // Leaves `output` null, which tells the destructor that the process has been collected.
        const int status = pclose(std::exchange(output, nullptr));
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    std::filesystem::path dataDir =
        testing::TempDir() + fmt::format("quillhaven-server-{}-{}", getpid(), fmt::ptr(this));
    FILE* output;
    pid_t process;
};

TEST(ServerProgram, ServesAClientThatNeverPollsAndStopsCleanly) {
    // Port 0 lets the system choose a free port, and the log tells which; the rival then asks for
    // that same one.
    ServerProcess server("127.0.0.1:0");
    const std::string address = server.ReadPast("Listening on ");

    ServerProcess rival(address);
    EXPECT_THAT(rival.ReadPast("cannot listen on " + address), HasSubstr("in use"));
    EXPECT_EQ(rival.Stop(0), EXIT_FAILURE);

    // Only the keep-alive thread works this connection, as during a long load.
    Connection client({.server = protocol::Address::Parse(address).value()});
    // The line break and the stray byte in the name must reach the log escaped, or they would
    // break up its line.
    client.Send(protocol::Encode(protocol::Request(protocol::JoinRoom{protocol::JoinMode::Create, "1", "town\n\xe2"})));
    EXPECT_EQ(server.ReadPast("joined game room "), R"("town\x0a\xe2" as player 1)");

    EXPECT_EQ(server.Stop(SIGTERM), EXIT_SUCCESS);
    while (client.GetState() != Connection::State::Closed) client.Poll();
    EXPECT_EQ(client.Cause(), protocol::DisconnectCause::DisconnectByServerReasonUnknown);
}

}  // namespace
}  // namespace qh::server
