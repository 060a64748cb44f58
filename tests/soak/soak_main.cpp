// quillhaven-soak: plays modes for a long simulated time with client processes that join, pause, leave and are
// killed, under delay and loss, and reports what went wrong. docs/soak.md says how to read it.

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <iostream>

#include "soak/soak.h"

namespace {

struct Outcome {
    std::string mode;
    uint32_t seed;
    qh::soak::Summary summary;
};

/// One mode with one seed, as a test of its own, so that the rigs' failures count.
class SoakRun : public testing::Test {
public:
    SoakRun(qh::soak::Options options, std::vector<Outcome>& outcomes)
        : options(std::move(options)), outcomes(outcomes) {}

    void TestBody() override {
        const qh::soak::Summary summary = qh::soak::Run(options, std::cout);
        outcomes.push_back({options.mode, options.seed, summary});
        EXPECT_EQ(summary.Problems(), 0) << "the soak found problems; see above";
    }

private:
    qh::soak::Options options;
    std::vector<Outcome>& outcomes;
};

std::string Clock(double secs) {
    const int whole = int(secs);
    return std::to_string(whole / 3600) + "h" + std::to_string(whole / 60 % 60) + "m" + std::to_string(whole % 60) +
           "s";
}

}  // namespace

int main(int argc, char** argv) {
    qh::soak::Options options;
    std::vector<std::string> modes{"all"};
    std::vector<uint32_t> seeds{1};
    CLI::App app{
        "Plays each mode for a long simulated time with client processes that join, leave, pause and are "
        "killed, under delay and loss, and reports per round whether the clients agree on the scores."};
    app.add_option("--mode", modes, "Deathmatch, Shootout, QuickDraw, Robbery, Horde, Survival, or all")
        ->capture_default_str();
    app.add_option("--seed", seeds, "one run for each")->capture_default_str();
    app.add_option("--minutes", options.minutes, "of simulated time, for each run")->capture_default_str();
    app.add_option("--clients", options.clients, "client processes")->capture_default_str()->check(CLI::Range(1, 8));
    app.add_option("--delay", options.delayMs, "milliseconds, each way")
        ->capture_default_str()
        ->check(CLI::Range(0, 2000));
    app.add_option("--loss", options.loss, "share of datagrams lost, each way")
        ->capture_default_str()
        ->check(CLI::Range(0.0f, 0.9f));
    app.add_option("--margin", options.marginSecs, "seconds past a round's limit before it has stalled")
        ->capture_default_str();
    app.add_option("--flood", options.floodPerSec, "connects a second from one socket on 127.0.0.2, never answered")
        ->capture_default_str()
        ->check(CLI::Range(0, 100'000));
    app.add_flag("--steady", options.steady,
                 "every client starts at once and plays on; a round must end with all agreeing, and all still play");
    app.add_flag("--quiet", options.quiet, "print only the rounds' scores and what went wrong");
    app.add_option("--logs", options.logsDir, "a folder for everything that each client logs, a file per client");
    CLI11_PARSE(app, argc, argv);
    // The runs are tests only so that the rigs' failures count: the test framework takes nothing from the command line.
    int testArgc = 1;
    testing::InitGoogleTest(&testArgc, argv);

    if (modes == std::vector<std::string>{"all"}) modes = qh::soak::Modes();
    for (const std::string& mode : modes) {
        if (qh::soak::LevelOf(mode).empty()) {
            std::cerr << "unknown mode " << mode << "\n";
            return 2;
        }
    }

    std::vector<Outcome> outcomes;
    for (const std::string& mode : modes) {
        for (const uint32_t seed : seeds) {
            qh::soak::Options chosen = options;
            chosen.mode = mode;
            chosen.seed = seed;
            testing::RegisterTest("Soak", (mode + "_seed" + std::to_string(seed)).c_str(), nullptr, nullptr, __FILE__,
                                  __LINE__, [=, &outcomes] { return new SoakRun(chosen, outcomes); });
        }
    }
    const int result = RUN_ALL_TESTS();

    std::cout
        << "\nmode        seed  simulated  real       rounds  disagree  stalls  crashes  faults  growths  splits  "
           "hand-overs  wave\n";
    for (const Outcome& outcome : outcomes) {
        const qh::soak::Summary& s = outcome.summary;
        std::printf("%-11s %4u  %-9s  %-9s  %6d  %8d  %6d  %7d  %6d  %7d  %6d  %10d  %4d\n", outcome.mode.c_str(),
                    outcome.seed, Clock(s.simulatedSecs).c_str(), Clock(s.realSecs).c_str(), s.rounds, s.disagreements,
                    s.stalls, s.crashes, s.faults, s.growths, s.splits, s.handOvers, s.wavesReached);
    }
    return result;
}
