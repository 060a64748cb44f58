/*
 * Runs the game server as a process of its own: reads the options, starts listening and serves
 * until an interrupt or termination signal asks it to stop. The signal handler only sets a flag,
 * which is handed to the server's run loop.
 */
#include <CLI/CLI.hpp>
#include <csignal>

#include "engine/base/system/files.h"
#include "engine/base/text/log.h"
#include "server/server.h"

namespace qh {
namespace {

constexpr int kBadOptions = 2;

std::atomic<bool> stopRequested = false;

std::string CheckAddress(const std::string& text) {
    // CLI11 takes an empty string as approval and anything else as the complaint to show.
    return protocol::Address::Parse(text) ? "" : fmt::format("\"{}\" is not HOST:PORT", text);
}

void Serve(const server::ServerOptions& options) {
    // Installed before the server is built, so a signal during start-up is already recorded when
    // Run gets the flag.
    for (int signal : {SIGINT, SIGTERM}) std::signal(signal, [](int) { stopRequested = true; });
    server::Server server(options);
    Log::Info("[Server] Listening on {}", server.ListenAddress().ToString());
    server.Run(stopRequested);
    Log::Info("[Server] Stopped");
}

int Main(int argc, char** argv) {
    // The defaults must be set before the options are added, since the help texts quote them.
    std::string listen = "127.0.0.1:5055";
    std::filesystem::path dataDir = Files::DataDir() / "server";
    size_t perAddress = protocol::Transport::kMostPerAddress;

    CLI::App app("Serves Quillhaven's rooms, voice and online services on one UDP port.", "quillhaven-server");
    app.add_option("--listen", listen, "Listen there, not on " + listen)->option_text("HOST:PORT")->check(CheckAddress);
    app.add_option("--data-dir", dataDir, "Keep users, scores and achievements there")->option_text("DIR");
    app.add_option(
           "--per-address", perAddress,
           fmt::format("Hold at most N connections from one IP address, not {} (three for each player)", perAddress))
        ->option_text("N")
        ->check(CLI::Range(size_t(1), protocol::Transport::kMostPeers));
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // A request for help also arrives as a ParseError, but with exit code 0.
        return app.exit(error) == 0 ? EXIT_SUCCESS : kBadOptions;
    }
    // Parsing cannot come back empty here: a given address has passed CheckAddress.
    Serve({.listen = *protocol::Address::Parse(listen), .dataDir = dataDir, .perAddress = perAddress});
    return EXIT_SUCCESS;
}

}  // namespace
}  // namespace qh

int main(int argc, char** argv) {
    try {
        return qh::Main(argc, argv);
    } catch (const std::exception& error) {
        fmt::print(stderr, "quillhaven-server: {}\n", error.what());
        return EXIT_FAILURE;
    }
}
