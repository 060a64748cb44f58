#include "engine/host/signal_watch.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <thread>

#include "engine/base/system/files.h"
#include "engine/scene/frame.h"

namespace qh {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr std::string_view kNote = "Quitting on a signal in the middle of a frame that does not go on";

/// The long frame lasts this long at most, and then the process exits 0, as a game that quits in good order does.
constexpr auto kLongest = 8s;

/// Runs one frame of the given systems after `signal` has come, in this forked process, and exits 0 after it.
[[noreturn]] void SignalThenFrame(int signal, void (*system)(), int systems = 1) {
    SignalWatch::Start();
    for (int i = 0; i < systems; ++i) Frame::Add(Phase::Flows, system);
    raise(signal);
    if (!SignalWatch::Signalled()) _exit(2);
    SignalWatch::EnterFrame();
    Frame::Step(1.0f / 72.0f);
    SignalWatch::LeaveFrame();
    SignalWatch::Stop();
    std::exit(0);
}

/// Gives the seconds that `statement` took.
template <class Statement>
float Timed(const Statement& statement) {
    const Clock::time_point start = Clock::now();
    statement();
    return std::chrono::duration<float>(Clock::now() - start).count();
}

TEST(SignalWatch, AFrameThatStandsStillAfterTheSignalEndsTheProcessWithTheSignalsCode) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        const float secs = Timed([&] {
            EXPECT_EXIT(SignalThenFrame(signal, [] { std::this_thread::sleep_for(kLongest); }),
                        testing::ExitedWithCode(128 + signal), kNote.data());
        });
        // Not before the patience, else a slow frame that merely paused would be cut short too.
        EXPECT_GE(secs, std::chrono::duration<float>(SignalWatch::kPatience).count());
    }
}

TEST(SignalWatch, ASlowFrameThatGoesOnIsLetFinish) {
    // Twenty steps of 0.2 s, each well within the patience and all of them far beyond it.
    const float secs = Timed([] {
        EXPECT_EXIT(SignalThenFrame(
                        SIGTERM, [] { std::this_thread::sleep_for(200ms); }, 20),
                    testing::ExitedWithCode(0), testing::Not(testing::HasSubstr(kNote)));
    });
    EXPECT_GE(secs, 4.0f);
}

fs::path stalledSave;

/// Writes a save after a signal, in this forked process, and exits 0 after it. The save's first draft is a pipe that
/// nobody reads for 3 s, as a disk that hangs: the write stands still in one call, and no step of a frame ends.
[[noreturn]] void WriteAStalledSave() {
    for (int draft = 1; draft <= 4; ++draft) {
        mkfifo(fmt::format("{}.{}-{}.tmp", stalledSave.string(), getpid(), draft).c_str(), 0600);
    }
    std::thread([] {
        std::this_thread::sleep_for(3s);
        for (const fs::directory_entry& entry : fs::directory_iterator(stalledSave.parent_path())) {
            const int pipe = open(entry.path().c_str(), O_RDONLY | O_NONBLOCK);
            if (pipe < 0) continue;
            std::this_thread::sleep_for(100ms);
            char bytes[64];
            while (read(pipe, bytes, sizeof bytes) > 0) {
            }
            close(pipe);
        }
    }).detach();
    const float secs = Timed([] {
        SignalWatch::Start();
        raise(SIGTERM);
        SignalWatch::EnterFrame();
        Files::Write(stalledSave, "{}");
        SignalWatch::LeaveFrame();
    });
    // A write that did not wait for the pipe tested nothing.
    std::exit(secs >= 2.5f ? 0 : 3);
}

TEST(SignalWatch, ASaveBeingWrittenIsLetFinishHoweverLongItStandsStill) {
    std::string pattern = fs::temp_directory_path() / "quillhaven-signal-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    stalledSave = fs::path(pattern) / "save.json";
    EXPECT_EXIT(WriteAStalledSave(), testing::ExitedWithCode(0), testing::Not(testing::HasSubstr(kNote)));
    fs::remove_all(pattern);
}

}  // namespace
}  // namespace qh
