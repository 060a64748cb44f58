#pragma once

#include <array>
#include <vector>

#include "engine/render/assets/material.h"
#include "engine/render/assets/mesh.h"
#include "engine/scene/component.h"

namespace qh {

class Camera;

/// Draws over its camera the last frames as bars (a CPU part under a render part), the average frame rate and the
/// average allocated memory. It measures time itself, and forces the target frame rate to 60.
class FPSGraph : public Component {
public:
    /// One frame. Times are real seconds.
    struct FrameData {
        float time = 0.0f;
        float frameTime = 0.0f;  ///< since the previous sample; 0 marks a slot never written
        float gpuTime = 0.0f;    ///< from the start of culling to the end of the frame
        float cpuTime = 0.0f;
        bool gcFrame = false;  ///< a collection ran since the previous sample; we have no collector
    };

    static void Describe(Type<FPSGraph>& type);

    /// Green, yellow or red by the share of the target frame rate that `fps` reaches.
    static Color RateColor(float fps, int targetFrameRate);

    /// Takes the frame that has just ended into the ring.
    void Sample();
    /// Rebuilds `quads` from the ring and the averages, in screen pixels.
    void BuildQuads();
    /// Adds the quads of up to three digits, leading zeros left out, at graph pixel (x, y).
    void DrawNumber(int number, int x, int y, Color color);
    void DrawDigit(int digit, int x, int y, Color color);

    int frameBufferSize = 120;  ///< frames kept; also the label texture's width
    float graphScale = 3.0f;    ///< screen pixels per graph pixel
    Vec2 graphOffset;           ///< from the centred place, screen pixels
    float depth = 0.0f;

    float gpuStartTime = 0.0f;
    int frameCount = 0;
    float collectionStartTime = 0.0f;
    float avgFps = 0.0f;
    float avgMem = 0.0f;  ///< megabytes of 1,000,000 bytes
    int gcCollectionCount = 0;
    float lastGpuStartTime = -1.0f;
    std::vector<FrameData> frameData;
    int dataIdx = -1;
    std::shared_ptr<Material> mat;
    std::shared_ptr<Material> texMat;
    float screenWidth = 1024.0f;
    float screenHeight = 1024.0f;
    float graphHeight = 100.0f;  ///< graph pixels; also the label texture's height
    Vec2 pos;                    ///< the graph's lower left corner, screen pixels
    Color CpuColor{0.20784314f, 0.53333336f, 0.654902f, 1.0f};
    Color RenderColor{0.4392157f, 0.6117647f, 0.023529412f, 1.0f};
    Color OtherColor{1.0f, 0.0f, 0.0f, 1.0f};
    std::shared_ptr<Texture> graphTexture;
    Color lineColor{1.0f, 1.0f, 1.0f, 0.5f};
    Color darkenedBack{0.0f, 0.0f, 0.0f, 0.5f};
    Color darkenedBackWhole{0.0f, 0.0f, 0.0f, 0.5f};
    std::array<int, 3> keyOffX{61, 34, 1};  ///< legend swatches of render, CPU and other
    std::array<Color, 3> fpsColors;
    std::array<Color, 3> fpsColorsTo;
    Color colorEmpty{0.0f, 0.0f, 0.0f, 0.0f};

    /// In screen pixels after BuildQuads; drawing scales them to the picture.
    Mesh quads;   ///< the backing and the bars
    Mesh digits;  ///< the frame rate and the memory

private:
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;

    Routine Sampling();
    void OnPreCull(Camera&);
    void Draw(Camera&);
    void BuildTexture();
    void AddQuad(Mesh& mesh, Vec2 from, Vec2 to, Color bottom, Color top);
    void AddPixel(int x, int y, Color color);

    Mesh labels;  ///< one quad for the label texture
};

/// Shows three cameras in turn, five seconds each.
class FPSExampleMultiCam : public Component {
public:
    static void Describe(Type<FPSExampleMultiCam>& type);

    std::vector<Ref<Camera>> cameras;  ///< at least three, each with an audio listener
    int cameraIter = 0;
    float cameraSwitchIter = 0.0f;

private:
    void OnStart() override;
    void OnFrame() override;
    void Show(int index, bool show);
};

}  // namespace qh
