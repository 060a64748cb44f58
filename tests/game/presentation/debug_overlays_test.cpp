/*
 * Tests the debugging aids: the frame time graph, the paged information panel, the camera demo,
 * the harness that plays a remote copy of the player's body, and some small test scripts. The
 * graph and the panel depend on a setting in a file, which has to be written before they are made.
 * The harness tests work by the clock: they read the copy shortly before and shortly after a delay
 * has run out. Input goes in as controller presses or as desk keys and clicks, and results are
 * read from public fields, shown texts, drawn vertices and the log.
 */
#include <map>

#include "engine/audio/audio_source.h"
#include "engine/base/system/files.h"
#include "engine/net/network.h"
#include "engine/render/components/camera.h"
#include "engine/render/render.h"
#include "engine/render/text/text_mesh.h"
#include "engine/window/keys.h"
#include "engine/xr/headset.h"
#include "game/body/tracked/tracked_body_networked.h"
#include "game/presentation/camera/camera_tracker.h"
#include "game/presentation/camera/scene_camera.h"
#include "game/presentation/debug/debug_info_panel.h"
#include "game/presentation/debug/fps_graph.h"
#include "game/presentation/debug/test_scripts.h"
#include "game/presentation/visibility/detail_system.h"
#include "game/presentation/visibility/network_emulation.h"
#include "game/presentation/visibility/occlusion_system.h"
#include "support/player.h"
#include "support/stage.h"

namespace qh {
namespace {

class Graph : public testing::Test {
protected:
    FPSGraph& AddGraph() {
        // Written before the graph is made, since a graph without this permission stays disabled
        // and draws nothing.
        Files::Write(Files::DataDir() / "GameConfig.txt", "allow_debug_info true");
        FPSGraph& graph = stage.Add<FPSGraph>(R"({"Camera": {}, "FPSGraph": {}})");
        stage.Step();
        // A fixed screen size keeps the geometry independent of the window.
        graph.screenWidth = graph.screenHeight = 1000.0f;
        return graph;
    }

    /// Heights of the bars' CPU and render parts, as fractions of the graph, oldest first.
    static std::vector<float> BarTops(const FPSGraph& graph) {
        std::vector<float> tops;
        // A quad has four vertices, and the third is taken as its top. With one bar there are 12
        // vertices: the loop reads numbers 6 and 10 and returns two heights, CPU first.
        const float height = graph.graphHeight * graph.graphScale;
        // The backing comes first; each bar is a CPU quad and a render quad.
        for (std::size_t quad = 1; quad * 4 + 3 < graph.quads.positions.size(); ++quad)
            tops.push_back((graph.quads.positions[quad * 4 + 2].y - graph.pos.y) / height);
        return tops;
    }

    /// The graph pixels lit by the numbers, as their columns.
    static std::vector<int> LitColumns(const FPSGraph& graph) {
        // Each lit pixel is one quad, so entry i belongs to vertex 4 * i, and columns repeat where
        // several pixels are lit above each other. Rounding absorbs the float error of undoing the
        // position and scale.
        std::vector<int> columns;
        for (std::size_t v = 0; v < graph.digits.positions.size(); v += 4)
            columns.push_back(int(std::round((graph.digits.positions[v].x - graph.pos.x) / graph.graphScale)));
        return columns;
    }

    Stage stage;
};

TEST_F(Graph, BarsFollowTheFrameTimesAndScrollWhenTheRingIsFull) {
    FPSGraph& graph = AddGraph();
    EXPECT_EQ(Headset::Settings().targetFrameRate, 60);
    EXPECT_TRUE(stage.log.Contains("target frame rate = 60"));
    ASSERT_EQ(graph.frameData.size(), 120u);

    graph.frameData.assign(120, {});
    // An index of -1 stands for a ring that holds no sample yet.
    graph.dataIdx = -1;
    graph.BuildQuads();
    EXPECT_TRUE(BarTops(graph).empty()) << "nothing is drawn before the first sample";

    // The expected heights fit a logarithmic scale on which each doubling of the time adds a
    // quarter: 1/240 of a second is at 0, 1/60 is two doublings up at 0.5, and 1/30 is at 0.75. A
    // negative CPU time is drawn as zero height.
    struct Case {
        float frameTime, cpuTime, cpuTop, frameTop;
    };
    const Case cases[] = {
        {1.0f / 60.0f, 1.0f / 240.0f, 0.0f, 0.5f},
        {1.0f / 30.0f, 1.0f / 60.0f, 0.5f, 0.75f},
        {1.0f / 240.0f, -0.001f, 0.0f, 0.0f},  // culling began before the previous sample
    };
    for (const Case& c : cases) {
        graph.frameData.assign(120, {});
        // The third value is what the CPU part leaves of the frame: 1/60 less 1/240 is 3/240. With
        // a single slot filled, just one bar, or two quads, may appear.
        graph.frameData[0] = {1.0f, c.frameTime, c.frameTime - c.cpuTime, c.cpuTime, false};
        graph.dataIdx = 0;
        graph.BuildQuads();
        ASSERT_EQ(BarTops(graph).size(), 2u) << c.frameTime;
        EXPECT_NEAR(BarTops(graph)[0], c.cpuTop, 1e-4f) << c.frameTime;
        EXPECT_NEAR(BarTops(graph)[1], c.frameTop, 1e-4f) << c.frameTime;
    }

    graph.frameData.assign(120, {});
    graph.dataIdx = -1;
    // Starting from -1, 120 samples bring the index to 119 and one more wraps it to 0. That slot
    // is then given known times, because measured ones vary from run to run.
    for (int i = 0; i < 121; ++i) graph.Sample();
    EXPECT_EQ(graph.dataIdx, 0) << "the 121st sample overwrites the oldest";
    graph.frameData[0].frameTime = 1.0f / 60.0f;
    graph.frameData[0].cpuTime = 1.0f / 240.0f;
    graph.BuildQuads();
    EXPECT_NEAR(BarTops(graph).back(), 0.5f, 1e-4f) << "the newest bar is drawn on the right";
}

TEST_F(Graph, NumbersDropLeadingZerosAndTakeTheRatesColour) {
    FPSGraph& graph = AddGraph();
    // The digits are cleared first so that columns from an earlier number do not mix in. Sorting
    // has to come before std::unique, which removes only neighbouring duplicates.
    const auto columnsOf = [&](int number) {
        graph.digits.Clear();
        graph.DrawNumber(number, 1, 0, kWhite);
        std::vector<int> columns = LitColumns(graph);
        std::sort(columns.begin(), columns.end());
        columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
        return columns;
    };
    // Each digit is three columns wide with a gap of one: hundreds in 1 to 3, tens in 5 to 7,
    // units in 9 to 11. A lone 7 lights the last group, while the zero inside 105 is kept.
    EXPECT_THAT(columnsOf(105), testing::ElementsAre(1, 2, 3, 5, 6, 7, 9, 10, 11));
    EXPECT_THAT(columnsOf(7), testing::ElementsAre(9, 10, 11));
    EXPECT_THAT(columnsOf(1), testing::ElementsAre(9, 10, 11)) << "the digit 1 has a foot";

    struct Case {
        float fps;
        Color color;
    };
    // For a target of 60 the limits fit 90 percent, which is 54, and 75 percent, which is 45. Each
    // limit itself belongs to the better colour.
    for (const Case& c : {Case{54, kGreen}, Case{53, kYellow}, Case{45, kYellow}, Case{44, kRed}})
        EXPECT_EQ(FPSGraph::RateColor(c.fps, 60), c.color) << c.fps;

    graph.avgFps = 0.0f;
    graph.avgMem = 153.46f;
    graph.frameData.assign(120, {});
    graph.BuildQuads();
    // Lit pixels of the memory readout, below the graph, by column.
    std::map<int, int> pixels;
    for (std::size_t v = 0; v < graph.digits.positions.size(); v += 4) {
        if (graph.digits.positions[v].y >= graph.pos.y) continue;
        ++pixels[LitColumns(graph)[v / 4]];
    }
    // 5, 3, the point and 4: the tenths are cut, not rounded up to 5, and the hundreds are left out.
    const std::map<int, int> expected{{96, 4},  {97, 3},  {98, 2},  {100, 2}, {101, 3},
                                      {102, 2}, {104, 1}, {106, 3}, {107, 1}, {108, 5}};
    // The 5 covers columns 96 to 98 and the 4 covers 106 to 108. Had the value been rounded to
    // 53.5, the last three counts would be 4, 3 and 2, like the first three.
    EXPECT_EQ(pixels, expected);
}

/// The range hangs the graph on the player's eyes; a player who has not asked for debug information never sees it,
/// nor has the frame rate lowered for it.
class TheRange : public testing::TestWithParam<bool> {};

TEST_P(TheRange, ShowsTheFrameTimeGraphOnlyWhenTheSettingsAllowDebugInformation) {
    Stage stage;
    const bool allowed = GetParam();
    // The file has to be in place before the scene loads. The other run writes nothing, so it
    // tests the default.
    if (allowed) Files::Write(Files::DataDir() / "GameConfig.txt", "allow_debug_info true");
    stage.Load("range");
    stage.Run(1.0f);
    const Ref<FPSGraph> graph = Scenes::Find<FPSGraph>();
    // The graph must exist in both runs: without permission it is disabled, not absent from the
    // scene.
    ASSERT_TRUE(graph);
    EXPECT_EQ(graph->IsEnabled(), allowed);
    EXPECT_EQ(graph->quads.positions.empty(), !allowed) << "what it drew over the view";
    EXPECT_EQ(Headset::Settings().targetFrameRate == 60, allowed);
}

INSTANTIATE_TEST_SUITE_P(Settings, TheRange, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Allowed" : "Default"; });

class Panel : public testing::Test {
protected:
    using Mode = UIDemoDebugInfo::InfoMode;

    // The setting is written either way and before the panel is made; the step then lets the panel
    // start.
    UIDemoDebugInfo& AddPanel(bool allowed) {
        Files::Write(Files::DataDir() / "GameConfig.txt", allowed ? "allow_debug_info true" : "allow_debug_info false");
        UIDemoDebugInfo& panel = stage.Add<UIDemoDebugInfo>(R"({"template": "UI/DebugInfoPanel"})");
        stage.Step();
        return panel;
    }

    void Cycle() { player.Press(Controller::Right, Button::Two); }
    // Gives a missing or inactive text its own marker, so that it cannot be confused with an
    // active text that is empty.
    static std::string Shown(const Ref<TextMesh>& text) {
        return text && text->GetObject().IsActive() ? text->Text() : "(hidden)";
    }

    // Declared before the player, so the stage is built first and destroyed last.
    Stage stage;
    Player player;
};

TEST(FPSExampleMultiCam, ShowsItsThreeCamerasInTurnFiveSecondsEach) {
    Stage stage;
    Object& rig = stage.Add(R"({"children": [{"name": "C0", "Camera": {}, "AudioListener": {}},
        {"name": "C1", "Camera": {}, "AudioListener": {}}, {"name": "C2", "Camera": {}, "AudioListener": {}},
        {"name": "Demo", "FPSExampleMultiCam": {"cameras": ["../C0", "../C1", "../C2"]}}]})");
    // One flag per camera, so 010 means that the middle one is on. On the way it checks that each
    // camera's listener is switched together with it, which keeps a single pair of ears in use.
    const auto shown = [&] {
        std::string on;
        for (const char* name : {"C0", "C1", "C2"}) {
            const Object& camera = *rig.Find(name);
            EXPECT_EQ(camera.GetComponent<Camera>()->IsEnabled(), camera.GetComponent<AudioListener>()->IsEnabled());
            on += camera.GetComponent<Camera>()->IsEnabled() ? '1' : '0';
        }
        return on;
    };
    stage.Step();
    EXPECT_EQ(shown(), "100");
    EXPECT_EQ(Headset::Settings().targetFrameRate, 60);
    for (const char* next : {"010", "001", "100"}) {
        // The extra tenth puts each check just after a switch. Over three rounds it adds up to 0.3
        // seconds, far too little to reach the following switch.
        stage.Run(5.1f);
        EXPECT_EQ(shown(), next);
    }
    EXPECT_TRUE(stage.log.Contains("Switching to Camera2"));
}

TEST_F(Panel, TheButtonCyclesThePagesAndMovesThePanelAsideForTwo) {
    UIDemoDebugInfo& panel = AddPanel(true);
    const Vec3 home = panel.GetObject().LocalPosition();
    const Vec3 aside = home + Vec3(-2.0f, 0.0f, 3.5f);
    struct Step {
        Mode mode;
        Vec3 place;
        std::string_view shows;
    };
    // Nine presses lead through the pages and back to None. An empty expected text matches
    // anything, so for those pages the mode and the place are what is compared.
    const Step steps[] = {
        {Mode::Performance, home, "<color=#FFFF00>FPS = "},
        {Mode::Performance2, home, "FPS = "},
        {Mode::Network, home, ""},
        {Mode::Voip, aside, "No VoipManager enabled"},
        {Mode::RenderInfo, home, "Press (Y) to toggle Profiler for memory stats"},
        {Mode::Logs, aside, "*** LOGS ***"},
        {Mode::AudioStatus, home, "emitters playing"},
        {Mode::AudioList, home, ""},
        {Mode::None, home, "(hidden)"},
    };
    EXPECT_EQ(Shown(panel.debugText), "(hidden)");
    for (const Step& step : steps) {
        Cycle();
        EXPECT_EQ(panel.visibleMode, step.mode);
        EXPECT_THAT(panel.GetObject().LocalPosition(), IsNear(step.place)) << int(step.mode);
        EXPECT_THAT(Shown(panel.debugText), testing::HasSubstr(step.shows)) << int(step.mode);
    }

    // The fifth press from None lands on RenderInfo, the page on which the memory block is looked
    // for.
    for (int i = 0; i < 5; ++i) Cycle();
    ASSERT_EQ(panel.visibleMode, Mode::RenderInfo);
    EXPECT_THAT(Shown(panel.debugText), testing::Not(testing::HasSubstr("Memory:")));
    player.Press(Controller::Left, Button::Two);
    EXPECT_THAT(Shown(panel.debugText), testing::HasSubstr("total allocated = ")) << "Y switches the memory block on";
}

TEST_F(Panel, TheSecondFrameRatePageCountsTheTrianglesOfTheCellsAndTheGrass) {
    ASSERT_TRUE(Render::StartOffScreen());
    // The template's tracker starts disabled, so it is switched on here.
    stage.Add<SceneCamera>(R"({"template": "Player/DefaultPlayerCamera"})").cameraTracker->SetEnabled(true);
    stage.DefineTemplate("Tuft", R"({"MeshRenderer": {"mesh": {"box": [0.1, 0.1, 0.1]}}})");
    std::string items;
    for (int i = 0; i < 200; ++i) {
        // Places 200 tufts in a row from x = 0 to x = 1.99, with a comma before each but the
        // first. Doubled braces come out of fmt as single ones.
        items += fmt::format(R"({}{{"prefab": "@Tuft", "mesh": {{"box": [0.1, 0.1, 0.1]}}, "pos": [{}, 0, 3]}})",
                             i ? ", " : "", 0.01f * float(i));
    }
    stage.Add(fmt::format(R"({{"DetailSystem": {{"runtimeAtlasMaterial": "Town/Grass", "data": [{}]}}}})", items));
    const OcclusionSystem& cells = stage.Add<OcclusionSystem>(R"({"OcclusionSystem": {}})");
    UIDemoDebugInfo& panel = AddPanel(true);
    // A frame is drawn before the page opens, so that there are counts to show.
    Render::Capture(32, 18);
    Cycle();
    // The cells are profiled just while the second page is shown: not on the first page, and not
    // after moving on.
    EXPECT_FALSE(cells.EnableProfiling());
    Cycle();
    ASSERT_EQ(panel.visibleMode, Mode::Performance2);
    EXPECT_TRUE(cells.EnableProfiling());
    // The occlusion system was added without any cells, hence the zeros. Matching the end of the
    // text also pins down that nothing follows the grass count.
    EXPECT_THAT(Shown(panel.debugText), testing::EndsWith("\nW = 0 | 0\nD = 1,200"));
    Cycle();
    EXPECT_FALSE(cells.EnableProfiling()) << "off again after the page";
    Render::Stop();
}

TEST_F(Panel, WithoutTheSettingNoButtonDoesAnything) {
    UIDemoDebugInfo& panel = AddPanel(false);
    Cycle();
    // This is the button that switches the memory block when the setting allows it; here it must
    // do as little as the page button.
    player.Press(Controller::Left, Button::Two);
    EXPECT_EQ(panel.visibleMode, Mode::None);
    EXPECT_EQ(Shown(panel.debugText), "(hidden)");
    EXPECT_EQ(Shown(panel.errorText), "(hidden)");
}

TEST_F(Panel, TheLogPageKeepsTheNewestLinesAndAnErrorsTrace) {
    UIDemoDebugInfo& panel = AddPanel(true);
    for (int i = 0; i < 30; ++i) Log::Info("line {}", i);
    stage.Step();
    EXPECT_THAT(panel.savedLogLines.front(), testing::EndsWith("] line 29"));
    EXPECT_THAT(panel.savedLogLines.back(), testing::EndsWith("] line 5"));

    Log::Warning("careful");
    Log::Error("broken\nat first\nat last");
    stage.Step();
    EXPECT_THAT(panel.savedLogLines[0], testing::MatchesRegex(R"(<color=red>\[[0-9]+\.[0-9]{3}\] broken</color>)"));
    EXPECT_EQ(panel.savedLogLines[1], "    at first\n    at last\n") << "a trace without a final break keeps its end";
    EXPECT_THAT(panel.savedLogLines[2], testing::StartsWith("<color=yellow>["));
    EXPECT_THAT(panel.savedLogLines.back(), testing::EndsWith("] line 8"));

    for (int i = 0; i < 6; ++i) Cycle();
    ASSERT_EQ(panel.visibleMode, Mode::Logs);
    const std::string page = Shown(panel.debugText);
    // The page lists entries in their stored order, so the latest message stands at the top.
    EXPECT_LT(page.find("broken"), page.find("careful"));
    EXPECT_LT(page.find("careful"), page.find("line 29"));
    stage.ExpectFaults(0);
}

TEST_F(Panel, AfterALostConnectionTheButtonOnlyShowsTheNetworkUnderTheRedScreen) {
    UIDemoDebugInfo& panel = AddPanel(true);
    // Opens a page first, so that the red screen has something to hide.
    Cycle();
    Network::Client().SetOffline(true);
    panel.HandleDisconnect(DisconnectCause::ServerTimeout);
    EXPECT_FALSE(panel.disconnected) << "offline, nothing was lost";
    Network::Client().SetOffline(false);
    panel.HandleDisconnect(DisconnectCause::ServerTimeout);
    // The page keeps its once-a-second refresh, so the red screen may come a second late.
    stage.Run(1.0f);
    EXPECT_THAT(Shown(panel.errorText), testing::HasSubstr("CONNECTION LOST</color>\n\n'ServerTimeout'"));
    EXPECT_EQ(Shown(panel.debugText), "(hidden)");
    // After the loss a press goes from Performance straight to Network, and the next one to None,
    // passing over the pages between and after.
    Cycle();
    stage.Run(1.0f);
    EXPECT_EQ(panel.visibleMode, Mode::Network);
    EXPECT_NE(Shown(panel.debugText), "(hidden)");
    Cycle();
    stage.Run(1.0f);
    EXPECT_EQ(panel.visibleMode, Mode::None);
    EXPECT_EQ(Shown(panel.debugText), "(hidden)");
    EXPECT_NE(Shown(panel.errorText), "(hidden)") << "the red screen stays";
}

TEST_F(Panel, TheStatsPanelFillsOnlyItsChosenLines) {
    Network::Client().SetOffline(true);
    GameStatsUI& stats = stage.Add<GameStatsUI>(R"({"GameStatsUI": {"showServer": false}, "children": [
        {"name": "PlayerName", "TextMesh": {}}, {"name": "Server", "TextMesh": {"text": "as it was"}},
        {"name": "Room", "TextMesh": {}}, {"name": "Traffic", "TextMesh": {}}]})");
    stage.Step(2);
    const auto line = [&](std::string_view name) {
        return stats.GetObject().Find(name)->GetComponent<TextMesh>()->Text();
    };
    // A line that is switched off keeps the text it was authored with; it is not blanked.
    EXPECT_EQ(line("Server"), "as it was");
    EXPECT_EQ(line("Room"), "No room");
    EXPECT_EQ(line("Traffic"), "Bytes In: 0 Bytes Out: 0");
}

class Harness : public testing::Test {
protected:
    // The remote points are spliced in as raw JSON, so an empty array gives a harness with a local
    // point and no remote one. Bodies spawn after 0.5 seconds and messages take 0.25. With the
    // random part at zero, tests can look at a known moment on either side of an event.
    NetworkEmulation& AddHarness(std::string_view remotePoints = R"(["/There"])") {
        return stage.Add<NetworkEmulation>(fmt::format(R"({{"name": "Harness", "NetworkEmulation": {{
            "characterPrefab": "@Player/Avatar", "spawnDelay": 0.5, "minLatency": 0.25, "randomLatency": 0,
            "spawnPointsLocal": ["/Here"], "spawnPointsRemote": {}, "cameraRig": "/Rig",
            "centerEyeAnchor": "/Rig/Eye", "leftHandAnchor": "/Rig/Left", "rightHandAnchor": "/Rig/Right"}},
            "children": [{{"name": "Rig", "children": [{{"name": "Eye", "position": [0, 1.7, 0]}},
                {{"name": "Left", "position": [-0.2, 1.2, 0.3]}}, {{"name": "Right", "position": [0.2, 1.2, 0.3]}}]}},
              {{"name": "Here", "SpawnPoint": {{}}}}, {{"name": "There", "position": [3, 0, 0], "SpawnPoint": {{}}}}]}})",
                                                       remotePoints));
    }

    Stage stage;
};

TEST(HarnessScene, StandsTheCopyBeforeThePlayerFacingIt) {
    Stage stage;
    stage.Load("harness");
    stage.Run(4.0f);
    const std::vector<Ref<NetworkEmulation>> harnesses = Scenes::FindAll<NetworkEmulation>();
    ASSERT_EQ(harnesses.size(), 1u);
    const NetworkEmulation& harness = *harnesses.front();
    ASSERT_TRUE(harness.spawned && harness.trackedBodyRemote && Camera::Main());
    // The player's own spawn must not take the copy's place, or the copy stands inside the player.
    const Object& eye = Camera::Main()->GetObject();
    const Vec3 toCopy = harness.trackedBodyRemote->GetObject().Position() - eye.Position();
    // Both directions are flattened so that differences in height do not count. A dot product
    // above 0.9 allows about 26 degrees to either side.
    EXPECT_GT(Length(Flattened(toCopy)), 2.0f);
    EXPECT_GT(Dot(Normalized(Flattened(toCopy)), Normalized(Flattened(eye.Forward()))), 0.9f)
        << "in front of the player";
    EXPECT_LT(Dot(harness.trackedBodyRemote->GetObject().Forward(), Normalized(Flattened(toCopy))), -0.9f)
        << "facing the player";
}

TEST_F(Harness, TheRemoteCopySpawnsAndFollowsTheHandsOneDelayLate) {
    NetworkEmulation& harness = AddHarness();
    stage.Step();
    ASSERT_TRUE(harness.trackedBodyLocal && harness.trackedBodyRemote);
    EXPECT_EQ(harness.trackedBodyLocal->GetObject().Name(), "TrackedBody LOCAL");
    EXPECT_EQ(harness.trackedBodyRemote->GetObject().Name(), "TrackedBody REMOTE");
    EXPECT_FALSE(harness.trackedBodyRemote->GetComponent<NetView>()) << "nothing ties the copies to a room";
    EXPECT_TRUE(harness.leftHandAttachPoint && harness.rightHandAttachPoint);

    // The local body spawns at 0.5 seconds and the copy at 0.75. This check falls at about 0.55,
    // between the two, and the next at about 0.85, after both.
    stage.Run(0.55f);
    EXPECT_TRUE(harness.spawned);
    EXPECT_TRUE(harness.trackedBodyLocal->spawned);
    EXPECT_FALSE(harness.trackedBodyRemote->spawned) << "the remote spawn waits one delay";
    stage.Run(0.3f);
    EXPECT_TRUE(harness.trackedBodyRemote->spawned);

    // Without interpolation the hand takes each received pose at once, so it can be compared with
    // an exact position.
    harness.trackedBodyRemote->interpolate = false;
    // The copy holds its hands where the local body holds them, each in its own space.
    const auto remoteHand = [&] {
        return harness.trackedBodyRemote->GetObject().InverseTransformPoint(
            harness.trackedBodyRemote->leftHandProxy->Position());
    };
    const auto localHand = [&] {
        return harness.trackedBodyLocal->GetObject().InverseTransformPoint(harness.leftHandAnchor->Position());
    };
    harness.leftHandAnchor->SetLocalPosition(Vec3(-0.4f, 1.5f, 0.2f));
    // Taken now as a plain value, so it still holds this pose after the anchor is moved again
    // below.
    const Vec3 moved = localHand();
    // After 0.2 seconds the move is still under way, as the delay is 0.25; after 0.6 in all it has
    // arrived.
    stage.Run(0.2f);
    EXPECT_THAT(remoteHand(), testing::Not(IsNear(moved, 0.01f)));
    stage.Run(0.4f);
    EXPECT_THAT(remoteHand(), IsNear(moved, 0.01f));

    // With reading off, the second move must not show, even though one second is four times the
    // delay.
    harness.readStream = false;
    harness.leftHandAnchor->SetLocalPosition(Vec3(0.1f, 1.0f, 0.5f));
    stage.Run(1.0f);
    EXPECT_THAT(remoteHand(), IsNear(moved, 0.01f)) << "frozen in the last received pose";

    harness.RespawnBodies();
    EXPECT_EQ(harness.spawnPointIndex, 0) << "one pair of points: back to the same";
}

TEST_F(Harness, KeyRRecentresBothBodiesTheCopyOneDelayLateAndTogglesTheStream) {
    NetworkEmulation& harness = AddHarness();
    stage.Run(1.0f);
    ASSERT_TRUE(harness.trackedBodyRemote->spawned);
    // Chosen to differ from the copy's 1.78, so that its arrival can be seen.
    harness.cameraHeight = 1.5f;
    DeskInput input;
    input.Press(KeyCode::R);
    Keys::Feed(input);
    stage.Step();
    // Empty input releases the key, so the frames that follow do not see it held.
    Keys::Feed({});
    EXPECT_FALSE(harness.readStream);
    EXPECT_EQ(harness.trackedBodyRemote->cameraHeight, 1.78f) << "not yet";
    // The new height arrives although the same key press has just turned the stream off:
    // recentring does not depend on reading poses.
    stage.Run(0.3f);
    EXPECT_EQ(harness.trackedBodyRemote->cameraHeight, 1.5f);
}

/// A click of the left mouse button this frame, at a point of the 1280 by 720 window given from its top left.
void ClickAt(Stage& stage, Vec2 fromTopLeft) {
    DeskInput input;
    // The cursor is measured from the bottom, so a point 67 from the top is fed in as 653.
    input.cursor = {fromTopLeft.x, 720.0f - fromTopLeft.y};
    input.Press(KeyCode::MouseLeft);
    Keys::Feed(input);
    // The step has to lie between press and release, or no frame would see the button down.
    stage.Step();
    Keys::Feed({});
}

// The harness's buttons stand at the window's top right, one a line: the heading, the stream, Kill, Respawn.
constexpr Vec2 kKillButton{1178, 12 + 2.5f * 22};
constexpr Vec2 kRespawnButton{1178, 12 + 3.5f * 22};

TEST_F(Harness, TheButtonsDoNothingBeforeTheBodiesSpawn) {
    NetworkEmulation& harness = AddHarness();
    // Both clicks come well before the spawn at 0.5 seconds. They must be dropped, not kept for
    // later, so both bodies are alive after a full second.
    ClickAt(stage, kKillButton);
    ClickAt(stage, kRespawnButton);
    stage.Run(1.0f);
    ASSERT_TRUE(harness.trackedBodyLocal->spawned && harness.trackedBodyRemote->spawned);
    EXPECT_TRUE(harness.trackedBodyLocal->isAlive && harness.trackedBodyRemote->isAlive);
    EXPECT_FALSE(stage.log.Contains("Trying to kill"));
}

TEST(HarnessScene, TheKillAndRespawnButtonsReachTheCopyOneDelayLate) {
    Stage stage;
    stage.Boot("harness");
    ASSERT_TRUE(stage.RunUntil([] { return Stage::Arrived("harness"); }, 20.0f));
    const Ref<NetworkEmulation> harness = Scenes::Find<NetworkEmulation>();
    ASSERT_TRUE(harness);
    // Waits for the copy and not just for the harness's own flag, because the copy comes to life
    // one delay later.
    ASSERT_TRUE(stage.RunUntil([&] { return harness->spawned && harness->trackedBodyRemote->isAlive; }, 5.0f));

    // Kill's height mirrored, 653 from the top: the place a click would reach if top and bottom
    // were confused.
    ClickAt(stage, {kKillButton.x, 720.0f - kKillButton.y});
    stage.Step();
    EXPECT_TRUE(harness->trackedBodyLocal->isAlive && harness->trackedBodyRemote->isAlive)
        << "a click where the button is not does nothing";

    ClickAt(stage, kKillButton);
    stage.Step();
    // The delay applies to the copy alone, so right after the click the two bodies disagree.
    EXPECT_FALSE(harness->trackedBodyLocal->isAlive) << "the player's own body at once";
    EXPECT_TRUE(harness->trackedBodyRemote->isAlive);
    EXPECT_TRUE(stage.RunUntil([&] { return !harness->trackedBodyRemote->isAlive; }, 0.5f)) << "the copy after a delay";

    ClickAt(stage, kRespawnButton);
    stage.Step();
    EXPECT_TRUE(harness->trackedBodyLocal->isAlive);
    EXPECT_TRUE(stage.RunUntil([&] { return harness->trackedBodyRemote->isAlive; }, 0.5f));
}

TEST_F(Harness, HandPosesCycleBackToThePlayersOwnAndItemsNeedTheirTemplates) {
    NetworkEmulation& harness = AddHarness();
    stage.Run(1.0f);
    harness.CyclePose();
    EXPECT_TRUE(stage.log.Contains("HAND GRIP = ClosedFist"));
    // There are 13 poses. The first press selected index 0, and these twelve more bring it to 12;
    // -1 stands for no forced pose.
    for (int press = 2; press <= 13; ++press) harness.CyclePose();
    EXPECT_EQ(harness.poseIndex, 12);
    harness.CyclePose();
    EXPECT_EQ(harness.poseIndex, -1) << "the fourteenth press gives the hands back to the controllers";

    // The harness was made without templates for weapons and cards, so each call logs an error and
    // adds nothing to its list.
    harness.GiveWeapons();
    EXPECT_TRUE(stage.log.Contains("[ERROR] weaponPrefab needs to be assigned!"));
    harness.GiveCards();
    EXPECT_TRUE(stage.log.Contains("[ERROR] playingCardPrefab needs to be assigned!"));
    EXPECT_TRUE(harness.weapons.empty() && harness.playingCards.empty());
    stage.ExpectFaults(0);
}

TEST_F(Harness, AHandThatMeetsAnothersLocksTheCopysHandOncePerMeetingAndHalfSecond) {
    NetworkEmulation& harness = AddHarness();
    stage.Run(1.0f);
    const AnchorTest& test = stage.Add<AnchorTest>(R"({"AnchorTest": {"leftHand": "L", "rightHand": "R"},
        "children": [{"name": "L", "position": [-0.3, 1.2, 0.4]}, {"name": "R", "position": [0.3, 1.2, 0.4]}]})");
    Object& other = stage.Add(R"({"AttachPoint": {"pointType": "LeftHandAnchor"}})");
    const Ref<TrackedBodyNetworked> copy = harness.trackedBodyRemote;
    stage.Step();
    ASSERT_EQ(test.character(), copy);
    // Takes the other hand far away, waits, and brings it back to 0.05 above the left test hand,
    // so that each call is a new meeting. The right test hand is 0.6 away from it and is not met.
    const auto meetAfter = [&](float secs) {
        other.SetPosition({5, 0, 0});
        stage.Run(secs);
        other.SetPosition({-0.3f, 1.25f, 0.4f});
        stage.Step();
        return copy->leftHandLocked();
    };
    EXPECT_FALSE(copy->leftHandLocked() || copy->rightHandLocked());
    EXPECT_TRUE(meetAfter(0.0f));
    EXPECT_FALSE(copy->rightHandLocked());
    // By now the first lock has run out, and the other hand has not moved, so nothing may renew
    // it.
    stage.Run(0.6f);
    EXPECT_FALSE(copy->leftHandLocked()) << "the same hand, still there, is not met again";
    EXPECT_TRUE(meetAfter(0.1f));
    stage.Run(0.2f);
    // The last meeting was about 0.3 seconds ago. The earlier lock has ended by then, and the new
    // meeting comes too soon to set another.
    EXPECT_FALSE(meetAfter(0.1f)) << "within half a second of the last";
    EXPECT_EQ(Camera::Main() ? Camera::Main()->nearClip : 0.25f, 0.25f);
}

TEST_F(Harness, AMissingSpawnPointIsLoggedAndNothingSpawns) {
    // The local list still has its point, but a spawn needs one from each list at the same index,
    // so neither body appears.
    NetworkEmulation& harness = AddHarness("[]");
    stage.Run(1.0f);
    EXPECT_TRUE(stage.log.Contains("[NetworkEmulation] no spawn point 0 for both bodies"));
    EXPECT_FALSE(harness.spawned);
    EXPECT_FALSE(harness.trackedBodyLocal->spawned);
    stage.ExpectFaults(0);
}

TEST(TestScripts, HandPosesWrapAndTheLaserNeverOutlivesItsFrame) {
    Stage stage;
    TestHandPose& poser = stage.Add<TestHandPose>(R"({"AvatarBody": {}, "TestHandPose": {}})");
    poser.NextPose();
    EXPECT_EQ(TestHandPose::handPoses[std::size_t(poser.idx)], HandPose::Open);
    // Thirteen more presses return to the pose of the first one, so the cycle is 13 long. The
    // harness needs 14 because it has an extra stop without a pose.
    for (int press = 2; press <= 14; ++press) poser.NextPose();
    EXPECT_EQ(TestHandPose::handPoses[std::size_t(poser.idx)], HandPose::Open) << "the fourteenth press";

    // Without an AvatarBody on its object the script logs the problem and disables itself, but it
    // is not removed.
    const Ref<TestHandPose> lonely = &stage.Add<TestHandPose>(R"({"TestHandPose": {}})");
    EXPECT_TRUE(stage.log.Contains("You need to put TestHandPose script on the object that has the TrackedBody"));
    EXPECT_FALSE(lonely->IsEnabled());

    // Held as Refs because the objects are about to be destroyed; a Ref turns empty then, where a
    // plain reference would dangle.
    const Ref<Object> laser =
        &stage.Add(R"({"name": "Laser", "MeshRenderer": {"mesh": "Hands/Fence"}, "DebugLaser": {}})");
    const Ref<Object> bare = &stage.Add(R"({"name": "Bare", "DebugLaser": {}})");
    EXPECT_TRUE(stage.log.Contains("[DebugLaser] missing renderer on Bare"));
    stage.Step();
    EXPECT_FALSE(laser) << "gone by the end of its first frame";
    EXPECT_FALSE(bare);
}

TEST(TestScripts, ParticleRowsAreReusedOnceBuilt) {
    Stage stage;
    stage.DefineTemplate("Test/Spark", R"({"name": "Spark"})");
    stage.DefineTemplate("Test/Smoke", R"({"name": "Smoke"})");
    ParticleTester& tester = stage.Add<ParticleTester>(R"({"ParticleTester": {"displayText": "/Label",
        "particles": ["@Test/Spark", "@Test/Smoke"]}, "children": [{"name": "Label", "TextMesh": {}}]})");
    stage.Step();
    // Each template gets a parent of its own, and just the selected one's parent is active.
    ASSERT_EQ(tester.parents.size(), 2u);
    EXPECT_EQ(tester.parents[0]->Name(), "Spark parent");
    EXPECT_FALSE(tester.parents[1]->IsActiveSelf());
    EXPECT_EQ(tester.displayText->Text(), "Spark");
    EXPECT_EQ(tester.rowList[0].size(), 20u);

    // The first Spawn adds row 1 next to the starting row 0, Remove puts it away, and the second
    // Spawn brings that same row back.
    tester.Spawn(10);
    tester.Remove();
    tester.Spawn(10);
    EXPECT_TRUE(stage.log.Contains("[ParticleTester] Reactivating row 1"));
    EXPECT_EQ(tester.rowList.size(), 2u) << "no third row was built";
    EXPECT_THAT(tester.rowList[1][3]->Position(), IsNear(Vec3(0.0f, 2.0f, -3.0f)));

    // One step back from index 0 wraps to 1, the last of the two, and the active parent and the
    // label change with it.
    tester.Advance(-1);
    EXPECT_EQ(tester.index, 1) << "back from the first to the last";
    EXPECT_EQ(tester.displayText->Text(), "Smoke");
    EXPECT_TRUE(tester.parents[1]->IsActiveSelf());
    EXPECT_FALSE(tester.parents[0]->IsActiveSelf());
}

}  // namespace
}  // namespace qh
