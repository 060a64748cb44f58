/*
 * Forks a child that runs the server, and reads its processor time and peak memory from the
 * parent. The listening address is taken before the fork, so the parent knows where to connect.
 */
#include "server_process.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <ctime>

#include "engine/base/text/log.h"
#include "server/server.h"

namespace qh {

ServerProcess::ServerProcess(size_t perAddress) {
    server::Server server({.perAddress = perAddress});
    address = server.ListenAddress();
    process = fork();
    if (process != 0) return;
    Log::SetLevel(Log::Level::Warning);
    server.Run(std::atomic<bool>(false));
    _exit(0);
}

ServerProcess::~ServerProcess() {
    if (process > 0) Stop();
}

double ServerProcess::CpuSecs() const {
    clockid_t clock;
    timespec used{};
    if (clock_getcpuclockid(process, &clock) == 0) clock_gettime(clock, &used);
    return double(used.tv_sec) + double(used.tv_nsec) * 1e-9;
}

double ServerProcess::Stop() {
    rusage usage{};
    kill(process, SIGKILL);
    wait4(process, nullptr, 0, &usage);
    // Keeps the destructor from killing and waiting a second time.
    process = -1;
    // Linux gives ru_maxrss in kB.
    return double(usage.ru_maxrss) / 1024.0;
}

}  // namespace qh
