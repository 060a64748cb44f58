#include "soak/soak.h"

#include <fmt/ranges.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <random>

#include "engine/base/system/fault.h"
#include "engine/base/system/memory_stats.h"
#include "engine/base/text/text.h"
#include "engine/console/console.h"
#include "engine/net/network.h"
#include "game/app/game_manager.h"
#include "game/app/startup.h"
#include "game/avatar/avatar_player.h"
#include "game/flow/action_flow.h"
#include "game/hands/hand_controller.h"
#include "game/match/game_mode.h"
#include "game/match/modes/horde_survival_base.h"
#include "game/match/modes/quick_draw.h"
#include "game/match/spawning/spawn_manager.h"
#include "game/match/triggers/event_launcher.h"
#include "game/net/net_manager.h"
#include "game/ui/menus/ui_radial_button.h"
#include "game/weapons/weapon.h"
#include "soak/memory.h"
#include "soak/scores.h"
#include "support/flood.h"
#include "support/hands.h"
#include "support/player.h"
#include "support/room.h"

namespace qh::soak {
namespace {

constexpr float kPollSecs = 1.0f;
constexpr float kSettleSecs = 3.0f;          // after a round's end, for the last statistics to arrive
constexpr float kGatherSecs = 20.0f;         // for every client to report the end of a round
constexpr float kArriveSecs = 120.0f;        // from a start, or a station, to the match
constexpr float kStrayedSecs = 20.0f;        // in the hub and at no station, after PLAY, before it is tried again
constexpr float kLobbySecs = 120.0f;         // in a lobby or at a round's end, each far shorter on the fast path
constexpr float kSettleInSceneSecs = 60.0f;  // after a load, before its memory counts
constexpr float kMemoryWindowSecs = 600.0f;
constexpr float kMasterKillEverySecs = 900.0f;
constexpr int kNoMode = -2;
constexpr double kNever = std::numeric_limits<double>::infinity();

// The fast path readies the players and fills the places with bots; the automatic player fights the dead.
constexpr std::string_view kConfig = "fast_path true\ncommand_overrides enable_auto_player true";

struct ModeLevel {
    std::string_view mode;
    std::string_view level;
};

constexpr ModeLevel kModes[] = {{"Deathmatch", "alpine_dm"},   {"Shootout", "saloon"},
                                {"QuickDraw", "streets"},      {"Robbery", "trainheist"},
                                {"Horde", "Courthouse_Horde"}, {"Survival", "saloon_survival"}};

/// What one client sees, once a second.
struct Status {
    int client = -1;
    double secs = 0;  ///< since the process started
    std::string scene;
    std::string room;
    std::string name;  ///< of the local player
    bool arrived = false;
    /// Why the client has not arrived, when it has not: still loading, out of a room, or with no place yet.
    std::string notYet;
    bool master = false;
    bool menu = false;
    bool duelling = false;       ///< in a QuickDraw duel after the DRAW, with an opponent standing
    bool lobbyFlowRuns = false;  ///< the mode's flow of the lobby, which starts the round on the master
    bool stationed = false;      ///< counted in at a station of the hub, or launched by one
    int linesLost = 0;           ///< connections that this process has lost
    int state = kNoMode;
    float roundLimitSecs = 0;
    float roundSecsLeft = 0;   ///< as this client's round clock has it
    float roundStartedAt = 0;  ///< on the room's clock, as this client has it
    int waveReached = 0;       ///< in the wave modes, in this round
    int64_t residentBytes = 0;
    int64_t heapBytes = 0;          ///< handed out by the allocator and not freed
    int64_t heapResidentBytes = 0;  ///< the heap's pages, in use or free, that are held in memory
    int faults = 0;
    std::vector<std::string> errors;
    /// From when a round has ended and its statistics have settled, at every look until the next round.
    std::optional<std::vector<std::string>> endScore;
    std::vector<std::string> members;  ///< the names of the players in the room, as this client has them

    auto Fields() {
        return std::tie(client, secs, scene, room, name, arrived, notYet, master, menu, duelling, lobbyFlowRuns,
                        stationed, linesLost, state, roundLimitSecs, roundSecsLeft, roundStartedAt, waveReached,
                        residentBytes, heapBytes, heapResidentBytes, faults, errors, endScore, members);
    }
};

int64_t ResidentBytes() {
    std::ifstream statm("/proc/self/statm");
    int64_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

int ServerState() {
    if (!GameMode::IsValid()) return kNoMode;
    if (GameMode::RoundOver()) return int(GameMode::ServerState::RoundOver);
    if (GameMode::RoundStarted()) return int(GameMode::ServerState::RoundStarted);
    if (GameMode::WaitingForPlayers()) return int(GameMode::ServerState::WaitingForPlayers);
    return int(GameMode::ServerState::Undefined);
}

constexpr int kNoWaveSeen = -1;

/// The highest wave number that this client has seen under way in the round that runs or has just ended: 0 when it has
/// seen the round run but no wave, `kNoWaveSeen` when it came only after the round's end. Every wave has ended by the
/// round's end, so the wave of that moment tells nothing of how far the round came.
int WaveReached() {
    static int reached = kNoWaveSeen;
    static bool running = false;
    const bool started = GameMode::IsValid() && GameMode::RoundStarted() && !GameMode::RoundOver();
    if (started && !running) reached = 0;  // a new round, or the first that this client sees
    running = started;
    if (!GameMode::IsValid() || GameMode::WaitingForPlayers()) reached = kNoWaveSeen;
    if (started) reached = std::max(reached, HordeSurvivalBase::WaveID());
    return reached;
}

/// The scores as this client has them: each avatar of the round, the sides, and the wave reached. The tally of the dead
/// is left out, because each client counts the kills that it sees, and one who came late has seen fewer.
std::vector<std::string> Scores() {
    std::vector<std::string> lines;
    for (const Ref<AvatarBase>& avatar : GameMode::Get()->ReadyPlayers()) {
        if (!avatar) continue;
        lines.push_back(
            fmt::format("{} {}/{}/{}", avatar->PlayerName(), avatar->Kills(), avatar->Deaths(), avatar->Score()));
    }
    // A player in the room whom the round does not count here is one whom the scoreboard leaves out, whether their
    // avatar has yet to arrive here (they have just come) or is not ready.
    for (const Ref<NetPlayer>& player : Network::Client().Players()) {
        const Ref<AvatarBase> avatar = AvatarBase::FindAvatar(player);
        if (!avatar || !GameMode::Get()->ReadyPlayers().Contains(avatar)) {
            lines.push_back(fmt::format("{} is not in the round", player->Nickname()));
        }
    }
    std::sort(lines.begin(), lines.end());
    lines.push_back(fmt::format("sides {}-{}", GameMode::RedTeamKills(), GameMode::BlueTeamKills()));
    if (HordeSurvivalBase::GetHordeMode()) {
        // One who came after the last wave, or after the round's end, has seen none of the round's waves.
        const int reached = WaveReached();
        lines.push_back(reached <= 0 ? std::string(kWaveUnseen) : fmt::format("wave {}", reached));
    }
    return lines;
}

/// The scores after a round's end, once they have had time to reach this client.
std::optional<std::vector<std::string>> ScoresOnceSettled() {
    static double overSince = -1;
    if (ServerState() != int(GameMode::ServerState::RoundOver)) {
        overSince = -1;
        return std::nullopt;
    }
    if (overSince < 0) overSince = Time::Real();
    if (Time::Real() - overSince < kSettleSecs) return std::nullopt;
    return Scores();
}

std::vector<std::string> Members() {
    std::vector<std::string> names;
    if (!Network::InRoom()) return names;
    for (const Ref<NetPlayer>& player : Network::Client().Players()) names.push_back(player->Nickname());
    std::ranges::sort(names);
    return names;
}

/// The other duelist, while the local player may shoot at them: the automatic player fights only the dead.
Ref<AvatarBase> Opponent() {
    const Ref<QuickDraw> duel = QuickDraw::GetQuickDraw();
    const Ref<AvatarPlayer> me = AvatarPlayer::GetLocalAvatar();
    const Ref<GameManager> manager = GameManager::Instance();
    if (!duel || !me || !manager || !manager->EnableWeapons || !duel->IsDuelist(me) || me->IsDead()) return nullptr;
    if (duel->CurrentDuelState() != QuickDraw::DuelState::Started) return nullptr;
    const Ref<AvatarBase> other = duel->GetOtherDuelist(me);
    return other && !other->IsDead() ? other : nullptr;
}

/// Opens an empty gun with a flick and shuts it with another, as a player reloads.
void ReloadWhenEmpty(Player& player) {
    const Ref<Weapon> gun = HandOf(Controller::Right).CurrentWeapon();
    if (!gun || !gun->NeedsReload(true)) return;
    player.Flick(Controller::Right, FlickDirection::Left);
    player.Flick(Controller::Right, FlickDirection::Right);
    player.WaitUntil([&] { return !gun || gun->GetChamberState() == Weapon::ChamberState::Closed; }, 2.0f);
}

/// Draws, and fires a few shots at the other duelist, a little off at random, reloading when the gun is empty. The aim
/// is the client's own: the soak's chances must go alike in every process.
void Duel(uint32_t seed) {
    static std::mt19937 aim(seed);
    Player player;
    if (!HandOf(Controller::Right).HoldingWeapon()) player.Draw(Controller::Right);
    for (int shot = 0; shot < 3; ++shot) {
        ReloadWhenEmpty(player);
        const Ref<AvatarBase> other = Opponent();
        if (!other) return;
        const float off = std::uniform_real_distribution<float>(-0.1f, 0.1f)(aim);
        player.PullAt(Controller::Right, other->GetVisTestTransform(false)->Position() + Vec3(off, off, 0.0f));
        player.Wait(0.3f);
    }
}

/// The last lines that this client logged, of every level, each with its time: what a client that has not arrived
/// was doing meanwhile.
std::deque<std::string>& RecentLines() {
    static std::deque<std::string> lines;
    return lines;
}

void Remember(const std::vector<Log::Capture::Line>& taken) {
    constexpr size_t kKept = 40, kLongest = 240;
    for (const Log::Capture::Line& line : taken) {
        RecentLines().push_back(
            fmt::format("{:.1f} {}", Time::Real(), std::string_view(line.text).substr(0, kLongest)));
        if (RecentLines().size() > kKept) RecentLines().pop_front();
    }
}

/// Adds the lines to the client's file in the folder, after those of its earlier processes.
void Keep(const std::vector<Log::Capture::Line>& taken, const std::string& logsDir, int client) {
    if (logsDir.empty() || taken.empty()) return;
    static std::ofstream file;
    if (!file.is_open()) {
        std::filesystem::create_directories(logsDir);
        file.open(std::filesystem::path(logsDir) / fmt::format("client-{}.log", client), std::ios::app);
        file << fmt::format("--- a process of client {} starts at {:.1f}\n", client, Time::Real());
    }
    for (const Log::Capture::Line& line : taken) file << fmt::format("{:.1f} {}\n", Time::Real(), line.text);
    file.flush();
}

/// Connections that this process has lost, from its first look on.
int LinesLost() {
    static int lost = 0;
    [[maybe_unused]] static const bool counting = [] {
        NetManager::OnDisconnectError.Subscribe(+[](DisconnectCause) { ++lost; });
        return true;
    }();
    return lost;
}

Status Look(Stage& stage, int client, const std::string& logsDir) {
    Status status{.client = client, .secs = Time::Real(), .scene = std::string(Scenes::ActiveName())};
    status.linesLost = LinesLost();
    status.arrived = Stage::Arrived(status.scene);
    if (!status.arrived) {
        std::vector<std::string_view> missing;
        if (Startup::IsLoading()) missing.push_back("loading");
        if (!Network::InRoom()) missing.push_back("in no room");
        if (!AvatarPlayer::LocalPlayerHasSpawned()) missing.push_back("no place yet");
        status.notYet = fmt::format("{}", fmt::join(missing, ", "));
    }
    if (const Ref<AvatarPlayer> me = AvatarPlayer::GetLocalAvatar()) {
        status.name = me->PlayerName();
        for (const Ref<EventLauncher>& launcher : Scenes::FindAll<EventLauncher>()) {
            status.stationed |= launcher->JoinedPlayers().Contains(me) || launcher->IsPendingLaunch();
        }
    }
    if (Network::InRoom()) {
        status.room = Network::Client().Room().name;
        status.master = Network::IsMasterClient();
    }
    const Ref<GameManager> manager = GameManager::Instance();
    status.menu = manager && manager->IsMenuVisible();
    status.state = ServerState();
    status.duelling = Opponent() != nullptr;
    if (GameMode::IsValid() && GameMode::Get()->enableGameTimeout) {
        status.roundLimitSecs = GameMode::Get()->defaultRoundTimeoutSecs;
    }
    if (GameMode::IsValid()) {
        const Ref<ActionFlow> lobbyFlow = GameMode::Get()->waitingForPlayersActions;
        status.lobbyFlowRuns = lobbyFlow && lobbyFlow->IsRunning();
        status.roundSecsLeft = GameMode::RoundTimerRemaining();
        status.roundStartedAt = GameMode::Get()->Data().startTime;
    }
    status.waveReached = WaveReached();
    status.residentBytes = ResidentBytes();
    status.heapBytes = int64_t(MemoryStats::AllocatedBytes());
    status.heapResidentBytes = int64_t(MemoryStats::ResidentBytes());
    status.faults = FaultCount();
    std::vector<std::string> faultLines;
    const std::vector<Log::Capture::Line> taken = stage.log.Take();  // taking them keeps the capture from growing
    Remember(taken);
    Keep(taken, logsDir, client);
    for (const Log::Capture::Line& line : taken) {
        if (line.level != Log::Level::Error) continue;
        if (line.text.starts_with("[Fault]")) {
            faultLines.push_back(line.text);
        } else if (status.errors.size() < 6) {  // the last few: what led to a fault
            status.errors.push_back(line.text);
        } else {
            std::rotate(status.errors.begin(), status.errors.begin() + 1, status.errors.end());
            status.errors.back() = line.text;
        }
    }
    faultLines.resize(std::min<size_t>(faultLines.size(), 16));
    status.errors.insert(status.errors.end(), faultLines.begin(), faultLines.end());
    status.endScore = ScoresOnceSettled();
    status.members = Members();
    return status;
}

constexpr std::string_view kHeldBack = "held back";

/// While the game lets nobody pause (a scoreboard or a lobby shows), the menu button does nothing.
bool MenuButtonHeldBack() {
    const Ref<GameManager> manager = GameManager::Instance();
    return !manager || !manager->EnablePausing || GameManager::InhibitPausing || GameManager::InhibitLeaving;
}

/// On a client: presses the menu button as a player does. Empty once the pause menu shows, `kHeldBack` while the game
/// lets nobody pause, else what went wrong.
std::string OpenThePauseMenu() {
    const Ref<GameManager> manager = GameManager::Instance();
    const auto heldBack = MenuButtonHeldBack;
    if (heldBack()) return std::string(kHeldBack);
    Console::Run("enable_auto_player off");  // it would turn the head and hands to the dead
    const bool before = manager->IsMenuVisible();
    Player().Press(Controller::Left, Button::Start);
    if (manager && manager->IsMenuVisible()) return {};
    // A lobby or a scoreboard that came up while the button was down holds the menu back just as well.
    if (heldBack()) {
        Console::Run("enable_auto_player on");
        return std::string(kHeldBack);
    }
    return fmt::format("the menu button showed no pause menu in {} (shown before: {})", Scenes::ActiveName(), before);
}

bool InTheMatch(const Status& status) {
    return status.arrived && !EqualsIgnoreCase(status.scene, "townhub") && !EqualsIgnoreCase(status.scene, "startup");
}

std::string Clock(double secs) {
    const int whole = int(secs);
    return fmt::format("{:02}:{:02}:{:02}", whole / 3600, whole / 60 % 60, whole % 60);
}

std::string NotYet(const std::optional<Status>& status) {
    return status && !status->notYet.empty() ? ": " + status->notYet : "";
}

std::string Megabytes(int64_t bytes) {
    return fmt::format("{:.0f} MB", double(bytes) / (1 << 20));
}

/// The memory of one client process, from its start to its end.
struct Life {
    double startedAt = 0;
    std::string scene;
    double sceneSince = 0;
    /// Each level holds its own amount, so growth is judged level by level.
    std::map<std::string, std::vector<MemorySample>> samples;
    int64_t firstBytes = 0, mostBytes = 0;
    int64_t heapAtEnd = 0;  ///< bytes that the allocator has handed out
    double lastAt = 0;
};

/// One soak: the room, the seats of its clients, and what has been seen.
class Soak {
public:
    Soak(const Options& options, std::ostream& out)
        : options(options),
          out(out),
          level(LevelOf(options.mode)),
          room(options.clients, {.delayMs = options.delayMs, .loss = options.loss}),
          chance(options.seed),
          seats(size_t(options.clients)) {
        // Client 0 starts the match at once; the others come one by one within the first minutes, or when steady
        // within the first half minute, once the match is there to join.
        for (int client = 1; client < options.clients; ++client) {
            seats[client].dueAt = options.steady ? 12.0 + 3.0 * client : 20.0 * client + Between(0, 40);
        }
        nextMasterKillAt = options.steady ? kNever : kMasterKillEverySecs;
        if (options.floodPerSec > 0) {
            room.BesideServer([this, owed = 0.0](uint16_t port) mutable {
                if (!flood) flood = std::make_unique<Flood>();
                owed += this->options.floodPerSec * double(Time::kFrameStep);
                flood->Connect(port, int(owed));
                owed -= int(owed);
            });
        }
    }

    Summary Play() {
        Log::SetLevel(Log::Level::Warning);  // the server's
        const auto started = std::chrono::steady_clock::now();
        Tell("{} on {} with {} clients, seed {}, {} ms, {:.0f}% loss, {} simulated minutes", options.mode, level,
             options.clients, options.seed, options.delayMs, options.loss * 100.0f, options.minutes);
        if (options.floodPerSec > 0) Tell("and a flood of {} connects a second from 127.0.0.2", options.floodPerSec);
        const double end = double(options.minutes) * 60.0;
        while (now < end) {
            if (AnyoneLives()) {
                room.Run(kPollSecs);
                Observe();
            } else {
                now += kPollSecs;  // every process has ended: the clock goes on until they start again
            }
            for (int client = 0; client < options.clients; ++client) Act(client);
        }
        if (options.steady) JudgeSteadiness();
        for (int client = 0; client < options.clients; ++client) EndLife(client);
        summary.simulatedSecs = now;
        summary.realSecs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        Tell("the longest wait for the hub: {:.0f} s", summary.longestHubWaitSecs);
        Tell(
            "{}: {} rounds, {} disagreements, {} stalls, {} crashes, {} faults, {} growths, {} splits, {} hand-overs, "
            "wave {} reached; {} simulated in {} real",
            options.mode, summary.rounds, summary.disagreements, summary.stalls, summary.crashes, summary.faults,
            summary.growths, summary.splits, summary.handOvers, summary.wavesReached, Clock(summary.simulatedSecs),
            Clock(summary.realSecs));
        return summary;
    }

private:
    enum class Seat { Waiting, Playing, Paused, Leaving, Away, Returning, Dead };

    struct Client {
        Seat seat = Seat::Waiting;
        double since = 0;  ///< soak seconds when the seat was taken
        double dueAt = 0;  ///< of the next thing to do
        std::optional<Status> last;
        std::optional<double> strayedAt;  ///< when a returning client was last seen in the hub at no station
        int linesLostBefore = 0;          ///< as the client had them when it last came back
        bool split = false;               ///< in another room than the others
        int faults = 0;
        Life life;
    };

    /// A steady soak has had a round's end that every client saw alike, and has every client still in the match.
    void JudgeSteadiness() {
        if (mostAgreeing < options.clients) {
            Fault("no round ended with all {} clients agreeing (at most {} did)", options.clients, mostAgreeing);
        }
        for (int client = 0; client < options.clients; ++client) {
            const Client& seat = seats[client];
            const std::optional<Status>& last = seat.last;
            if (seat.seat == Seat::Playing && last && last->room == mainRoom && last->linesLost == 0 &&
                !EqualsIgnoreCase(last->scene, "townhub") && !EqualsIgnoreCase(last->scene, "startup")) {
                continue;
            }
            Fault(
                "client {} is no longer playing at the end: {} in {}, room \"{}\" (the others' \"{}\"), {} line(s) "
                "lost",
                client, SeatName(seat.seat), last ? last->scene : "?", last ? last->room : "", mainRoom,
                last ? last->linesLost : 0);
        }
    }

    static const char* SeatName(Seat seat) {
        constexpr const char* kNames[] = {"waiting", "playing", "paused", "leaving", "away", "returning", "dead"};
        return kNames[int(seat)];
    }

    /// Prints in the test's own process only, where no client runs.
    template <class... Args>
    void Say(fmt::format_string<Args...> format, Args&&... args) {
        if (room.Me() >= 0 || (options.quiet && !loud)) return;
        out << "[" << Clock(now) << "] " << fmt::format(format, std::forward<Args>(args)...) << std::endl;
    }
    template <class... Args>
    void Tell(fmt::format_string<Args...> format, Args&&... args) {  // also when quiet
        loud = true;
        Say(format, std::forward<Args>(args)...);
        loud = false;
    }

    template <class... Args>
    void Fault(fmt::format_string<Args...> format, Args&&... args) {
        ++summary.faults;
        Tell(format, std::forward<Args>(args)...);
    }

    bool AnyoneLives() const {
        return std::ranges::any_of(seats, [](const Client& seat) { return seat.seat != Seat::Dead; });
    }

    double Between(double low, double high) { return std::uniform_real_distribution<double>(low, high)(chance); }

    void Take(int client, Seat seat, double dueIn) {
        seats[client].seat = seat;
        seats[client].since = now;
        seats[client].dueAt = now + dueIn;
    }

    /// What the clients see; the soak's clock is that of the oldest.
    void Observe() {
        const std::vector<Status> statuses =
            room.Each([&](Stage& stage) { return Look(stage, room.Me(), options.logsDir); });
        std::vector<bool> alive(seats.size());
        for (const Status& status : statuses) {
            if (status.client < 0 || status.client >= options.clients) continue;
            alive[status.client] = true;
            Client& seat = seats[status.client];
            now = std::max(now, seat.life.startedAt + status.secs);
        }
        CountFailures();
        std::map<std::string, int> rooms;
        for (const Status& status : statuses) {
            if (InTheMatch(status)) ++rooms[status.room];
        }
        const auto most = std::ranges::max_element(rooms, {}, [](const auto& entry) { return entry.second; });
        if (most != rooms.end()) mainRoom = most->first;
        for (const Status& status : statuses) {
            if (status.client < 0 || status.client >= options.clients) continue;
            Client& seat = seats[status.client];
            // The game logs much as errors that is no fault; what it logged just before one helps to find it.
            if (status.faults > seat.faults) {
                summary.faults += status.faults - seat.faults;
                Tell("client {}: {} fault(s) in {}", status.client, status.faults - seat.faults, status.scene);
                for (const std::string& error : status.errors) Tell("  client {} logged: {}", status.client, error);
            }
            seat.faults = status.faults;
            summary.wavesReached = std::max(summary.wavesReached, status.waveReached);
            Life& life = seat.life;
            if (life.scene != status.scene) {
                life.scene = status.scene;
                life.sceneSince = now;
            }
            life.samples[status.scene].push_back(
                {now, InUseBytes(status.residentBytes, status.heapBytes, status.heapResidentBytes),
                 now - life.sceneSince >= kSettleInSceneSecs});
            if (!life.firstBytes) life.firstBytes = status.residentBytes;
            life.mostBytes = std::max(life.mostBytes, status.residentBytes);
            life.heapAtEnd = status.heapBytes;
            life.lastAt = now;
            seat.last = status;
        }
        for (int client = 0; client < options.clients; ++client) {
            if (alive[client] || seats[client].seat == Seat::Dead) continue;
            ++summary.crashes;
            Tell("client {} has crashed in {}", client, seats[client].last ? seats[client].last->scene : "?");
            Die(client);
        }
        WatchTheRound(statuses);
        GatherScores(statuses);
    }

    /// Failures of the rig's own expectations, as every process counts them; a crash is counted where it is seen.
    void CountFailures() {
        const testing::TestResult* result = testing::UnitTest::GetInstance()->current_test_info()->result();
        for (; failuresSeen < result->total_part_count(); ++failuresSeen) {
            const testing::TestPartResult& part = result->GetTestPartResult(failuresSeen);
            if (!part.failed() || std::string_view(part.message()).find("has crashed") != std::string_view::npos)
                continue;
            Fault("failed: {}", part.message());
        }
    }

    /// The master's view of the round, and whether it ends within its limit.
    void WatchTheRound(const std::vector<Status>& statuses) {
        const auto master = std::ranges::find_if(statuses, [&](const Status& status) {
            return status.master && InTheMatch(status) && status.room == mainRoom;
        });
        if (master == statuses.end()) return;
        if (master->client != roundMaster) {
            if (roundMaster >= 0) ++summary.handOvers;
            roundMaster = master->client;
            Say("client {} is master, in state {}, its round started at {:.1f}, {:.0f} s left", master->client,
                master->state, master->roundStartedAt, master->roundSecsLeft);
        }
        // A match in another room is another round, however its state stands.
        if (master->state != roundState || master->room != roundRoom) {
            roundState = master->state;
            roundRoom = master->room;
            stateSince = now;
            stalled = false;
            if (roundState == int(GameMode::ServerState::RoundStarted)) {
                roundLimitSecs = master->roundLimitSecs > 0 ? master->roundLimitSecs : options.openRoundSecs;
                Say("round started on {} (master: client {})", master->scene, master->client);
            }
        }
        const bool playing = roundState == int(GameMode::ServerState::RoundStarted);
        const bool waiting = roundState == int(GameMode::ServerState::WaitingForPlayers);
        const bool over = roundState == int(GameMode::ServerState::RoundOver);
        const double limit = playing ? roundLimitSecs + options.marginSecs : waiting || over ? kLobbySecs : 0;
        if (limit <= 0 || stalled || now - stateSince <= limit) return;
        stalled = true;
        ++summary.stalls;
        Tell("stall: the round on {} has been {} for {:.0f} s (client {} is master)", master->scene,
             playing   ? "running"
             : waiting ? "waiting"
                       : "over",
             now - stateSince, master->client);
        // Each clock as its client has it: a master that shows the whole limit left has lost the round's start.
        for (const Status& status : statuses) {
            if (!InTheMatch(status) || status.room != mainRoom) continue;
            Tell("  client {}{}: state {}, started at {:.1f}, {:.0f} of {:.0f} s left, the lobby's flow {}",
                 status.client, status.master ? " (master)" : "", status.state, status.roundStartedAt,
                 status.roundSecsLeft, status.roundLimitSecs, status.lobbyFlowRuns ? "runs" : "does not run");
        }
    }

    /// Each client's scores at a round's end, compared once all who play have reported or the time is up. While they
    /// differ, they are asked again at the next look, until the time is up: a player who leaves the room, or comes
    /// into it, reaches each client's news at its own moment, and so may the round's last change of a record. Over a
    /// lossy link a reliable message waits for its resends, each later than the last, and the kill that ends a round
    /// is sent last. A change that is lost stays lost, and the scores still differ when the time is up.
    void GatherScores(const std::vector<Status>& statuses) {
        std::map<int, std::vector<std::string>> members;
        bool settling = false;
        for (const Status& status : statuses) {
            if (!InTheMatch(status) || status.room != mainRoom) continue;
            members[status.client] = status.members;
            if (!status.endScore) continue;
            settling = true;
            if (judged) continue;
            if (endScores.empty()) endsAt = now + kGatherSecs;
            endScores[status.client] = {*status.endScore, status.members};
        }
        if (!settling) judged = false;  // the next round's end is another
        // A client that has died since it reported is not compared: the others see it leave.
        std::erase_if(endScores, [&](const auto& entry) {
            return std::ranges::none_of(statuses, [&](const Status& status) { return status.client == entry.first; });
        });
        if (endScores.empty() || judged) return;
        const bool allIn =
            std::ranges::all_of(members, [&](const auto& entry) { return endScores.contains(entry.first); });
        if (!allIn && now < endsAt) return;
        const ScoreGroups seen = GroupScores(endScores);
        if (seen.size() > 1 && settling && now < endsAt) {
            if (differedSince < 0) differedSince = now;
            return;
        }
        ++summary.rounds;
        judged = true;
        // How much longer the clients took to agree than to report.
        const double waited = differedSince < 0 ? 0 : now - differedSince;
        differedSince = -1;
        if (seen.size() == 1) {
            mostAgreeing = std::max(mostAgreeing, int(seen.begin()->second.size()));
            Tell("round {} ended: clients {} agree{}: {}", summary.rounds, fmt::join(seen.begin()->second, " "),
                 waited > 0 ? fmt::format(" {:.0f} s later", waited) : "", fmt::join(seen.begin()->first, ", "));
        } else {
            ++summary.disagreements;
            Tell("round {} ended, and the clients disagree:", summary.rounds);
            for (const auto& [scores, clients] : seen)
                Tell("  clients {}: {}", fmt::join(clients, " "), fmt::join(scores, ", "));
            for (const auto& [client, score] : endScores)
                Tell("  client {} had in the room: {}", client, fmt::join(score.members, ", "));
        }
        endScores.clear();
    }

    void Act(int client) {
        Client& seat = seats[client];
        const std::optional<Status>& last = seat.last;
        switch (seat.seat) {
            case Seat::Waiting:
                if (now >= seat.dueAt) Boot(client);
                return;
            case Seat::Returning:
                if (last && InTheMatch(*last)) return Arrive(client, *last);
                if (HasStrayed(seat)) {
                    // A line lost on the way takes the player back to the hub: no fault of the game's.
                    Say("client {} has lost its line on the way and is back in the hub; it tries again", client);
                    return Take(client, Seat::Away, Between(5, 30));
                }
                if (now - seat.since > kArriveSecs) {
                    Fault("client {} has not arrived in the match after {:.0f} s (in {}, room \"{}\"{}); it is killed",
                          client, now - seat.since, last ? last->scene : "?", last ? last->room : "", NotYet(last));
                    TellWhatItLogged(client);
                    Kill(client);
                }
                return;
            case Seat::Playing:
                if (options.steady && !seat.split && last && InTheMatch(*last) && !mainRoom.empty() &&
                    last->room != mainRoom) {
                    // It came in before the others' room was known to the soak, and is in another.
                    ++summary.splits;
                    Tell("client {} is in room \"{}\", not the others' \"{}\"; it leaves to try again", client,
                         last->room, mainRoom);
                    seat.split = true;
                    seat.dueAt = now + 5;
                }
                if (now >= nextMasterKillAt && last && last->master && client != kKeeper) {
                    nextMasterKillAt = now + kMasterKillEverySecs;
                    Say("the master, client {}, is killed", client);
                    return Kill(client);
                }
                if (now >= seat.dueAt) return Choose(client);
                if (last && last->duelling) room.On(client, [&] { Duel(options.seed * 16 + uint32_t(client)); });
                return;
            case Seat::Paused:
                if (now >= seat.dueAt) Resume(client);
                return;
            case Seat::Leaving:
                if (last && last->arrived && EqualsIgnoreCase(last->scene, "townhub")) {
                    summary.longestHubWaitSecs = std::max(summary.longestHubWaitSecs, now - seat.since);
                    Say("client {} is in the hub, {:.0f} s after it set out", client, now - seat.since);
                    return Take(client, Seat::Away, Between(5, 30));
                }
                if (now - seat.since > kArriveSecs) {
                    Fault("client {} has not reached the hub after {:.0f} s (in {}, room \"{}\"{}); it is killed",
                          client, now - seat.since, last ? last->scene : "?", last ? last->room : "", NotYet(last));
                    TellWhatItLogged(client);
                    Kill(client);
                }
                return;
            case Seat::Away:
                if (now >= seat.dueAt) ComeBack(client);
                return;
            case Seat::Dead:
                if (now >= seat.dueAt) {
                    room.Restart(client);
                    seats[client].life = {.startedAt = now};
                    seats[client].faults = 0;
                    Boot(client);
                }
                return;
        }
    }

    /// A returning client has lost its line, and has been in the hub and at no station for a while.
    bool HasStrayed(Client& seat) const {
        const std::optional<Status>& last = seat.last;
        if (!last || last->linesLost == seat.linesLostBefore || !last->arrived ||
            !EqualsIgnoreCase(last->scene, "townhub") || last->stationed) {
            seat.strayedAt.reset();
            return false;
        }
        if (!seat.strayedAt) seat.strayedAt = now;
        return now - *seat.strayedAt > kStrayedSecs;
    }

    /// A client has come into the match through the station: into the room of the others, or into another.
    void Arrive(int client, const Status& status) {
        Say("client {} ({}) is in {}, room \"{}\"{}", client, status.name, status.scene, status.room,
            status.master ? ", as master" : "");
        Take(client, Seat::Playing, options.steady ? kNever : Between(60, 300));
        if (mainRoom.empty() || status.room == mainRoom) return;
        ++summary.splits;
        Tell("client {} has come into room \"{}\", not the others' \"{}\"; it leaves to try again", client, status.room,
             mainRoom);
        seats[client].dueAt = now + 5;
        seats[client].split = true;
    }

    void Choose(int client) {
        if (std::exchange(seats[client].split, false)) return Leave(client);
        const double roll = Between(0, 1);
        if (roll < 0.4) return Pause(client);
        if (roll < 0.7 || client == kKeeper) return Leave(client);
        Say("client {} is killed", client);
        Kill(client);
    }

    void Boot(int client) {
        Say("client {} starts", client);
        room.On(client, [&](Stage& stage) {
            Log::SetLevel(Log::Level::Off);  // the soak reports what matters
            stage.Boot({}, kConfig);
        });
        Take(client, Seat::Leaving, 0);
    }

    void Pause(int client) {
        const std::string failure = room.On(client, [] { return OpenThePauseMenu(); });
        if (failure == kHeldBack) return HeldBack(client, "pause");
        if (!failure.empty()) {
            Fault("client {}: {}", client, failure);
        }
        Say("client {} pauses", client);
        Take(client, Seat::Paused, Between(5, 30));
    }

    void Resume(int client) {
        const std::string failure = room.On(client, []() -> std::string {
            const Ref<GameManager> manager = GameManager::Instance();
            if (manager && manager->IsMenuVisible()) {
                // A scoreboard or a lobby that has come up meanwhile keeps the button from closing the menu.
                if (MenuButtonHeldBack()) return std::string(kHeldBack);
                Player().Press(Controller::Left, Button::Start);
                if (manager && manager->IsMenuVisible()) {
                    if (MenuButtonHeldBack()) return std::string(kHeldBack);
                    return fmt::format("the menu button left the pause menu open in {}", Scenes::ActiveName());
                }
            }
            Console::Run("enable_auto_player on");
            return {};
        });
        if (failure == kHeldBack) {
            Say("client {} would play on, but the game holds the menu button back", client);
            return Take(client, Seat::Paused, Between(5, 15));
        }
        if (!failure.empty()) Fault("client {}: {}", client, failure);
        Say("client {} plays on", client);
        Take(client, Seat::Playing, Between(60, 300));
    }

    /// Through the pause menu's TOWN, as a player leaves a match.
    void Leave(int client) {
        const std::string failure = room.On(client, [] {
            std::string opened = OpenThePauseMenu();
            if (!opened.empty()) return opened;
            const Ref<Object> home = Scenes::FindObject("button_yes_home");
            if (!home || !home->IsActive())
                return fmt::format("the pause menu in {} shows no TOWN", Scenes::ActiveName());
            // The menu comes before the player again wherever the game places them (a round's start or end), and
            // the hand follows it there, as a person's would.
            const Ref<ActionFlow> leaving = home->GetComponent<UIRadialButton>()->activatedAction;
            const auto taken = [&] { return leaving && leaving->IsRunning(); };
            const Ref<SpawnManager> level = SpawnManager::Instance();
            Player().PressUntil(Controller::Right, *home, [&] { return taken() || !home->IsActive(); });
            if (taken()) return std::string();
            if (level != SpawnManager::Instance()) {
                // The room went on to its next level under the hand. The load puts the menu away; once the player
                // has arrived, the menu is back before them, and they press again, or it has closed, and they leave
                // later.
                const std::string scene(Scenes::ActiveName());
                if (!Player().WaitUntil([&] { return Stage::Arrived(scene); }, 20.0f)) {
                    return fmt::format("the player did not arrive in {} after it was loaded again", scene);
                }
                if (!GameManager::Instance()->IsMenuVisible()) {
                    Console::Run("enable_auto_player on");
                    return std::string(kHeldBack);
                }
                if (home != Scenes::FindObject("button_yes_home")) return std::string("the load made another TOWN");
                Player().PressUntil(Controller::Right, *home, [&] { return taken() || !home->IsActive(); });
                if (taken()) return std::string();
            }
            if (!home->IsActive()) {  // a death closes the menu
                Console::Run("enable_auto_player on");
                return std::string(kHeldBack);
            }
            // What the hand had to work with, which points at the cause.
            const Ref<AvatarPlayer> me = AvatarPlayer::GetLocalAvatar();
            return fmt::format("holding TOWN in {} did not take (controllers {}, player {})", Scenes::ActiveName(),
                               HandController::ControllersVisible() ? "out" : "away",
                               me && me->IsDead() ? "dead" : "alive");
        });
        if (failure == kHeldBack) return HeldBack(client, "leave");
        if (!failure.empty()) {
            Fault("client {}: {}", client, failure);
            return Resume(client);
        }
        Say("client {} leaves for the hub", client);
        Take(client, Seat::Leaving, 0);
    }

    /// The game lets nobody pause just now (a scoreboard or a lobby shows): the client tries again soon.
    void HeldBack(int client, std::string_view what) {
        Say("client {} would {}, but the game holds the menu back", client, what);
        seats[client].dueAt = now + Between(10, 30);
    }

    /// Walks up the street to the mode's station, stands before its board, and holds PLAY.
    void ComeBack(int client) {
        const std::string station = "__UI_Events__/UI_TownEvent_" + ToLower(level);  // named in lower case
        const std::string failure = room.On(client, [&]() -> std::string {
            const Ref<Object> board = Scenes::FindObject(station);
            const Ref<EventLauncher> launcher = board ? board->GetComponent<EventLauncher>() : nullptr;
            if (!launcher) return "the hub has no station " + station;
            Player player;
            if (!player.WalkTo(board->Position() - board->Forward())) return "cannot walk to the station";
            player.Face(board->Position() + Vec3(0.0f, 1.4f, 0.0f));
            // A station that others stand at too may launch while the player is still arriving, and the hub goes.
            const auto joined = [&] {
                return !launcher || launcher->JoinedPlayers().Contains(AvatarPlayer::GetLocalAvatar());
            };
            if (!player.WaitUntil(joined, 3.0f)) return "the station has not counted the player in";
            if (!launcher) return {};
            const Ref<Object> play = board->Find("parent/play_button");
            if (!play || !play->IsActive()) return "the station shows no PLAY";
            player.PullAt(Controller::Right, play->Position(), 1.5f);
            return {};
        });
        if (!failure.empty()) {
            Fault("client {} cannot come back: {}; it is killed", client, failure);
            return Kill(client);
        }
        Say("client {} comes back through the station", client);
        seats[client].strayedAt.reset();
        seats[client].linesLostBefore = seats[client].last ? seats[client].last->linesLost : 0;
        Take(client, Seat::Returning, 0);
    }

    /// The client's last lines, of every level, on its own clock.
    void TellWhatItLogged(int client) {
        const auto lines =
            room.On(client, [] { return std::vector<std::string>(RecentLines().begin(), RecentLines().end()); });
        for (const std::string& line : lines) Tell("  client {} logged at {}", client, line);
    }

    void Kill(int client) {
        room.Kill(client);
        Die(client);
    }

    void Die(int client) {
        EndLife(client);
        Take(client, Seat::Dead, Between(10, 40));
        seats[client].last.reset();
    }

    /// Reports a process's memory at its end. In each level where it spent long enough, the least memory in use of its
    /// first settled minutes there and of its last may not differ by much.
    void EndLife(int client) {
        const Life& life = seats[client].life;
        if (!life.firstBytes) return;
        std::vector<std::string> levels;
        bool grew = false;
        for (const auto& [scene, samples] : life.samples) {
            const std::optional<LevelMemory> judged = JudgeLevelMemory(samples, kMemoryWindowSecs);
            if (!judged) continue;
            grew = grew || judged->grows;
            levels.push_back(fmt::format("{} {} to {} in use in {}{}", scene, Megabytes(judged->firstBytes),
                                         Megabytes(judged->lastBytes), Clock(judged->spanSecs),
                                         judged->grows ? " (grows)" : ""));
        }
        const std::string text =
            fmt::format("client {} lived {}: resident {} at start, {} at most, heap {} at the end; {}", client,
                        Clock(life.lastAt - life.startedAt), Megabytes(life.firstBytes), Megabytes(life.mostBytes),
                        Megabytes(life.heapAtEnd),
                        levels.empty() ? "no level long enough to judge" : fmt::format("{}", fmt::join(levels, ", ")));
        summary.growths += grew;
        Tell("{}{}", text, grew ? ": it grows" : "");
    }

    static constexpr int kKeeper = 1;  ///< never killed, so that one process lives the whole soak

    const Options& options;
    std::ostream& out;
    const std::string level;
    Room room;
    std::unique_ptr<Flood> flood;  ///< in the process that runs the server
    std::mt19937 chance;
    std::vector<Client> seats;
    Summary summary;
    double now = 0;
    bool loud = false;
    int failuresSeen = 0;
    double nextMasterKillAt = 0;
    int roundState = kNoMode;
    int roundMaster = -1;
    std::string roundRoom;
    double stateSince = 0;
    double roundLimitSecs = 0;
    bool stalled = false;
    std::string mainRoom;               ///< where most of the clients in a match are
    std::map<int, EndScore> endScores;  ///< the latest of each client at the round's end
    double endsAt = 0;
    double differedSince = -1;  ///< soak seconds when the scores of this round's end were first seen to differ
    bool judged = false;        ///< the scores at this round's end have been compared
    int mostAgreeing = 0;       ///< the most clients that agreed at a round's end
};

}  // namespace

const std::vector<std::string>& Modes() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const ModeLevel& entry : kModes) all.emplace_back(entry.mode);
        return all;
    }();
    return names;
}

std::string LevelOf(std::string_view mode) {
    for (const ModeLevel& entry : kModes) {
        if (EqualsIgnoreCase(entry.mode, mode)) return std::string(entry.level);
    }
    return {};
}

Summary Run(const Options& options, std::ostream& out) {
    return Soak(options, out).Play();
}

}  // namespace qh::soak
