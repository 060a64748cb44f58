/*
 * Draws a scrolling graph of frame times over the camera's picture. The pre-cull event marks when
 * rendering starts, a routine at the end of each frame stores one sample in a ring buffer, and the
 * rendered event turns the buffer into bars, digits and a label texture. Sizes are worked out in
 * picture pixels and scaled to the overlay's 0 to 1 range last. OnStart must have made the buffer
 * and materials before anything is drawn. A small demo component that switches between three
 * cameras follows at the end.
 */
#include "game/presentation/debug/fps_graph.h"

#include <cmath>
#include <string_view>

#include "engine/audio/audio_source.h"
#include "engine/base/system/memory_stats.h"
#include "engine/render/components/camera.h"
#include "engine/render/graphics.h"
#include "engine/scene/routine.h"
#include "engine/scene/time.h"
#include "engine/xr/headset.h"
#include "game/app/game_settings.h"

namespace qh {
namespace {

// 1/90 of a second, used for the first sample, which has no earlier one to measure from.
constexpr float kFirstFrameSecs = 0.011111111f;
constexpr int kForcedFrameRate = 60;
constexpr float kFullGraphFps = 120.0f;
constexpr float kBytesToMegabytes = 0.000001f;
constexpr int kDigitWidth = 3;
constexpr int kGlyphRows = 5;

// Glyphs as rows from the top, '#' lit. Digits are 3 wide and 5 high, letters 3 (the "m" 5) wide and 4 high.
constexpr std::string_view kDigits[10][kGlyphRows] = {
    {"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"}, {".#.", "#.#", "..#", ".#.", "###"},
    {"##.", "..#", ".#.", "..#", "##."}, {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "##.", "..#", "##."},
    {".##", "#..", "###", "#.#", "###"}, {"###", "..#", ".#.", ".#.", ".#."}, {"###", "#.#", "###", "#.#", "###"},
    {"###", "#.#", "###", "..#", "##."},
};
constexpr std::string_view kFps[] = {".##.###..##", "###.#.#.##.", ".#..###..##", ".#..#...##."};
constexpr std::string_view kMb[] = {"####.#...", "#.#.#.###", "#.#.#.#.#", "#.#.#.###"};
// "other" from column 9, "cpu" from 42, "render" from 69; the top row holds only the top of the "t".
constexpr std::string_view kKeys[] = {
    ".............#.................................................................................",
    ".........###.###.#...###.##..............###.###.#.#...................##..###.##..###.###.##..",
    ".........#.#..#..###.#.#.#.#............#...#.#.#.#...................#.#.#.#.#.#.#.#.#.#.#.#.",
    ".........#.#..#..#.#.##..#..............#...###.#.#...................#...##..#.#.#.#.##..#...",
    ".........###..##.#.#..##.#...............##.#...###...................#....##.#.#.###..##.#...",
};

bool Lit(const std::string_view* rows, int height, int column, int row) {
    // Glyph rows are stored from the top while y counts from the bottom, so row 0 reads the last
    // string.
    const std::string_view line = rows[height - 1 - row];
    return column < int(line.size()) && line[column] == '#';
}

/// 0 at 120 frames a second or faster, the whole graph at none.
float BarFraction(float secs) {
    // Written as a negation so that NaN is caught along with zero and negative times, which would
    // otherwise reach the division.
    if (!(secs > 0.0f)) return 0.0f;
    // At 1/60 s the rate is 60, half of 120, so the bar fills half the graph; at 1/30 s it fills
    // three quarters.
    return 1.0f - Clamp01((1.0f / secs) / kFullGraphFps);
}

// The ones digit with any fraction dropped: 12.7 gives 2.
int Digit(float value) {
    return int(std::fmod(value, 10.0f));
}

}  // namespace

void FPSGraph::Describe(Type<FPSGraph>& type) {
    QH_FIELDS(type, frameBufferSize, graphScale, graphOffset, depth, CpuColor, RenderColor, OtherColor, lineColor,
              darkenedBack, darkenedBackWhole, colorEmpty);
}

Color FPSGraph::RateColor(float fps, int targetFrameRate) {
    // The limits are rounded down. For a target of 60, green starts at 54 and yellow at 45.
    if (fps >= std::floor(0.9f * float(targetFrameRate))) return kGreen;
    if (fps >= std::floor(0.75f * float(targetFrameRate))) return kYellow;
    return kRed;
}

void FPSGraph::OnStart() {
    // A developer's overlay: a player sees it only when the settings let debug information show.
    if (!GameSettings::GetBool(GameSettings::allow_debug_info)) return SetEnabled(false);
    // At least one entry, because Sample takes the index modulo the size. The field is then set to
    // the real size, as the graph's width and the texture depend on it.
    frameData.assign(std::size_t(std::max(frameBufferSize, 1)), FrameData{});
    frameBufferSize = int(frameData.size());
    mat = std::make_shared<Material>(Shader::Find("Overlay"));
    texMat = std::make_shared<Material>(Shader::Find("Transparent/FPS Graph"));
    fpsColors = {RenderColor, CpuColor, OtherColor};
    // The darker shades colour the foot of each bar and the shadows in the key. Both arrays share
    // the order render, CPU, other.
    for (std::size_t i = 0; i < fpsColors.size(); ++i) fpsColorsTo[i] = fpsColors[i] * 0.7f;
    const glm::ivec2 eye = Headset::EyeTextureSize();
    screenWidth = float(eye.x);
    screenHeight = float(eye.y);
    Headset::Settings().targetFrameRate = kForcedFrameRate;
    Log::Error("target frame rate = {}", Headset::Settings().targetFrameRate);
    StartRoutine(Sampling());
}

// The subscriptions follow the enabled state, so when OnStart disables the component the camera
// stops calling it.
void FPSGraph::OnEnable() {
    if (const Ref<Camera> camera = GetComponent<Camera>()) {
        camera->OnPreCull.Subscribe(this, &FPSGraph::OnPreCull);
        camera->OnRendered.Subscribe(this, &FPSGraph::Draw);
    }
}

void FPSGraph::OnDisable() {
    if (const Ref<Camera> camera = GetComponent<Camera>()) {
        camera->OnPreCull.Unsubscribe(this);
        camera->OnRendered.Unsubscribe(this);
    }
}

Routine FPSGraph::Sampling() {
    // Deactivation ends the routine for good.
    for (;;) {
        // Waits until the frame has been rendered, so that the time since the pre-cull event
        // covers the rendering.
        co_await EndOfFrame();
        Sample();
    }
}

void FPSGraph::OnPreCull(Camera&) {
    const float now = Time::Real();
    // With several pre-cull events in a frame, the latest one at a new time counts as the start.
    if (now > lastGpuStartTime) gpuStartTime = lastGpuStartTime = now;
}

void FPSGraph::Sample() {
    if (frameData.empty()) return;
    // A negative index means that no sample has been stored yet.
    const int prev = dataIdx;
    dataIdx = (dataIdx + 1) % int(frameData.size());
    FrameData& sample = frameData[std::size_t(dataIdx)];
    const float now = Time::Real();
    // Reads the previous time before this sample's own is written below. In a buffer of one entry
    // both are the same element, so the order matters.
    sample.frameTime = prev < 0 ? kFirstFrameSecs : now - frameData[std::size_t(prev)].time;
    // Everything from pre-cull to the end of the frame counts as rendering and the rest as CPU. In
    // a frame of 16 ms with pre-cull 6 ms before its end, that is 6 and 10.
    sample.gpuTime = now - gpuStartTime;
    sample.cpuTime = sample.frameTime - sample.gpuTime;
    sample.gcFrame = false;
    sample.time = now;
    ++frameCount;

    // Averages are updated about once a second, and not within the first second of game time.
    if (Time::Now() <= 1.0f || now - collectionStartTime < 1.0f) return;
    // The frames counted over about a second serve as the rate. Zero means no average yet; after
    // that the new count has half the weight, so 60 followed by 50 gives 55.
    avgFps = avgFps == 0.0f ? float(frameCount) : (avgFps + float(frameCount)) / 2.0f;
    collectionStartTime = now;
    frameCount = 0;
    const float megabytes = float(MemoryStats::AllocatedBytes()) * kBytesToMegabytes;
    avgMem = avgMem == 0.0f ? megabytes : (megabytes + avgMem) / 2.0f;
}

void FPSGraph::AddQuad(Mesh& quads, Vec2 from, Vec2 to, Color bottom, Color top) {
    quads.AddQuad(
        {Vec3(from.x, from.y, depth), Vec3(from.x, to.y, depth), Vec3(to.x, to.y, depth), Vec3(to.x, from.y, depth)});
    // The corners go in as bottom left, top left, top right, bottom right, so the first and last
    // of the four take the bottom colour.
    const std::size_t first = quads.colors.size() - 4;
    quads.colors[first] = quads.colors[first + 3] = bottom;
    quads.colors[first + 1] = quads.colors[first + 2] = top;
}

void FPSGraph::AddPixel(int x, int y, Color color) {
    // Coordinates are graph pixels counted from pos, so BuildQuads must set pos before any digit
    // is added.
    const Vec2 corner = pos + graphScale * Vec2(float(x), float(y));
    AddQuad(digits, corner, corner + Vec2(graphScale), color, color);
}

// Right-aligned in three places, each four columns apart, with leading zeros left out: 7 appears
// alone at x + 8, while 205 keeps its middle zero. Thousands are dropped.
void FPSGraph::DrawNumber(int number, int x, int y, Color color) {
    const float n = float(number);
    const int hundreds = Digit(n * 0.01f);
    const int tens = Digit(n * 0.1f);
    const int digits[] = {hundreds, tens, number % 10};
    for (int place = 0; place < 3; ++place) {
        if (place == 0 && hundreds == 0) continue;
        if (place == 1 && hundreds == 0 && tens == 0) continue;
        DrawDigit(digits[place], x + 4 * place, y, color);
    }
}

void FPSGraph::DrawDigit(int digit, int x, int y, Color color) {
    for (int k = 0; k < kDigitWidth; ++k)
        for (int j = 0; j < kGlyphRows; ++j)
            if (Lit(kDigits[digit], kGlyphRows, k, j)) AddPixel(x + k, y + j, color);
}

void FPSGraph::BuildQuads() {
    quads.Clear();
    digits.Clear();
    const float width = graphScale * float(frameBufferSize);
    pos = {graphOffset.x + screenWidth / 2.0f - width / 2.0f, graphOffset.y + screenHeight / 2.0f - graphHeight / 2.0f};
    const float top = pos.y + graphHeight * graphScale;
    // Leaves eight rows below the graph for the key and the memory figure.
    const float bottom = pos.y - 8.0f * graphScale;
    AddQuad(quads, {pos.x, bottom}, {pos.x + width, top}, darkenedBackWhole, darkenedBackWhole);

    const int count = int(frameData.size());
    for (int i = 1; i <= count; ++i) {
        // Runs from the oldest sample at the left to the newest at the right. With 4 entries and
        // the newest at 1, the order is 2, 3, 0, 1. Adding count keeps the index from going
        // negative before the first sample.
        const FrameData& sample = frameData[std::size_t((i + dataIdx + count) % count)];
        // Entries that have not been filled yet leave a gap.
        if (sample.frameTime == 0.0f) continue;
        const float left = pos.x + graphScale * float(i - 1);
        const float right = pos.x + graphScale * float(i);
        const float cpuTop = pos.y + (top - pos.y) * BarFraction(sample.cpuTime);
        const float frameTop = pos.y + (top - pos.y) * BarFraction(sample.frameTime);
        AddQuad(quads, {left, pos.y}, {right, cpuTop}, fpsColorsTo[1], fpsColors[1]);
        // The render band sits on the CPU band and ends at the height of the whole frame. Heights
        // follow the rate, not the time: a CPU time of 1/60 s in a frame of 1/30 s fills half the
        // graph, and the equal render time just a quarter.
        AddQuad(quads, {left, cpuTop}, {right, frameTop}, fpsColorsTo[0], fpsColors[0]);
        if (sample.gcFrame) AddQuad(quads, {left, pos.y - 2.0f * graphScale}, {right, pos.y}, kRed, kRed);
    }

    DrawNumber(int(std::floor(avgFps)), 1, 0, RateColor(avgFps, Headset::Settings().targetFrameRate));

    // Tens, ones and tenths of the megabytes; the hundreds do not fit beside the label.
    const int whole = int(std::floor(avgMem));
    const int tenths = int(std::floor((avgMem - float(whole)) * 10.0f)) % 10;
    // Pairs of column and digit. An average of 123.5 draws 2, 3 and 5.
    const int memoryDigits[][2] = {{96, (whole / 10) % 10}, {100, whole % 10}, {106, tenths}};
    for (auto [x, digit] : memoryDigits) DrawDigit(digit, x, -7, CpuColor);
    // The decimal point, a single pixel between the ones and the tenths.
    AddPixel(104, -7, CpuColor);
    quads.Changed();
    digits.Changed();
}

// Paints the parts that do not change: guide lines, scale labels and key. Draw calls it once, on
// its first run, and the live figures are drawn separately as quads.
void FPSGraph::BuildTexture() {
    const int width = frameBufferSize;
    const int height = int(graphHeight);
    graphTexture = std::make_shared<Texture>(width, height);
    graphTexture->filter = Texture::Filter::Nearest;
    graphTexture->wrap = Texture::Wrap::Clamp;
    Texture& texture = *graphTexture;
    // The end column and end row are not painted.
    const auto fill = [&](int x0, int x1, int y0, int y1, Color color) {
        for (int x = x0; x < x1; ++x)
            for (int y = y0; y < y1; ++y) texture.SetPixel(x, y, color);
    };
    fill(0, width, 0, height, colorEmpty);
    // Guide lines for 30, 60 and 90 frames a second from the top down, since slower frames make
    // taller bars. They start to the right of the label boxes.
    for (int row : {99, 54, 31}) fill(28, width, row, row + 1, lineColor);
    for (int row : {26, 49, 91}) fill(0, 27, row, row + 9, darkenedBack);

    const auto glyph = [&](const std::string_view* rows, int rowCount, int x, int y) {
        for (int k = 0; k < int(rows[0].size()); ++k)
            for (int j = 0; j < rowCount; ++j)
                if (Lit(rows, rowCount, k, j)) texture.SetPixel(x + k, y + j, kWhite);
    };
    // Writes a multiple of ten in the last two of three places, lined up as DrawNumber would have
    // it.
    const auto number = [&](int tens, int x, int y) {
        glyph(kDigits[tens], kGlyphRows, x + 4, y);
        glyph(kDigits[0], kGlyphRows, x + 8, y);
    };
    number(3, 1, 93);
    number(6, 1, 51);
    number(9, 1, 28);
    // Three of these stand beside the scale labels; the one at row 8 belongs to the live average.
    for (int row : {29, 52, 94, 8}) glyph(kFps, 4, 14, row);

    // Clears the key's rows to transparent, so it must come before the glyphs written there.
    fill(0, width, 1, 8, Color(1.0f, 1.0f, 1.0f, 0.0f));
    glyph(kKeys, kGlyphRows, 0, 1);
    glyph(kMb, 4, 111, 1);
    for (std::size_t i = 0; i < keyOffX.size(); ++i) {
        // The shadow goes in first, one pixel right and down, and the brighter square then covers
        // most of it.
        fill(keyOffX[i] + 1, keyOffX[i] + 6, 0, 3, fpsColorsTo[i]);
        fill(keyOffX[i], keyOffX[i] + 5, 1, 4, fpsColors[i]);
    }
    texture.Changed();
    texMat->SetTexture(graphTexture);
}

void FPSGraph::Draw(Camera& camera) {
    if (!mat || !texMat) return;
    // A desk window is not shaped like an eye's image; graph pixels stay square in it.
    if (camera.aspect > 0.0f) screenHeight = screenWidth / camera.aspect;
    if (!graphTexture) BuildTexture();
    // Sets pos and empties the bar and digit meshes, so it has to come before the corners below
    // are worked out.
    BuildQuads();

    const float top = pos.y + graphHeight * graphScale;
    const float right = pos.x + graphScale * float(frameBufferSize);
    labels.Clear();
    labels.AddQuad({Vec3(pos.x, pos.y - 8.0f * graphScale, depth), Vec3(pos.x, top, depth), Vec3(right, top, depth),
                    Vec3(right, pos.y - 8.0f * graphScale, depth)});

    // The overlay runs from 0 to 1 across the picture.
    const Vec3 toPicture(1.0f / std::max(screenWidth, 1.0f), 1.0f / std::max(screenHeight, 1.0f), 1.0f);
    // The meshes are rebuilt for each drawing, so the scaling is not applied twice to the same
    // corners. The sizes are held to at least 1, which avoids dividing by zero.
    for (Vec3& corner : quads.positions) corner *= toPicture;
    for (Vec3& corner : digits.positions) corner *= toPicture;
    for (Vec3& corner : labels.positions) corner *= toPicture;
    quads.Changed();
    digits.Changed();
    labels.Changed();
    // The bars go first, so that the digits and labels lie over them.
    Graphics::DrawOverlay(quads, *mat);
    Graphics::DrawOverlay(digits, *mat);
    Graphics::DrawOverlay(labels, *texMat);
}

void FPSExampleMultiCam::Describe(Type<FPSExampleMultiCam>& type) {
    QH_FIELDS(type, cameras);
}

void FPSExampleMultiCam::Show(int index, bool show) {
    // An index past the end or an empty slot is passed over, so the list may hold fewer than three
    // cameras.
    if (index >= int(cameras.size()) || !cameras[std::size_t(index)]) return;
    Camera& camera = *cameras[std::size_t(index)];
    camera.SetEnabled(show);
    // The listener goes with its camera, so hearing moves along with the view.
    if (const Ref<AudioListener> listener = camera.GetComponent<AudioListener>()) listener->SetEnabled(show);
}

void FPSExampleMultiCam::OnStart() {
    Headset::Settings().targetFrameRate = kForcedFrameRate;
    Show(1, false);
    Show(2, false);
}

void FPSExampleMultiCam::OnFrame() {
    if (cameraSwitchIter > 5.0f) {
        cameraSwitchIter = 0.0f;
        Show(cameraIter, false);
        // Goes round the first three slots: 0, 1, 2, then 0 again. The old camera is hidden before
        // this step and the new one shown after it, because both calls use the same index.
        cameraIter = (cameraIter + 1) % 3;
        Log::Info("Switching to Camera{}", cameraIter);
        Show(cameraIter, true);
    }
    cameraSwitchIter += Time::Delta();
}

}  // namespace qh
