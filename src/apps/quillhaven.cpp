#include <fmt/ranges.h>

#include <CLI/CLI.hpp>
#include <charconv>

#include "engine/base/system/files.h"
#include "engine/host/engine.h"
#include "engine/host/launch_options.h"
#include "engine/host/main_loop.h"
#include "engine/scene/loading/content.h"
#include "engine/scene/loading/scenes.h"
#include "engine/scene/types/type_reference.h"
#include "game/game.h"
#include "protocol/address.h"

namespace qh {
namespace {

constexpr int kBadOptions = 2;

template <class Number>
std::optional<Number> Parse(std::string_view text) {
    Number number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) return {};
    return number;
}

// Each check gives its complaint, or nothing.

std::string CheckServer(const std::string& text) {
    const auto address = protocol::Address::Parse(text);
    if (address && address->port != 0) return "";
    return fmt::format("\"{}\" is not HOST:PORT", text);
}

std::string CheckScene(const std::string& name) {
    if (Scenes::Exists(name)) return "";
    return fmt::format("there is no scene \"{}\"; there are: {}", name,
                       fmt::join(Content::List("scenes", ".json"), ", "));
}

std::string CheckSeconds(const std::string& text) {
    const std::optional<double> seconds = Parse<double>(text);
    return seconds > 0.0 && std::isfinite(*seconds) ? "" : fmt::format("\"{}\" is not a number above 0", text);
}

std::string CheckFolder(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return error ? fmt::format("\"{}\" cannot be used as a folder: {}", path, error.message()) : "";
}

void PrintReference() {
    fmt::print(
        "# Reference\n\nThe flow nodes (`ActionFlowData`) and the components, with their fields. Do not edit this "
        "page:\n"
        "`build/quillhaven --reference > docs/reference.md` makes it from the types' descriptions.\n{}",
        TypeReference());
    throw CLI::Success();
}

void DescribeOptions(CLI::App& app, LaunchOptions& options) {
    const auto add = [&](const char* name, const char* value, auto& target, const char* help) {
        return app.add_option(name, target, help)->option_text(value);
    };
    add("--server", "HOST:PORT", options.server, "Play on that server, not on one inside this process")
        ->check(CheckServer);
    add("--scene", "NAME", options.scene, "Go there after start-up, not to the hub")->check(CheckScene);
    app.add_option_function<std::string>("--data-dir", Files::SetDataDir, "Keep settings, save and identity there")
        ->option_text("DIR")
        ->check(CheckFolder);
    add("--launch", "LINK", options.link, "Start as from a launch link");
    app.add_flag("--headless", options.headless, "No window; at full speed, unless there is a --server");
    add("--seconds", "N", options.seconds, "Stop after N seconds")->check(CheckSeconds);
    add("--seed", "N", options.seed, "Seed chance: a headless run without --server then repeats exactly");
    add("--screenshot", "FILE", options.screenshot, "Save the last frame as PNG");
    add("--report", "FILE", options.report, "Save the run's figures as JSON");
    app.add_flag_callback("--reference", PrintReference, "List the components and flow nodes with their fields");

    app.footer("Exits with 0, with 1 when the run fails or a headless run has a fault, and with 2 for bad options.");
    app.failure_message([](const CLI::App*, const CLI::Error& error) {
        return fmt::format("quillhaven: {} (see --help)\n", error.what());
    });
}

int Main(int argc, char** argv) {
    InstallEngine();
    InstallGame();

    CLI::App app("Quillhaven plays in a headset if there is one, and otherwise in a window with keyboard and mouse.",
                 "quillhaven");
    DescribeOptions(app, LaunchOptions::Get());
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error) == 0 ? EXIT_SUCCESS : kBadOptions;
    }
    return RunMainLoop() ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace
}  // namespace qh

int main(int argc, char** argv) {
    try {
        return qh::Main(argc, argv);
    } catch (const std::exception& error) {
        fmt::print(stderr, "quillhaven: {}\n", error.what());
        return EXIT_FAILURE;
    }
}
