#include "engine/host/signal_watch.h"

#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <string_view>
#include <thread>

#include "engine/base/system/files.h"
#include "engine/scene/frame.h"

namespace qh {
namespace {

using Clock = std::chrono::steady_clock;

std::atomic<bool> signalled = false;
std::atomic<int> signalNumber = 0;
std::atomic<bool> inFrame = false;
std::atomic<bool> stopped = false;
std::atomic<Clock::rep> signalTime = 0;  // in ticks of the clock
sem_t signalArrived;

/// Waits for the first signal; then, while a frame makes no progress for longer than the patience, counted from the
/// signal or from the frame's last step if that came later, ends the process there.
void Watch() {
    while (sem_wait(&signalArrived) != 0) {
    }
    const Clock::time_point since = SignalWatch::SignalTime();
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (stopped) return;
        if (inFrame && !Files::IsWriting() &&
            Clock::now() - std::max(since, Frame::LastProgress()) > SignalWatch::kPatience) {
            break;
        }
    }
    constexpr std::string_view kNote = "Quitting on a signal in the middle of a frame that does not go on\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kNote.data(), kNote.size());
    _exit(128 + signalNumber);
}

}  // namespace

void SignalWatch::Start() {
    static const bool watching = [] {
        sem_init(&signalArrived, 0, 0);
        std::thread(Watch).detach();
        return true;
    }();
    (void)watching;
    struct sigaction action{};
    action.sa_handler = [](int signal) {
        signalNumber = signal;
        signalTime = Clock::now().time_since_epoch().count();
        signalled = true;
        sem_post(&signalArrived);
    };
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    for (int signal : {SIGINT, SIGTERM}) sigaction(signal, &action, nullptr);
}

bool SignalWatch::Signalled() {
    return signalled;
}

int SignalWatch::SignalNumber() {
    return signalNumber;
}

Clock::time_point SignalWatch::SignalTime() {
    return Clock::time_point(Clock::duration(signalTime.load()));
}

void SignalWatch::EnterFrame() {
    inFrame = true;
}

void SignalWatch::LeaveFrame() {
    inFrame = false;
}

void SignalWatch::Stop() {
    stopped = true;
}

}  // namespace qh
