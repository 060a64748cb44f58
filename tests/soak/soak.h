#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace qh::soak {

/// What a soak plays, and under which conditions.
struct Options {
    std::string mode = "Deathmatch";  ///< as the hub's stations name it
    uint32_t seed = 1;                ///< chooses who joins, pauses, leaves and is killed, and when
    float minutes = 60.0f;            ///< of simulated time
    int clients = 4;
    int delayMs = 150;  ///< each way
    float loss = 0.1f;  ///< the share of datagrams lost, each way
    /// Seconds past a round's own time limit, or past `openRoundSecs` where the mode has none, before it has stalled.
    float marginSecs = 60.0f;
    float openRoundSecs = 1200.0f;
    bool quiet = false;  ///< prints only the rounds and what went wrong
    /// Connects a second that a program on another address sends the server from one socket, never reading the
    /// answers, throughout; none when 0.
    int floodPerSec = 0;
    /// Every client starts within the first seconds and then plays on, never pausing, leaving or being killed. A
    /// round must end with all of them agreeing, and at the end each must still be in the match, in the others' room,
    /// never having lost its line; anything else is a fault.
    bool steady = false;
    /// Where each client process writes all that it logs, a file per client; nowhere when empty.
    std::string logsDir;
};

/// The modes, in the order of the hub's street.
const std::vector<std::string>& Modes();
/// The level on which the hub's station starts the mode; empty for an unknown one.
std::string LevelOf(std::string_view mode);

/// What a soak found. Every number of faults is zero in a sound run.
struct Summary {
    int rounds = 0;
    int disagreements = 0;  ///< rounds at whose end clients saw different scores
    int stalls = 0;
    int crashes = 0;                ///< client processes that ended without being killed, sanitizer reports among them
    int faults = 0;                 ///< the game's own, and expectations of the soak that failed
    int growths = 0;                ///< client processes whose resident memory grew
    int splits = 0;                 ///< clients who came back through a station into another room than the others
    int handOvers = 0;              ///< times that another client became master of the match
    int wavesReached = 0;           ///< the highest wave that a client saw under way, in the wave modes
    double longestHubWaitSecs = 0;  ///< from a client's start, or its leaving a match, to its arrival in the hub
    double simulatedSecs = 0;
    double realSecs = 0;

    int Problems() const { return disagreements + stalls + crashes + faults + growths; }
};

/// Plays the mode with a room of client processes and the real server, printing each round and everything that goes
/// wrong as it happens. Must run inside a GoogleTest test, whose failures count among the faults.
Summary Run(const Options& options, std::ostream& out);

}  // namespace qh::soak
