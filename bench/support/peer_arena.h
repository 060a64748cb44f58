#pragma once

#include <sys/types.h>

#include <string>

namespace qh {

/// The yardstick of the Deathmatch: Debian's arena server in a process of its own, on map oa_dm1 with eight bots
/// fighting and 90 server frames a second. It plays on the clock on the wall, so its simulated seconds are the
/// seconds that it runs. It is installed with apt when it is missing; the game and its tests never need it.
class PeerArena {
public:
    PeerArena();
    ~PeerArena();
    PeerArena(const PeerArena&) = delete;
    PeerArena& operator=(const PeerArena&) = delete;

    /// False if it could not be installed or started; `Problem()` says why.
    bool Running() const { return process > 0; }
    const std::string& Problem() const { return problem; }
    /// The processor seconds that it has used, in all its threads.
    double CpuSecs() const;
    /// Its most resident memory so far, in MB.
    double PeakResidentMegabytes() const;

private:
    pid_t process = -1;
    std::string home;
    std::string problem;
};

/// Simulated seconds per processor second, over a stretch of the peer's run.
class PeerStretch {
public:
    explicit PeerStretch(const PeerArena& peer);
    double SimSecsPerCpuSec() const;

private:
    const PeerArena& peer;
    double wallStart;
    double cpuStart;
};

}  // namespace qh
