/*
 * Runs the built program as a child process and judges it from outside: by its exit code, its
 * output, and the JSON report and screenshot it leaves. The fixture lays out a temporary game
 * folder, a test writes scenes into it, and Run starts the program there and keeps its output for
 * the checks that follow. The exit codes tell apart a good run (0), a failed run (1) and a bad
 * command line (2). A headless second counts as 72 frames.
 */
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <csignal>
#include <nlohmann/json.hpp>

#include "engine/base/system/files.h"
#include "support/program.h"

namespace qh {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::StartsWith;

/// The real program, in a folder of its own where the only scenes are those of the test.
class QuillhavenTest : public testing::Test {
protected:
    QuillhavenTest() {
        const fs::path build = Files::ExecutableDir();
        fs::create_directories(home);
        fs::create_hard_link(build / "quillhaven", home / "quillhaven");
        fs::create_directory_symlink(build / "baked", home / "baked");
        // The content is copied, not linked like baked, since the tests delete and rewrite files
        // in it.
        fs::copy(fs::canonical(build / "content"), home / "content", fs::copy_options::recursive);
        fs::remove_all(home / "content/scenes");
        WriteScene("Yard", R"({"objects": [{"name": "Eye", "Camera": {}}]})");
        // The child process inherits these. SDL tries the listed drivers in order, so without a
        // display x11 fails and offscreen takes over. Setting them for each test undoes what an
        // earlier one unset.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_VIDEODRIVER", "x11,offscreen", 1);
        setenv("XDG_DATA_HOME", home.c_str(), 1);
    }
    // remove_all deletes the link to baked without following it, so the build's own files stay.
    ~QuillhavenTest() override { fs::remove_all(home); }

    void WriteScene(const std::string& name, std::string_view json) {
        Files::Write(home / "content/scenes" / (name + ".json"), json);
    }

    std::vector<std::string> Command(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), home / "quillhaven");
        return arguments;
    }

    // The output is copied only after Finish, and each run replaces that of the run before, so
    // check it before the next Run.
    int Run(std::vector<std::string> arguments) {
        Program program(Command(std::move(arguments)));
        const int code = program.Finish();
        output = program.output;
        return code;
    }

    nlohmann::json Report() { return nlohmann::json::parse(Files::Read(report).value()); }

    // The process id keeps apart test processes that run side by side. This must stay above
    // report, which is built from it: members are initialised in the order they are declared.
    const fs::path home = Files::ExecutableDir() / fmt::format("program-test-{}", getpid());
    const std::string report = home / "report.json";
    std::string output;
};

TEST_F(QuillhavenTest, ABadOptionIsOneLineThatNamesIt) {
    // Values out of range, of the wrong kind, missing, or naming what is not there: 70000 is above
    // the last port, 65535, and /dev/null is no folder that could hold x.
    const std::vector<std::string> cases[] = {
        {"--seconds", "0"},   {"--seconds", "nan"},   {"--seconds", "soon"},         {"--seconds"},
        {"--seed", "1.5"},    {"--server", "nohost"}, {"--server", "host:70000"},    {"--scene", "../input/x"},
        {"--scene", "attic"}, {"--unheard-of"},       {"--data-dir", "/dev/null/x"},
    };
    for (const auto& arguments : cases) {
        EXPECT_EQ(Run(arguments), 2) << output;
        EXPECT_THAT(output, HasSubstr(arguments[0]));
        EXPECT_EQ(std::ranges::count(output, '\n'), 1) << output;
    }
    EXPECT_EQ(Run({"--help"}), 0);
    EXPECT_THAT(output, HasSubstr("--screenshot FILE"));
}

TEST_F(QuillhavenTest, BadContentFailsTheRunAndNamesFileAndPath) {
    Files::Write(home / "content/templates/Loop.json", R"({"children": [{"template": "Loop"}]})");
    // Each scene is paired with the place its error must name: an object by its name, as
    // objects[A], or by its index where it has none, as objects[0]. The template that holds itself
    // is reported in its own file, not in the scene.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"objects": [)", "scenes/startup.json"},
        {R"({"objects": [{"name": "A", "Gallows": {}}]})", "scenes/startup.json: objects[A].Gallows"},
        {R"({"objects": [{"name": "A", "TrackedRig": {"height": 1}}]})",
         "scenes/startup.json: objects[A].TrackedRig.height"},
        {R"({"objects": [{"name": "A", "position": "here"}]})", "scenes/startup.json: objects[A].position"},
        {R"({"objects": [{"name": "A", "AimIK": {"target": "Gone"}}]})",
         R"(scenes/startup.json: objects[A].AimIK.target: there is no object "Gone")"},
        {R"({"objects": [{"template": "Nowhere"}]})", "scenes/startup.json: objects[0].template"},
        {R"({"objects": [{"template": "Loop"}]})", "templates/Loop.json: children[0].template"},
    };
    for (auto [json, named] : cases) {
        WriteScene("startup", json);
        EXPECT_EQ(Run({"--headless", "--seconds", "1"}), 1) << json;
        EXPECT_THAT(output, HasSubstr(named));
        EXPECT_EQ(std::ranges::count(output, '\n'), 1) << output;
    }
}

TEST_F(QuillhavenTest, ABrokenSceneAskedForEndsTheGameAtOnceAndNamesFileAndPath) {
    WriteScene("startup", Files::Read(Files::ExecutableDir() / "content/scenes/startup.json").value());
    WriteScene("sunk", R"({"objects": [{"name": "A", "position": "here"}]})");
    EXPECT_EQ(Run({"--headless", "--scene", "sunk", "--seconds", "60", "--report", report}), 1) << output;
    EXPECT_THAT(output, HasSubstr("scenes/sunk.json: objects[A].position"));
    // The full run would be 60 * 72 = 4320 frames, so fewer than 2160 shows that it stopped early.
    EXPECT_LT(Report()["frames"], 60 * 72 / 2) << "it played on without the scene";
}

TEST_F(QuillhavenTest, ABrokenLevelThatALaunchLinkLeadsToLeadsBackToTheHub) {
    fs::copy(Files::ExecutableDir() / "content/scenes", home / "content/scenes",
             fs::copy_options::overwrite_existing | fs::copy_options::recursive);
    // Written after the copy, which would otherwise put the good level back over it.
    WriteScene("alpine_dm", R"({"objects": [{"name": "A", "position": "here"}]})");
    const float seconds = 15.0f;
    // A friend's link to a new room of the Deathmatch station's level: the start opens the hub, whose station goes on.
    Run({"--headless", "--data-dir", home / "data", "--launch", "alpine_dm;Deathmatch;0", "--seconds",
         fmt::format("{}", seconds), "--report", report});
    EXPECT_THAT(output, HasSubstr("The level alpine_dm is broken, and the player goes back to town: "
                                  "scenes/alpine_dm.json: objects[A].position"));
    EXPECT_THAT(output, testing::Not(HasSubstr("The game cannot go on"))) << output;
    EXPECT_EQ(Report()["scene"], "townhub") << output;
    EXPECT_EQ(Report()["frames"], int(seconds * 72)) << "it ended before its time";
    EXPECT_EQ(Report()["faults"], 1) << "the refusal, and nothing after it";
}

TEST_F(QuillhavenTest, TheReferenceListsComponentsNodesAndTheirRecords) {
    ASSERT_EQ(Run({"--reference"}), 0) << output;
    for (const char* part : {"### `BoxCollider`", "- `isTrigger`: bool\n", "### `WaitOneFrame`",
                             "- `settings`: BakeSettings\n", "- `cellSize`: float\n"}) {
        EXPECT_TRUE(output.find(part) != std::string::npos) << part;
    }
}

TEST_F(QuillhavenTest, AHeadlessRunLeavesItsReportAndScreenshot) {
    const std::string picture = home / "last.png";
    ASSERT_EQ(Run({"--headless", "--scene", "yard", "--seconds", "2", "--report", report, "--screenshot", picture}), 0)
        << output;
    // Asked for as yard, reported as Yard: the case is ignored, and the report has the file's
    // spelling.
    EXPECT_EQ(Report()["scene"], "Yard");
    EXPECT_EQ(Report()["frames"], 144);
    EXPECT_EQ(Report()["faults"], 0);
    EXPECT_GT(Report()["frame_ms"]["median"], 0.0);
    EXPECT_GE(Report()["frame_ms"]["p99"], Report()["frame_ms"]["median"]);
    EXPECT_GE(Report()["frame_ms"]["max"], Report()["frame_ms"]["p99"]);
    EXPECT_THAT(Files::Read(picture).value(), StartsWith("\x89PNG"));

    // Nothing can be created under /dev/null, so saving fails. The options themselves are well
    // formed, hence 1 and not 2.
    for (const char* option : {"--report", "--screenshot"}) {
        EXPECT_EQ(Run({"--headless", "--scene", "yard", "--seconds", "0.1", option, "/dev/null/file"}), 1);
        EXPECT_THAT(output, HasSubstr("/dev/null/file"));
    }
}

TEST_F(QuillhavenTest, WithoutADisplayItSaysSoInOneLineAndStops) {
    WriteScene("startup", R"({"objects": []})");
    // As on a fresh machine reached from afar: every driver is tried, with no session's runtime folder.
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(Run({"--report", report}), 1) << output;
    // The pattern must match the whole output and allows a line end only as its last character, so
    // this also holds the output to one line.
    EXPECT_THAT(output, testing::MatchesRegex("[^\n]*No display[^\n]*--headless[^\n]*\n")) << output;
    EXPECT_FALSE(fs::exists(report)) << "it played all the same";
}

TEST_F(QuillhavenTest, ASignalEndsTheRunInGoodOrder) {
    // Keeps the run off a real headset and sound device: the OpenXR loader takes its runtime from
    // the named file, which cannot exist, and OpenAL Soft plays to its null driver.
    setenv("XR_RUNTIME_JSON", "/dev/null/none.json", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    const VirtualDisplay display;
    for (int signal : {SIGINT, SIGTERM}) {
        // Otherwise the second pass could read the report that the first one left.
        fs::remove(report);
        Program program(Command({"--scene", "yard", "--report", report}));
        // Once it plays: a first frame that builds the world and its shaders may take longer than a signal waits for.
        ASSERT_TRUE(program.ReadUntil("The first frame took"));
        program.Signal(signal);
        EXPECT_EQ(program.Finish(), 0) << program.output;
        EXPECT_EQ(Report()["scene"], "Yard");
    }
}

}  // namespace
}  // namespace qh
