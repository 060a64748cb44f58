#include <fmt/format.h>
#include <gmock/gmock.h>
#include <algorithm>
#include <csignal>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "engine/base/math/math.h"
#include "engine/base/system/files.h"
#include "support/program.h"

namespace qh {
namespace {

namespace fs = std::filesystem;

constexpr float kDegreesPerPixel = 0.12f;  // the desk's mouse
constexpr std::string_view kStation = "__UI_Events__/UI_TownEvent_alpine_dm";

/// What the console's `locate` says of the player, a bot or an object.
struct Sighting {
    std::string line;

    /// The number after the word, or the one that `pattern` takes.
    float Number(const std::string& word, std::string pattern = "") const {
        std::smatch found;
        if (pattern.empty()) pattern = word + " (-?[0-9.]+)";
        return std::regex_search(line, found, std::regex(pattern)) ? std::stof(found[1]) : NAN;
    }
    /// The first or second "(x, y, z)" of the line.
    Vec3 Point(int which) const {
        static const std::regex pattern(R"(\((-?[0-9.]+), (-?[0-9.]+), (-?[0-9.]+)\))");
        auto found = std::sregex_iterator(line.begin(), line.end(), pattern);
        for (int i = 0; i < which && found != std::sregex_iterator(); ++i) ++found;
        if (found == std::sregex_iterator()) return Vec3(NAN, NAN, NAN);
        return {std::stof((*found)[1]), std::stof((*found)[2]), std::stof((*found)[3])};
    }
    bool Says(std::string_view text) const { return line.find(text) != std::string::npos; }
    /// The rounds in the right hand's gun, or -1 without one.
    int Rounds() const {
        const float count = Number("", R"(right \S+ ([0-9]+) of)");
        return std::isnan(count) ? -1 : int(count);
    }
    std::string Name() const {
        std::smatch found;
        return std::regex_search(line, found, std::regex(R"(\[Locate\] (?:bot|player) (\S+) at)")) ? found[1].str()
                                                                                                   : "";
    }
};

/// The last lines of a program's output, for a failure's message.
std::string LastLines(std::string_view text, int count) {
    size_t start = text.size();
    if (start > 0 && text[start - 1] == '\n') --start;
    for (int line = 0; line < count; ++line) {
        const size_t gap = start == 0 ? std::string_view::npos : text.rfind('\n', start - 1);
        if (gap == std::string_view::npos) return std::string(text);
        start = gap;
    }
    return std::string(text.substr(start + 1));
}

/// The real program in a real window, played with real keys and mouse from another process as a person at a desk
/// would, and read only through its log, its console and its report.
class DeskPlaythrough : public testing::Test {
protected:
    DeskPlaythrough() {
        setenv("XR_RUNTIME_JSON", "/dev/null/none.json", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        fs::create_directories(home);
        Files::Write(home / "GameConfig.txt", "allow_debug_info true\nfast_path true\n");
    }
    ~DeskPlaythrough() override {
        LeaveTheDesk(home, game, "");
        LeaveTheDesk(away.home, away.game, "-away");
    }
    static void LeaveTheDesk(const fs::path& folder, std::unique_ptr<Program>& played, std::string_view seat) {
        if (played && HasFailure()) {
            const fs::path log = Files::ExecutableDir() / fmt::format("desk-playthrough-{}{}.log", getpid(), seat);
            Files::Write(log, played->output);
            std::cerr << "The game's log is in " << log.string() << "\n";
        }
        played.reset();
        if (!folder.empty()) fs::remove_all(folder);
    }

    /// A new player's first start would be in the tutorial; this one goes to the scene.
    void Start(const std::string& scene = "townhub", const std::vector<std::string>& more = {}) {
        const std::vector<std::string> before = Windows();
        std::vector<std::string> command{Files::ExecutableDir() / "quillhaven",
                                         "--data-dir",
                                         home,
                                         "--scene",
                                         scene,
                                         "--report",
                                         home / "report.json"};
        command.insert(command.end(), more.begin(), more.end());
        game = std::make_unique<Program>(command, true);
        ASSERT_TRUE(game->ReadUntil("Playing with keyboard and mouse", 120.0)) << game->output;
        // Its window is the one that was not there before.
        for (int tries = 0; tries < 100 && window.empty(); ++tries) {
            for (const std::string& id : Windows()) {
                if (std::find(before.begin(), before.end(), id) == before.end()) window = id;
            }
        }
        ASSERT_FALSE(window.empty()) << "the game opened no window";
        Xdotool(fmt::format("windowfocus --sync {}", window));
    }

    /// The game's windows on the display.
    static std::vector<std::string> Windows() {
        Program search({"xdotool", "search", "--name", "^Quillhaven$"});
        search.Finish();
        std::vector<std::string> ids;
        std::istringstream lines(search.output);
        for (std::string id; std::getline(lines, id);) {
            if (!id.empty()) ids.push_back(id);
        }
        return ids;
    }

    /// Sits down at the other desk, with a game of its own in a window of its own on the same display, or gets up
    /// from it: its console answers, and its window takes the keys and the mouse.
    void ChangeSeats() {
        std::swap(home, away.home);
        std::swap(game, away.game);
        std::swap(window, away.window);
        if (!window.empty()) Xdotool(fmt::format("windowfocus --sync {}", window));
    }

    /// Waits for a line of the log, from `from` on.
    bool Await(std::string_view text, double seconds, size_t from = 0) { return game->ReadUntil(text, seconds, from); }

    /// Runs a line in the console, and waits for the line of the answer that begins with the tag.
    Sighting Ask(const std::string& line, std::string_view tag) {
        const size_t from = game->output.size();
        game->Type(line);
        if (!Await(tag, 20.0, from)) {
            ADD_FAILURE() << "no answer to " << line;
            return {};
        }
        const size_t start = game->output.find(tag, from);
        if (!Await("\n", 5.0, start)) return {};
        return {game->output.substr(start, game->output.find('\n', start) - start)};
    }
    /// Asks the console where something is.
    Sighting Locate(std::string_view what = "") { return Ask(fmt::format("locate {}", what), "[Locate]"); }
    /// Asks the console what the keys have made of the headset and the controllers.
    Sighting Desk() { return Ask("desk", "[Desk]"); }

    /// The seconds that the game has played, by its own clock: a loaded machine draws fewer frames and the game plays
    /// slower than the wall clock, so every wait for what the game does is counted in them.
    double Played() { return Desk().Number("", R"(([0-9.]+) s played)"); }
    /// True until the game has played so many seconds more, or has stopped answering.
    std::function<bool()> Within(double seconds) {
        const double end = Played() + seconds;
        return [this, end] { return Played() < end; };
    }

    /// Ctrl+C in its terminal ends it in good order, with no fault; a failure shows how its output ended.
    void Quit(std::string_view scene) {
        game->Type("\x03");
        const int code = game->Finish();
        EXPECT_EQ(code, 0) << "the game's last lines:\n" << LastLines(game->output, 40);
        if (!fs::exists(home / "report.json")) return ADD_FAILURE() << "the game left no report";
        EXPECT_EQ(Report()["scene"], scene);
        EXPECT_EQ(Report()["faults"], 0);
    }

    /// What the window shows, as a JPEG for a person to look at, when QUILLHAVEN_PICTURE_DIR names a folder.
    static void Picture(const std::string& name) {
        const char* folder = std::getenv("QUILLHAVEN_PICTURE_DIR");
        if (!folder) return;
        const fs::path file = fs::path(folder) / name;
        Program shot({"sh", "-c", fmt::format("xwd -root -silent | convert xwd:- -quality 85 '{}'", file.string())});
        EXPECT_EQ(shot.Finish(), 0) << shot.output;
    }

    static void Xdotool(const std::string& commands) {
        Program xdotool({"sh", "-c", "xdotool " + commands});
        ASSERT_EQ(xdotool.Finish(), 0) << xdotool.output;
    }

    /// Moves the mouse to turn and tilt the view by so many degrees, in strokes that stay on the screen.
    static void Look(float turn, float tilt) {
        int x = int(std::lround(turn / kDegreesPerPixel));
        int y = int(std::lround(tilt / kDegreesPerPixel));
        while (x != 0 || y != 0) {
            const int dx = std::clamp(x, -200, 200);
            const int dy = std::clamp(y, -200, 200);
            Xdotool(fmt::format("mousemove_relative -- {} {}", dx, dy));
            x -= dx;
            y -= dy;
        }
    }

    /// Asks until two answers running give the same bearing within `degrees`: the moves of the mouse have all come.
    Sighting Settled(std::string_view what, float degrees) {
        // The player's own answer gives the view, the others the bearing.
        const auto bearing = [&](const Sighting& seen) {
            if (what.empty()) {
                const Vec3 look = seen.Point(1);
                return Vec2(std::atan2(look.x, look.z), std::asin(look.y)) * kRadToDeg;
            }
            return Vec2(seen.Number("turn"), seen.Number("tilt"));
        };
        Sighting last = Locate(what);
        for (int asked = 0; asked < 100; ++asked) {
            Sighting now = Locate(what);
            const Vec2 change = bearing(now) - bearing(last);
            if (std::abs(change.x) < degrees && std::abs(change.y) < degrees) return now;
            last = std::move(now);
        }
        return last;
    }

    /// Turns the view onto what `locate what` names, until it is within `degrees`; gives the last sighting.
    Sighting Face(std::string_view what, float degrees, double seconds) {
        const auto within = Within(seconds);
        Sighting seen = Settled(what, degrees / 2.0f);
        while (!(std::abs(seen.Number("turn")) < degrees && std::abs(seen.Number("tilt")) < degrees) && within()) {
            if (std::isnan(seen.Number("turn"))) {
                seen = Locate(what);
                continue;
            }
            Look(seen.Number("turn"), seen.Number("tilt"));
            seen = Settled(what, degrees / 2.0f);
        }
        return seen;
    }

    /// Asks until the player has come to rest.
    Sighting Still() {
        Sighting last = Locate();
        for (int asked = 0; asked < 100; ++asked) {
            Sighting now = Locate();
            if (Length(now.Point(0) - last.Point(0)) < 0.01f) return now;
            last = std::move(now);
        }
        return last;
    }

    /// Walks with W to the point on the ground, turning the view along the way, and comes to rest within 0.3 m of it:
    /// the last two metres in short steps, since a run carries on a little after the key is let go.
    bool WalkTo(Vec3 goal, double seconds) {
        const auto within = Within(seconds);
        bool walking = false;
        const auto walk = [&](bool on) {
            if (on != walking) Xdotool(on ? "keydown w" : "keyup w");
            walking = on;
        };
        // The distance left, and the turn of the view toward the goal.
        const auto measure = [&](const Sighting& self) {
            const Vec3 place = self.Point(0);
            const Vec3 look = self.Point(1);
            const Vec3 way(goal.x - place.x, 0.0f, goal.z - place.z);
            return Vec2(Length(way),
                        std::atan2(way.x * look.z - way.z * look.x, way.x * look.x + way.z * look.z) * kRadToDeg);
        };
        while (within()) {
            Vec2 left = measure(Locate());
            if (std::isnan(left.x)) break;
            const bool near = left.x < 2.0f;
            if (!near && std::abs(left.y) < 6.0f) {
                walk(true);
                continue;
            }
            walk(false);
            left = measure(Still());
            if (left.x < 0.3f) return true;
            if (std::abs(left.y) > (left.x < 1.0f ? 20.0f : 6.0f)) {
                Look(left.y, 0.0f);
                Settled("", 0.2f);
            } else if (left.x < 2.0f) {
                walk(true);
                Locate();
                walk(false);
            }
        }
        walk(false);
        return false;
    }

    /// Asks until the answer holds, or the game has played so many seconds; gives the last answer.
    Sighting Until(const std::function<Sighting()>& ask, const std::function<bool(const Sighting&)>& holds,
                   double seconds) {
        const auto within = Within(seconds);
        Sighting seen;
        do {
            seen = ask();
        } while (!holds(seen) && within());
        return seen;
    }
    /// Lets the game play so many seconds.
    void Play(double seconds) {
        for (const auto within = Within(seconds); within();) {
        }
    }
    Sighting Until(std::string_view what, const std::function<bool(const Sighting&)>& holds, double seconds) {
        return Until([&] { return Locate(what); }, holds, seconds);
    }
    Sighting Until(std::string_view what, std::string_view text, double seconds) {
        return Until(what, [&](const Sighting& seen) { return seen.Says(text); }, seconds);
    }
    Sighting DeskUntil(const std::function<bool(const Sighting&)>& holds, double seconds) {
        return Until([&] { return Desk(); }, holds, seconds);
    }

    /// Flicks the right hand's gun open with the key, again as a person would who saw nothing happen (a gun just taken
    /// up does not open for half a second), and waits until it has taken its rounds and shut; gives the last answer.
    Sighting Reload(const std::string& key, int full) {
        const auto done = [&](const Sighting& seen) { return seen.Rounds() == full && seen.Says("closed"); };
        Sighting self;
        for (int tries = 0; tries < 3 && !done(self); ++tries) {
            Xdotool("key " + key);
            self = Until("", [&](const Sighting& seen) { return seen.Says("open") || done(seen); }, 3.0);
            if (self.Says("open")) self = Until("", done, 10.0);
        }
        return self;
    }

    /// Steps with Ctrl and S, A and W: back, then to the left edge of the play area, two metres from its middle and no
    /// further, with the body, and a little forward; the stick that walks stays at rest.
    void StepToTheEdgeOfThePlayArea() {
        // Down and up at once: the game holds the keys for a single frame, a short step.
        const auto stepUntil = [&](std::string_view keys, const std::function<bool(Vec3)>& there) {
            const auto within = Within(20.0);
            while (!there(Desk().Point(0)) && within()) {
                Xdotool(fmt::format("keydown {0} keyup {0}", keys));
            }
            return Desk();
        };
        Sighting desk = stepUntil("ctrl+s", [](Vec3 head) { return head.z < -0.3f; });
        EXPECT_LT(desk.Point(0).z, -0.3f) << "Ctrl+S did not step back: " << desk.line;

        const Vec3 start = Still().Point(0);
        Xdotool("keydown ctrl+a");
        desk = DeskUntil([&](const Sighting& seen) { return seen.Point(0).x < -1.99f; }, 20.0);
        EXPECT_LT(desk.Point(0).x, -1.99f) << "Ctrl+A did not step to the edge of the play area: " << desk.line;
        EXPECT_TRUE(desk.Says("left stick (0.00, 0.00)")) << "Ctrl+A walked with the stick: " << desk.line;
        const Sighting self = Still();
        Xdotool("keyup ctrl+a");
        EXPECT_GT(Desk().Point(0).x, -2.01f) << "Ctrl+A stepped out of the play area";
        EXPECT_NEAR(start.x - self.Point(0).x, 2.0f, 0.1f) << "the body did not step with the head: " << self.line;

        desk = stepUntil("ctrl+w", [](Vec3 head) { return head.z > -0.1f; });
        EXPECT_GT(desk.Point(0).z, -0.1f) << "Ctrl+W did not step forward: " << desk.line;
    }

    nlohmann::json Report() { return nlohmann::json::parse(Files::Read(home / "report.json").value()); }

    const VirtualDisplay display;
    fs::path home = Files::ExecutableDir() / fmt::format("desk-play-{}", getpid());
    std::unique_ptr<Program> game;
    std::string window;  ///< its X window
    /// The other desk's, in a game of two.
    struct {
        fs::path home;
        std::unique_ptr<Program> game;
        std::string window;
    } away;
};

// A newcomer at a desk: at the hub's arrival the arrows turn the view, and W walks up the street to the Deathmatch
// station, PLAY held until its ring is full, into the level; X draws, the mouse puts the crosshair on a bot and a click
// hits it; killed, the player comes back and one X draws again.
TEST_F(DeskPlaythrough, FromTheHubsArrivalToAHitAtADeskAndBackAfterADeath) {
    const auto started = std::chrono::steady_clock::now();
    const auto secsSince = [](std::chrono::steady_clock::time_point then) {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - then).count();
    };
    ASSERT_NO_FATAL_FAILURE(Start());
    const auto alive = [&](double seconds) { return Until("", ": alive", seconds).Says(": alive"); };
    ASSERT_TRUE(Await("[FinishStartupLoad]", 120.0)) << "the game did not start";
    ASSERT_TRUE(alive(90.0)) << "the player did not arrive in the hub";
    const auto inTheHub = std::chrono::steady_clock::now();
    std::cout << fmt::format("From the start to the hub: {:.0f} s\n", secsSince(started));

    // Where one can walk, the right arrow turns the view to the right, and the left one back.
    const auto heading = [](const Sighting& seen) {
        const Vec3 look = seen.Point(1);
        return std::atan2(look.x, look.z) * kRadToDeg;
    };
    for (const float side : {1.0f, -1.0f}) {
        const float before = heading(Still());
        Xdotool(side > 0.0f ? "keydown Right" : "keydown Left");
        const Sighting turned =
            Until("", [&](const Sighting& seen) { return side * DeltaAngle(before, heading(seen)) > 10.0f; }, 10.0);
        Xdotool(side > 0.0f ? "keyup Right" : "keyup Left");
        EXPECT_GT(side * DeltaAngle(before, heading(turned)), 10.0f)
            << "the " << (side > 0.0f ? "right" : "left") << " arrow did not turn the view: " << turned.line;
    }

    // The street, once the view has come in from black.
    Play(2.0);
    Picture("desk-hub.jpg");

    // One metre in front of the board, facing it.
    const Sighting board = Locate(kStation);
    const Vec3 front = board.Point(0) - board.Point(1);
    ASSERT_TRUE(WalkTo(front, 90.0)) << "could not walk to the station: " << Locate().line;
    const std::string play = fmt::format("{}/parent/play_button", kStation);
    const Sighting button = Face(play, 1.0f, 30.0);
    ASSERT_TRUE(button.Says("turn")) << "the station shows no PLAY button from its front: " << button.line << "\n"
                                     << Locate().line;
    // For the board's picture, the whole board, the view midway between its title and PLAY, with the controls list
    // put away by F1 so that it covers none of it.
    if (std::getenv("QUILLHAVEN_PICTURE_DIR")) {
        const auto showControls = [&](const char* now) {
            Xdotool("key F1");
            DeskUntil([&](const Sighting& seen) { return seen.Says(now); }, 10.0);
        };
        showControls("controls hidden");
        Look(0.0f, (Locate(fmt::format("{}/Title", kStation)).Number("tilt") + Locate(play).Number("tilt")) / 2.0f);
        Settled("", 0.2f);
        Play(0.5);
        Picture("desk-board.jpg");
        showControls("controls shown");
        Face(play, 1.0f, 30.0);
    }

    // Left click is the right trigger, held on PLAY until its ring is full and the station takes the player.
    const size_t beforeLaunch = game->output.size();
    Xdotool("mousedown 1");
    const bool launched = Await("Current game level = alpine_dm", 60.0, beforeLaunch);
    Xdotool("mouseup 1");
    ASSERT_TRUE(launched) << "holding PLAY did not start the match: " << Locate(play).line << "\n" << Locate().line;

    ASSERT_TRUE(alive(60.0)) << "the player did not spawn in the match";
    std::cout << fmt::format("From the hub to the round: {:.0f} s\n", secsSince(inTheHub));
    ASSERT_TRUE(Until("bot", "] bot ", 60.0).Says("] bot ")) << "the round has no bots";
    // Nothing keeps the player from harm: killed while taking aim, he comes back with empty hands and draws again.
    // Either is false when the bots kill him again first, which on a slow machine they may well do.
    const auto draw = [&](std::string_view when) {
        Xdotool("key x");
        const Sighting self =
            Until("", [](const Sighting& seen) { return seen.Says("deg off the view") || seen.Says(": dead"); }, 10.0);
        if (self.Says(": dead")) return false;
        EXPECT_TRUE(self.Says("deg off the view")) << "one X " << when << " did not draw: " << self.line;
        return true;
    };
    const auto comeBackOnce = [&](float deaths) {
        Sighting self = Until("", ": alive", 60.0);
        if (!self.Says(": alive")) {
            ADD_FAILURE() << "the player did not respawn: " << self.line;
            return true;
        }
        EXPECT_EQ(self.Number("deaths"), deaths + 1.0f) << self.line;
        // A person looks about for a moment at the new place before reaching for the gun.
        const Vec3 deathPlace = self.Point(0);
        Until("", [&](const Sighting& seen) { return Length(seen.Point(0) - deathPlace) >= 0.5f; }, 10.0);
        Play(1.0);
        self = Locate();
        if (self.Says(": dead")) return false;
        EXPECT_TRUE(self.Says("right empty")) << "the gun came along through the respawn: " << self.line;
        return draw("after the respawn");
    };
    // Gives the deaths counted once the player has come back and drawn.
    const auto comeBack = [&](float deaths) {
        while (!comeBackOnce(deaths)) {
            deaths = Until("", ": dead", 10.0).Number("deaths") - 1.0f;
        }
        return Locate().Number("deaths");
    };
    float deaths = Locate().Number("deaths");
    if (!draw("in the round")) deaths = comeBack(Locate().Number("deaths") - 1.0f);
    ASSERT_FALSE(HasFailure());

    // The crosshair on the bot nearest it, the gun along it, a click: the bot's health, down within the second that
    // the bullet takes, with the player's own shot the last that hurt it, says that he hit it.
    std::smatch named;
    const std::string selfLine = Locate().line;
    ASSERT_TRUE(std::regex_search(selfLine, named, std::regex(", named (.+), health"))) << selfLine;
    const std::string me = named[1].str();
    bool hit = false;
    int deathsWhileAiming = 0;
    bool pictured = false;
    float gunOff = 180.0f;
    for (const auto aiming = Within(180.0); !hit && aiming();) {
        // Killed, seen dead or, on a slow machine, only seen back with one more death and empty hands.
        if (const Sighting self = Locate(); self.Says(": dead") || self.Number("deaths") > deaths) {
            ++deathsWhileAiming;
            deaths = comeBack(self.Number("deaths") - 1.0f);
            continue;
        }
        // A bot behind a wall or a wagon cannot be hit: the player waits for one in sight.
        const Sighting nearest = Locate("bot");
        const float distance = nearest.Number("m,", R"(([0-9.]+) m\b)");
        if (std::isnan(distance) || !nearest.Says(", in sight,")) continue;
        const float degrees = std::clamp(std::atan(0.1f / distance) * kRadToDeg, 0.3f, 1.5f);
        Sighting target = Face("bot", degrees, 10.0);
        // The hand swings onto the crosshair at an arm's pace, which on a busy machine takes more frames.
        const std::string name = target.Name();
        target = Until(name, [&](const Sighting& seen) { return seen.Number("gun") < 2.0f * degrees; }, 2.0);
        gunOff = std::min(gunOff, target.Number("gun"));
        if (!(target.Number("gun") < 2.0f * degrees)) continue;
        const float health = target.Number("health");
        if (!std::exchange(pictured, true)) Picture("desk-aim.jpg");
        Xdotool("click 1");
        const auto struck = [&](const Sighting& after) {
            return (after.Number("health") < health || after.Says(", dead,")) && after.Says("last hurt by " + me + ":");
        };
        hit = struck(Until(name, struck, 1.0));
    }
    EXPECT_TRUE(hit) << "no shot of " << me << "'s hit a bot; at best the gun pointed " << gunOff
                     << " degrees off the bot "
                     << "under the crosshair: " << Locate("bot").line << "\n"
                     << Locate().line;

    // The bots see to a death, if they have not yet; the player comes back with empty hands, and one X draws again.
    if (deathsWhileAiming == 0) {
        deaths = Locate().Number("deaths");
        const Sighting killed = Until(
            "", [&](const Sighting& seen) { return seen.Says(": dead") || seen.Number("deaths") > deaths; }, 240.0);
        ASSERT_GT(killed.Number("deaths"), deaths) << "the player was never killed: " << killed.line;
        comeBack(killed.Number("deaths") - 1.0f);
    }

    Quit("alpine_dm");
}

// Each row of the desk's key table, pressed in the real window on the range and read back through the console: C
// crouches, X and Shift+X draw into each hand, a click fires, R reloads, T and Shift+T throw, Z fires the catapult,
// Esc opens the menu, and with the mouse freed by Tab the keys leave the hands alone until Tab takes it again.
TEST_F(DeskPlaythrough, TheKeysOfTheTableDoWhatTheySayOnTheRange) {
    ASSERT_NO_FATAL_FAILURE(Start("range"));
    ASSERT_TRUE(Await("[FinishStartupLoad]", 120.0)) << "the game did not start";
    ASSERT_TRUE(Until("", ": alive", 90.0).Says(": alive")) << "the player did not arrive on the range";
    const auto eye = [](const Sighting& self) { return self.Point(0).y; };
    const float standing = eye(Still());

    Xdotool("keydown c");
    Sighting self = Until("", [&](const Sighting& seen) { return eye(seen) < standing - 0.5f; }, 10.0);
    EXPECT_LT(eye(self), standing - 0.5f) << "C held did not crouch: " << self.line;
    Xdotool("keyup c");
    self = Until("", [&](const Sighting& seen) { return eye(seen) > standing - 0.05f; }, 10.0);
    EXPECT_GT(eye(self), standing - 0.05f) << "letting go of C did not stand up: " << self.line;

    Xdotool("key x");
    self = Until("", [&](const Sighting& seen) { return seen.Rounds() > 0; }, 10.0);
    ASSERT_GT(self.Rounds(), 0) << "X did not draw into the right hand: " << self.line;
    const int full = self.Rounds();
    Xdotool("click 1");
    self = Until("", [&](const Sighting& seen) { return seen.Rounds() == full - 1; }, 10.0);
    EXPECT_EQ(self.Rounds(), full - 1) << "a left click did not fire the right hand's gun: " << self.line;
    // The gun swings open, takes its rounds, and swings shut again once the hand flicks back.
    self = Reload("r", full);
    EXPECT_EQ(self.Rounds(), full) << "R did not reload the right hand's gun: " << self.line;
    EXPECT_TRUE(self.Says("closed")) << "the gun was left open: " << self.line;

    Xdotool("key shift+x");
    self = Until("", "left SixShooter", 10.0);
    EXPECT_TRUE(self.Says("left SixShooter")) << "Shift+X did not draw into the left hand: " << self.line;
    Xdotool("key t");
    self = Until("", "right empty", 10.0);
    EXPECT_TRUE(self.Says("right empty")) << "T did not throw the right hand's gun: " << self.line;
    Xdotool("key shift+t");
    self = Until("", "left empty", 10.0);
    EXPECT_TRUE(self.Says("left empty")) << "Shift+T did not throw the left hand's gun: " << self.line;

    // The arm of the catapult swings up and comes back.
    const Vec3 rest = Locate("Catapult/Arm").Point(1);
    Xdotool("key z");
    const Sighting arm =
        Until("Catapult/Arm", [&](const Sighting& seen) { return Length(seen.Point(1) - rest) > 0.2f; }, 5.0);
    EXPECT_GT(Length(arm.Point(1) - rest), 0.2f) << "Z did not fire the catapult: " << arm.line;

    // Freed, the mouse and keys are the desktop's: X draws nothing until Tab takes them again.
    Xdotool("key Tab");
    Xdotool("key x");
    self = Until("", "right SixShooter", 2.0);
    EXPECT_TRUE(self.Says("right empty")) << "X drew with the mouse freed: " << self.line;
    Xdotool("key Tab");
    Xdotool("key x");
    self = Until("", "right SixShooter", 10.0);
    EXPECT_TRUE(self.Says("right SixShooter")) << "X did not draw once Tab took the mouse again: " << self.line;

    size_t from = game->output.size();
    Xdotool("key Escape");
    EXPECT_TRUE(Await("SHOW PAUSE MENU", 10.0, from)) << "Esc did not open the menu";

    Quit("range");
}

// The rest of the table, pressed in the real window on the range and read back through the console: F1 hides and
// shows the controls, the number keys are the controllers' buttons (2, button B, pages the debug panel), the down arrow
// cocks the hammer, X puts the gun back, G and Shift+G poke the button on the bench with the right and the left
// forefinger, and Ctrl with W A S D steps about the play area and no further.
TEST_F(DeskPlaythrough, TheRestOfTheTablesKeysDoWhatTheySayOnTheRange) {
    ASSERT_NO_FATAL_FAILURE(Start("range"));
    ASSERT_TRUE(Await("[FinishStartupLoad]", 120.0)) << "the game did not start";
    ASSERT_TRUE(Until("", ": alive", 90.0).Says(": alive")) << "the player did not arrive on the range";

    Sighting desk = Desk();
    EXPECT_TRUE(desk.Says("controls shown")) << "the controls are not shown at the start: " << desk.line;
    for (const char* now : {"controls hidden", "controls shown"}) {
        Xdotool("key F1");
        desk = DeskUntil([&](const Sighting& seen) { return seen.Says(now); }, 10.0);
        EXPECT_TRUE(desk.Says(now)) << "F1 did not hide or show the controls: " << desk.line;
    }

    // The buttons that the answer says a hand holds down, each between spaces.
    const auto held = [](const Sighting& seen, const std::string& hand) {
        std::smatch found;
        const std::regex pattern(hand + R"( stick \([^)]*\), held ([^;\r\n]*))");
        return std::regex_search(seen.line, found, pattern) ? " " + found[1].str() + " " : "";
    };
    struct ButtonKey {
        const char* key;
        const char* hand;
        const char* button;
    };
    // With `allow_debug_info true`, as here, button B pages the developer's panel in front of the eyes.
    EXPECT_TRUE(Locate("status_text").Says("no status_text")) << "the debug panel shows before B was pressed";
    for (const auto& [key, hand, button] :
         {ButtonKey{"1", "right", "A"}, ButtonKey{"2", "right", "B"}, ButtonKey{"3", "left", "X"},
          ButtonKey{"4", "left", "Y"}, ButtonKey{"5", "right", "stick"}, ButtonKey{"6", "left", "stick"}}) {
        const std::string word = fmt::format(" {} ", button);
        Xdotool(fmt::format("keydown {}", key));
        desk = DeskUntil([&](const Sighting& seen) { return held(seen, hand).find(word) != std::string::npos; }, 10.0);
        EXPECT_NE(held(desk, hand).find(word), std::string::npos)
            << key << " held is not the " << hand << " hand's " << button << ": " << desk.line;
        Xdotool(fmt::format("keyup {}", key));
        desk = DeskUntil([&](const Sighting& seen) { return held(seen, hand) == " none "; }, 10.0);
        EXPECT_EQ(held(desk, hand), " none ") << "letting go of " << key << ": " << desk.line;
    }
    const Sighting panel = Locate("status_text");
    EXPECT_TRUE(panel.Says("status_text at")) << "2 (button B) did not page the debug panel: " << panel.line;

    // Down cocks the drawn gun's hammer, which stays back until a click fires it.
    Xdotool("key x");
    Sighting self = Until("", [&](const Sighting& seen) { return seen.Rounds() > 0; }, 10.0);
    ASSERT_GT(self.Rounds(), 0) << "X did not draw: " << self.line;
    const int loaded = self.Rounds();
    Xdotool("keydown Down");
    self = Until("", "cocked", 10.0);
    Xdotool("keyup Down");
    EXPECT_TRUE(self.Says("cocked")) << "the down arrow did not cock the hammer: " << self.line;
    EXPECT_TRUE(Still().Says("cocked")) << "the hammer went forward again when the arrow was let go";
    Xdotool("click 1");
    self = Until("", [&](const Sighting& seen) { return seen.Rounds() == loaded - 1; }, 10.0);
    EXPECT_EQ(self.Rounds(), loaded - 1) << "the cocked gun did not fire: " << self.line;
    EXPECT_FALSE(self.Says("cocked")) << self.line;
    Xdotool("key x");
    self = Until("", "right empty", 10.0);
    EXPECT_TRUE(self.Says("right empty")) << "X did not put the gun back: " << self.line;

    // The button at the back of the bench raises the outlaw down the range, and lowers him when pressed again.
    constexpr std::string_view kOutlaw = "Targets/Popup/Hinge/Outlaw";
    const Vec3 down = Locate(kOutlaw).Point(0);
    const Sighting button = Face("RaiseButton", 1.0f, 30.0);
    ASSERT_TRUE(button.Says("turn")) << "no button on the bench: " << button.line;
    Xdotool("key g");
    Sighting outlaw = Until(kOutlaw, [&](const Sighting& seen) { return Length(seen.Point(0) - down) > 0.3f; }, 10.0);
    EXPECT_GT(Length(outlaw.Point(0) - down), 0.3f) << "G did not press the button: " << outlaw.line;
    Xdotool("key shift+g");
    outlaw = Until(kOutlaw, [&](const Sighting& seen) { return Length(seen.Point(0) - down) < 0.05f; }, 10.0);
    EXPECT_LT(Length(outlaw.Point(0) - down), 0.05f) << "Shift+G did not press the button: " << outlaw.line;
    // Down the range again, level.
    const Vec3 look = Settled("", 0.2f).Point(1);
    Look(-std::atan2(look.x, look.z) * kRadToDeg, std::asin(look.y) * kRadToDeg);
    Settled("", 0.2f);

    ASSERT_NO_FATAL_FAILURE(StepToTheEdgeOfThePlayArea());

    Quit("range");
}

// The long guns' bench, worked with the keys in the real window: the guns lie on it until taken, though the software
// renderer draws few frames; F reaches for the rifle under the crosshair and E takes it, the wheel pushes it out and
// pulls it in, B brings the left hand to its fore-end and Q grips it there; T throws it, and it comes to rest lying
// down the range; V breaks the Punisher open and shut.
TEST_F(DeskPlaythrough, TheLongGunsLieOnTheirBenchUntilTakenAndTheKeysWorkThem) {
    ASSERT_NO_FATAL_FAILURE(Start("range"));
    ASSERT_TRUE(Await("[FinishStartupLoad]", 120.0)) << "the game did not start";
    ASSERT_TRUE(Until("", ": alive", 90.0).Says(": alive")) << "the player did not arrive on the range";

    // Its top is a metre above the ground.
    const auto onTheBench = [&](std::string_view when, std::string_view taken = "") {
        for (const char* gun : {"Rifle", "Punisher", "OneShot", "Bow", "Shield"}) {
            if (gun == taken) continue;
            const Sighting seen = Locate(gun);
            EXPECT_NEAR(seen.Point(0).y, 1.03f, 0.05f) << gun << " is off the bench " << when << ": " << seen.line;
        }
    };
    onTheBench("at the arrival");
    ASSERT_NO_FATAL_FAILURE(StepToTheEdgeOfThePlayArea());
    onTheBench("once the player has stepped up to it");

    // Held: the hand comes to the rifle while F is held, and E closes it there.
    const auto take = [&](const std::string& gun) {
        Face(gun, 1.0f, 30.0);
        Xdotool("keydown f");
        const float before = Locate(gun).Number("", R"(([0-9.]+) m\b)");
        Sighting self;
        for (int tries = 0; tries < 3 && !self.Says("right " + gun); ++tries) {
            Play(1.0);  // the arm's reach
            Xdotool("key e");
            self = Until("", "right " + gun, 5.0);
        }
        EXPECT_TRUE(self.Says("right " + gun))
            << "F and E did not take the " << gun << " from " << before << " m: " << self.line << "\n"
            << Locate(gun).line;
        return self.Says("right " + gun);
    };
    const auto distance = [&](const std::string& what) { return Locate(what).Number("", R"(([0-9.]+) m\b)"); };
    ASSERT_TRUE(take("Rifle"));
    onTheBench("while the rifle was taken", "Rifle");

    // Four notches of the wheel, each five centimetres, in and back out again: in first, since the rifle may have
    // been taken at nearly the arm's full reach, beyond which nothing pushes it.
    const float far = distance("Rifle");
    Xdotool("click --repeat 4 --delay 50 5");
    const Sighting in = Until("Rifle", [&](const Sighting&) { return distance("Rifle") < far - 0.15f; }, 10.0);
    EXPECT_LT(distance("Rifle"), far - 0.15f) << "the wheel did not pull the rifle in from " << far << " m";
    Xdotool("click --repeat 4 --delay 50 4");
    Until("Rifle", [&](const Sighting&) { return distance("Rifle") > far - 0.05f; }, 10.0);
    EXPECT_GT(distance("Rifle"), far - 0.05f) << "the wheel did not push the rifle back out: " << in.line;
    Xdotool("keyup f");

    Xdotool("key b");
    Play(1.0);
    Xdotool("key q");
    Sighting self = Until("", "left holding Support", 10.0);
    EXPECT_TRUE(self.Says("left holding Support")) << "B and Q did not grip the rifle's fore-end: " << self.line;
    Xdotool("key q");
    self = Until("", "left empty", 10.0);
    EXPECT_TRUE(self.Says("left empty")) << "Q did not let go of the fore-end: " << self.line;
    EXPECT_TRUE(self.Says("right Rifle")) << "the rifle went with the fore-end: " << self.line;
    Xdotool("key b");

    // Down the range with T, looking along it level, clear of the benches; then the Punisher, fired empty and broken
    // open and shut with V, which reloads it.
    const Vec3 looking = Settled("", 0.2f).Point(1);
    Look(-std::atan2(looking.x, looking.z) * kRadToDeg, std::asin(looking.y) * kRadToDeg);
    Settled("", 0.2f);
    Xdotool("key t");
    self = Until("", "right empty", 10.0);
    ASSERT_TRUE(self.Says("right empty")) << "T did not throw the rifle: " << self.line;
    // It comes to rest as a dropped gun lies, its barrel along the ground, never standing on its muzzle.
    Sighting rifle = Locate("Rifle");
    for (const auto within = Within(20.0); within();) {
        Play(0.5);
        Sighting now = Locate("Rifle");
        const bool still = Length(now.Point(0) - rifle.Point(0)) < 0.005f;
        rifle = std::move(now);
        if (still) break;
    }
    EXPECT_LT(rifle.Point(0).y, 0.2f) << "the thrown rifle did not come down to the ground: " << rifle.line;
    EXPECT_LT(std::abs(rifle.Point(1).y), 0.35f) << "the thrown rifle came to rest on its muzzle: " << rifle.line;
    // Below the middle of the view, clear of the frame-time graph that the debug info shows there.
    Face("Rifle", 2.0f, 20.0);
    Look(0.0f, -12.0f);
    Settled("", 0.2f);
    std::cout << "The thrown rifle at rest: " << rifle.line << "\n";
    Picture("desk-dropped-rifle.jpg");
    ASSERT_TRUE(take("Punisher"));
    Xdotool("keyup f");
    // Down the range, level.
    const Vec3 look = Settled("", 0.2f).Point(1);
    Look(-std::atan2(look.x, look.z) * kRadToDeg, std::asin(look.y) * kRadToDeg);
    Settled("", 0.2f);
    const int full = Locate().Rounds();
    for (int shot = 0; shot < full; ++shot) {
        Xdotool("click 1");
        Until("", [&](const Sighting& seen) { return seen.Rounds() == full - shot - 1; }, 5.0);
    }
    EXPECT_EQ(Locate().Rounds(), 0) << "the clicks did not fire the Punisher";
    self = Reload("v", full);
    EXPECT_EQ(self.Rounds(), full) << "V did not reload the Punisher: " << self.line;
    EXPECT_TRUE(self.Says("closed")) << "the Punisher was left open: " << self.line;

    Quit("range");
}

// Two people at two desks, each with the game in a window of its own on one display, on one real server: the first
// plays a Deathmatch against bots, and the second starts the game into the same level while that round runs. The
// lobby's board in front of the second says that a round is on and that JOIN takes him into it, with the round's time
// and standings; he holds JOIN with the mouse, and plays in that round, where the first sees him.
TEST_F(DeskPlaythrough, ALateComerAtASecondDeskReadsHowToJoinTheRoundThatRunsAndPlaysInIt) {
    Program server(
        {Files::ExecutableDir() / "quillhaven-server", "--listen", "127.0.0.1:0", "--data-dir", home / "server"});
    constexpr std::string_view kListening = "Listening on ";
    ASSERT_TRUE(server.ReadUntil(kListening, 60.0) && server.ReadUntil("\n", 5.0, server.output.find(kListening)))
        << server.output;
    const size_t at = server.output.find(kListening) + kListening.size();
    const std::vector<std::string> onTheServer{"--server",
                                               server.output.substr(at, server.output.find_first_of("\r\n", at) - at)};
    const auto nameOf = [](const Sighting& self) {
        std::smatch named;
        return std::regex_search(self.line, named, std::regex(", named (.+), health")) ? named[1].str() : "";
    };

    // The first, straight into the round on the fast path, as one playing alone against bots does.
    ASSERT_NO_FATAL_FAILURE(Start("alpine_dm", onTheServer));
    ASSERT_TRUE(Await("[FinishStartupLoad]", 120.0)) << "the first game did not start";
    constexpr std::string_view kTally = "Match/Panels/Tally";
    ASSERT_TRUE(Until(kTally, "Tally at", 90.0).Says("Tally at")) << "the first player's round has not started";
    ASSERT_TRUE(Until("bot", "] bot ", 60.0).Says("] bot ")) << "the first player's round has no bots";
    const std::string first = nameOf(Locate());
    ASSERT_FALSE(first.empty()) << Locate().line;

    // The second, at the other desk, with no fast path: he comes to the lobby, and its board tells him what to do.
    away.home = home.string() + "-late";
    fs::create_directories(away.home);
    Files::Write(away.home / "GameConfig.txt", "allow_debug_info true\n");
    ChangeSeats();
    ASSERT_NO_FATAL_FAILURE(Start("alpine_dm", onTheServer));
    ASSERT_TRUE(Await("[FinishStartupLoad]", 120.0)) << "the second game did not start";
    const std::string board = "Match/Panels/Lobby/Board";
    const Sighting notice = Until(board + "/NewPlayer", "says", 90.0);
    EXPECT_TRUE(notice.Says(R"(says "A round is on: hold JOIN to play in it")"))
        << "the board does not tell the late comer how to join the round: " << notice.line;
    EXPECT_TRUE(Locate(board + "/Waiting").Says("] no ")) << "the board still speaks of the lobby before a round";
    EXPECT_TRUE(Locate(board + "/TimerLabel").Says(R"(says "TIME LEFT")")) << "the board shows no round's time";
    const Sighting standings = Until(board + "/Names", first, 10.0);
    EXPECT_TRUE(standings.Says(first)) << "the board's standings lack " << first << ": " << standings.line;
    EXPECT_TRUE(Locate(board + "/join_button/button_text").Says(R"(says "JOIN")")) << "the board shows no JOIN";
    EXPECT_FALSE(Locate(kTally).Says("Tally at")) << "the round's tally hangs over the late comer's board";

    // The crosshair on JOIN, and the left click, the right trigger, held until its ring is full and the board goes.
    const std::string join = board + "/join_button";
    const Sighting button = Face(join, 1.0f, 30.0);
    ASSERT_TRUE(button.Says("turn")) << "the board shows no JOIN button: " << button.line << "\n" << Locate().line;
    // Once the view has come in from black.
    Play(3.0);
    Picture("desk-late-comer.jpg");
    Xdotool("mousedown 1");
    const Sighting gone = Until(board, "] no ", 30.0);
    Xdotool("mouseup 1");
    ASSERT_TRUE(gone.Says("] no ")) << "holding JOIN did not take the late comer into the round: " << Locate(join).line
                                    << "\n"
                                    << Locate().line;

    // In the round: placed, alive, with the round's tally, and one X draws.
    EXPECT_TRUE(Until(kTally, "Tally at", 10.0).Says("Tally at")) << "who joined the round has no tally of it";
    Sighting self = Until("", ": alive", 20.0);
    ASSERT_TRUE(self.Says(": alive")) << "the late comer is not alive in the round: " << self.line;
    const std::string late = nameOf(self);
    Xdotool("key x");
    self = Until("", [](const Sighting& seen) { return seen.Says("deg off the view") || seen.Says(": dead"); }, 10.0);
    EXPECT_TRUE(self.Says("deg off the view") || self.Says(": dead")) << "X drew nothing in the round: " << self.line;

    // The first player sees him in the round, alive where he stands, unless a bot has just shot him down.
    const Vec3 there = Locate().Point(0);
    ChangeSeats();
    const Sighting seen = Until(late, [&](const Sighting& it) { return it.Says(": alive"); }, 10.0);
    EXPECT_TRUE(seen.Says("] player " + late + " at")) << "the first player does not see " << late << ": " << seen.line;
    EXPECT_LT(Length(Vec3(seen.Point(0).x - there.x, 0.0f, seen.Point(0).z - there.z)), 1.0f)
        << "the first player sees " << late << " elsewhere than at " << there.x << ", " << there.z << ": " << seen.line;

    Quit("alpine_dm");
    ChangeSeats();
    Quit("alpine_dm");
}

}  // namespace
}  // namespace qh
