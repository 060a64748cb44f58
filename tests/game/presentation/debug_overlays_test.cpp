#include <map>

#include "engine/render/camera.h"
#include "engine/render/render.h"
#include "engine/xr/headset.h"
#include "game/presentation/debug/fps_graph.h"
#include "support/stage.h"

namespace qh {
namespace {

class Graph : public testing::Test {
protected:
    FPSGraph& AddGraph() {
        FPSGraph& graph = stage.Add<FPSGraph>(R"({"Camera": {}, "FPSGraph": {}})");
        graph.screenWidth = graph.screenHeight = 1000.0f;
        return graph;
    }

    /// Heights of the bars' CPU and render parts, as fractions of the graph, oldest first.
    static std::vector<float> BarTops(const FPSGraph& graph) {
        std::vector<float> tops;
        const float height = graph.graphHeight * graph.graphScale;
        // The backing comes first; each bar is a CPU quad and a render quad, and the numbers follow.
        for (std::size_t quad = 1; quad * 4 + 3 < graph.quads.positions.size(); ++quad) {
            const Vec3 upperRight = graph.quads.positions[quad * 4 + 2];
            const Vec3 lowerLeft = graph.quads.positions[quad * 4];
            if (lowerLeft.y < graph.pos.y - 0.5f || upperRight.x - lowerLeft.x != graph.graphScale) break;
            tops.push_back((upperRight.y - graph.pos.y) / height);
        }
        return tops;
    }

    /// The graph pixels lit by the numbers, as their columns.
    static std::vector<int> LitColumns(const FPSGraph& graph, std::size_t firstQuad) {
        std::vector<int> columns;
        for (std::size_t v = firstQuad * 4; v < graph.quads.positions.size(); v += 4)
            columns.push_back(int(std::round((graph.quads.positions[v].x - graph.pos.x) / graph.graphScale)));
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
    graph.dataIdx = -1;
    graph.BuildQuads();
    EXPECT_TRUE(BarTops(graph).empty()) << "nothing is drawn before the first sample";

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
        graph.frameData[0] = {1.0f, c.frameTime, c.frameTime - c.cpuTime, c.cpuTime, false};
        graph.dataIdx = 0;
        graph.BuildQuads();
        ASSERT_EQ(BarTops(graph).size(), 2u) << c.frameTime;
        EXPECT_NEAR(BarTops(graph)[0], c.cpuTop, 1e-4f) << c.frameTime;
        EXPECT_NEAR(BarTops(graph)[1], c.frameTop, 1e-4f) << c.frameTime;
    }

    graph.frameData.assign(120, {});
    graph.dataIdx = -1;
    for (int i = 0; i < 121; ++i) graph.Sample();
    EXPECT_EQ(graph.dataIdx, 0) << "the 121st sample overwrites the oldest";
    graph.frameData[0].frameTime = 1.0f / 60.0f;
    graph.frameData[0].cpuTime = 1.0f / 240.0f;
    graph.BuildQuads();
    EXPECT_NEAR(BarTops(graph).back(), 0.5f, 1e-4f) << "the newest bar is drawn on the right";
}

TEST_F(Graph, NumbersDropLeadingZerosAndTakeTheRatesColour) {
    FPSGraph& graph = AddGraph();
    const auto columnsOf = [&](int number) {
        graph.quads.Clear();
        graph.DrawNumber(number, 1, 0, kWhite);
        std::vector<int> columns = LitColumns(graph, 0);
        std::sort(columns.begin(), columns.end());
        columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
        return columns;
    };
    EXPECT_THAT(columnsOf(105), testing::ElementsAre(1, 2, 3, 5, 6, 7, 9, 10, 11));
    EXPECT_THAT(columnsOf(7), testing::ElementsAre(9, 10, 11));
    EXPECT_THAT(columnsOf(1), testing::ElementsAre(9, 10, 11)) << "the digit 1 has a foot";

    struct Case {
        float fps;
        Color color;
    };
    for (const Case& c : {Case{54, kGreen}, Case{53, kYellow}, Case{45, kYellow}, Case{44, kRed}})
        EXPECT_EQ(FPSGraph::RateColor(c.fps, 60), c.color) << c.fps;

    graph.avgFps = 0.0f;
    graph.avgMem = 153.46f;
    graph.frameData.assign(120, {});
    graph.BuildQuads();
    // Lit pixels of the memory readout, below the graph, by column.
    std::map<int, int> pixels;
    for (std::size_t v = 4; v < graph.quads.positions.size(); v += 4) {
        if (graph.quads.positions[v].y >= graph.pos.y) continue;
        const int column = int(std::round((graph.quads.positions[v].x - graph.pos.x) / graph.graphScale));
        ++pixels[column];
    }
    // 5, 3, the point and 4: the tenths are cut, not rounded up to 5, and the hundreds are left out.
    const std::map<int, int> expected{{96, 4},  {97, 3},  {98, 2},  {100, 2}, {101, 3},
                                      {102, 2}, {104, 1}, {106, 3}, {107, 1}, {108, 5}};
    EXPECT_EQ(pixels, expected);
}

}  // namespace
}  // namespace qh
