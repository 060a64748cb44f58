// Bakes which of a level's static renderers can be seen from each cell of its occlusion grid: from points on a grid
// inside every cell, at standing and kneeling eye heights, it draws the six faces of a cube with each renderer in a
// colour of its own, and lists the colours it finds.
#include <fmt/chrono.h>
#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <set>

#include "engine/base/system/files.h"
#include "engine/host/engine.h"
#include "engine/navigation/nav_surface.h"
#include "engine/render/assets/shader.h"
#include "engine/render/components/camera.h"
#include "engine/render/render.h"
#include "engine/scene/loading/scenes.h"
#include "game/game.h"
#include "game/presentation/visibility/detail_system.h"
#include "game/presentation/visibility/occlusion_system.h"
#include "game/presentation/visibility/render_helpers.h"

namespace qh {
namespace {

constexpr int kFaceSize = 128;            ///< pixels
constexpr float kSampleSpacing = 2.5f;    ///< metres between sample points, cell edges included
constexpr float kStandingHeight = 1.75f;  ///< metres above a cell's floor
constexpr float kKneelingHeight = 0.9f;
constexpr float kFaceAngle = 95.0f;  ///< degrees: a little over 90, so that the faces overlap at their seams

// One side of the cube: the direction of view, and which way is up in the picture.
struct Face {
    Vec3 forward;
    Vec3 up;
};
// The last two faces look along the vertical, where kUp would be parallel to the view and fix no
// rotation, so they take kForward as their up.
constexpr std::array<Face, 6> kFaces{
    {{kForward, kUp}, {-kForward, kUp}, {kRight, kUp}, {-kRight, kUp}, {kUp, kForward}, {-kUp, kForward}}};

std::string Json(Vec3 v) {
    return fmt::format("[{}, {}, {}]", v.x, v.y, v.z);
}

// Loads the scene, gives each controlled renderer a material that draws its number, photographs
// the scene from the sample points of each cell, and writes the numbers found as JSON. A scene
// without an OcclusionSystem, or one that controls no renderer, ends in failure before anything is
// drawn.
int Bake(const std::string& scene, const std::filesystem::path& output) {
    // A folder of its own, set before the engine and the game are installed, keeps the bake apart
    // from a player's data.
    const std::filesystem::path dataDir = std::filesystem::temp_directory_path() / "quillhaven-bake-visibility";
    std::filesystem::create_directories(dataDir);
    Files::SetDataDir(dataDir);
    InstallEngine();
    InstallGame();
    Scenes::LoadNow(scene);
    const Ref<OcclusionSystem> system = Scenes::Find<OcclusionSystem>(Inactive::Include);
    if (!system) {
        fmt::print(stderr, "bake-visibility: the scene \"{}\" has no OcclusionSystem\n", scene);
        return EXIT_FAILURE;
    }
    system->trackThePlayer = false;
    system->trackDynamicObjects = false;
    system->BuildTriangleLists();
    // The position in this list is the renderer's number throughout: in its material, in the
    // decoded pixels and in the written file. The order must therefore stay as it is from here on.
    const std::vector<Ref<MeshRenderer>> renderers = system->triMeshes;
    if (renderers.empty()) {
        fmt::print(stderr, "bake-visibility: the OcclusionSystem of \"{}\" controls no renderer\n", scene);
        return EXIT_FAILURE;
    }

    // Only the level's own geometry is drawn, each renderer with its number as its colour.
    std::set<const Renderer*> controlled;
    for (const Ref<MeshRenderer>& renderer : renderers) controlled.insert(renderer.Get());
    for (const Ref<Renderer>& renderer : Scenes::FindAll<Renderer>(Inactive::Include)) {
        if (!controlled.contains(renderer.Get())) renderer->SetEnabled(false);
    }
    // Goes through a copy, so that disabling a camera cannot disturb the list being walked. The
    // bake's own camera is made later and stays enabled.
    for (const Ref<Camera>& camera : std::vector<Ref<Camera>>(Camera::All())) camera->SetEnabled(false);
    // Ground detail and instanced copies draw themselves for each camera, and hide nothing.
    for (const Ref<DetailSystem>& detail : Scenes::FindAll<DetailSystem>(Inactive::Include)) detail->SetEnabled(false);
    for (const Ref<MeshInstancer>& copies : Scenes::FindAll<MeshInstancer>(Inactive::Include))
        copies->SetEnabled(false);
    const std::shared_ptr<Shader> shader = Shader::Find("Occlusion/MeshVisualizer");
    // Grows to hold all controlled renderers, and sets the range of cells when the scene has no
    // NavSurface.
    Bounds level = renderers[0]->WorldBounds();
    for (size_t i = 0; i < renderers.size(); ++i) {
        auto material = std::make_shared<Material>(shader);
        // The pixel decoding below takes 1 off, so the shader has to draw number i as the colour i
        // + 1, which leaves black for the background.
        material->SetFloat("_MeshID", float(i));
        renderers[i]->SetSharedMaterial(material);
        renderers[i]->SetEnabled(true);
        level.Encapsulate(renderers[i]->WorldBounds());
    }
    Object& eye = Object::Create("BakeEye");
    Camera& camera = eye.AddComponent<Camera>([](Camera& c) {
        c.fieldOfView = kFaceAngle;
        c.clear = Camera::Clear::Color;
        // Black decodes to -1, which is no renderer.
        c.backgroundColor = kBlack;
        c.nearClip = 0.05f;
        c.farClip = 1000.0f;
    });
    if (!Render::StartOffScreen()) return EXIT_FAILURE;

    // Cells where the player can walk, at the height of the floor: the feet stand in cell 0 of the y axis.
    const Ref<NavSurface> walkable = Scenes::Find<NavSurface>(Inactive::Include);
    if (walkable) level = Bounds::FromSize(walkable->Position(), walkable->size);
    const Vec3 origin = system->origin;
    const Vec3 size = system->cellSize;
    // Both corner cells are included in the loops below.
    const OcclusionSystem::Cell low = system->GridCoordsFromPosition(level.Min());
    const OcclusionSystem::Cell high = system->GridCoordsFromPosition(level.Max());
    // The nearest whole number of steps, at least 1. A cell 10 m wide gets 4 steps, so 5 points at
    // 0, 2.5, 5, 7.5 and 10; one of 6 m gets 2 steps of 3 m. The z axis uses the same count, so
    // its spacing is size.z / steps.
    const int steps = std::max(1, int(std::lround(size.x / kSampleSpacing)));
    // Parallel to `values`: entry n of each belongs to the same cell.
    std::vector<OcclusionSystem::Cell> keys;
    std::vector<std::vector<int>> values;
    for (int x = low[0]; x <= high[0]; ++x) {
        for (int z = low[2]; z <= high[2]; ++z) {
            // A set, as one renderer fills many pixels in many pictures; it also puts the numbers
            // in ascending order for the file.
            std::set<int> seen;
            const Vec3 corner = origin + Vec3(float(x) * size.x, 0.0f, float(z) * size.z);
            // Running up to and including `steps` puts points on both edges, so neighbouring cells
            // share those on their common border.
            for (int i = 0; i <= steps; ++i) {
                for (int j = 0; j <= steps; ++j) {
                    for (const float height : {kStandingHeight, kKneelingHeight}) {
                        const Vec3 at =
                            corner + Vec3(size.x * float(i) / float(steps), height, size.z * float(j) / float(steps));
                        eye.SetPosition(at);
                        for (const Face& face : kFaces) {
                            eye.SetRotation(LookRotation(face.forward, face.up));
                            const Texture picture = Render::Capture(kFaceSize, kFaceSize);
                            for (int py = 0; py < kFaceSize; ++py) {
                                for (int px = 0; px < kFaceSize; ++px) {
                                    const Color c = picture.GetPixel(px, py);
                                    // Red is the low byte, green the middle and blue the high one.
                                    // Renderer 299 is drawn as 300, that is red 44 and green 1,
                                    // and comes back as 44 + 256 - 1 = 299.
                                    const int id = int(std::lround(c.r * 255.0f)) +
                                                   (int(std::lround(c.g * 255.0f)) << 8) +
                                                   (int(std::lround(c.b * 255.0f)) << 16) - 1;
                                    // Drops the background and any colour that is not the number
                                    // of a renderer.
                                    if (id >= 0 && id < int(renderers.size())) seen.insert(id);
                                }
                            }
                        }
                    }
                }
            }
            // Kept even when nothing was seen, with an empty list in `values`. The y is 0 because
            // only the floor layer is baked.
            keys.push_back({x, 0, z});
            values.emplace_back(seen.begin(), seen.end());
        }
    }
    (void)camera;

    std::string text = "{\n";
    text += fmt::format("  \"origin\": {}, \"cellSize\": {},\n", Json(origin), Json(size));
    // The grid size is the distance between points along x, not a count. The number of points is
    // that of one height: 4 steps give 25, though each is sampled standing and kneeling.
    text += fmt::format(
        "  \"standingSampleHeight\": {}, \"samplePointGridSize\": {}, \"numSamplePoints\": {}, "
        "\"includesKneelingSamples\": true, \"renderBufferSize\": \"{}x{}\", \"dateBuilt\": \"{:%Y-%m-%d %H:%M}\",\n",
        kStandingHeight, size.x / float(steps), (steps + 1) * (steps + 1), kFaceSize, kFaceSize,
        std::chrono::floor<std::chrono::minutes>(std::chrono::system_clock::now()));
    text += "  \"renderers\": [";
    // Names in the order of the numbers, so that a number in "values" is an index into this list.
    for (size_t i = 0; i < renderers.size(); ++i) {
        text += fmt::format("{}\"{}\"", i ? ", " : "", renderers[i]->GetObject().Name());
    }
    text += "],\n  \"keys\": [";
    for (size_t i = 0; i < keys.size(); ++i) {
        text += fmt::format("{}[{}, {}, {}]", i ? ", " : "", keys[i][0], keys[i][1], keys[i][2]);
    }
    text += "],\n  \"values\": [";
    for (size_t i = 0; i < values.size(); ++i)
        text += fmt::format("{}[{}]", i ? ",\n    " : "", fmt::join(values[i], ", "));
    text += "]\n}\n";
    std::filesystem::create_directories(output.parent_path());
    Files::Write(output, text);
    fmt::print("bake-visibility: {}: {} renderers, {} cells\n", scene, renderers.size(), keys.size());
    return EXIT_SUCCESS;
}

}  // namespace
}  // namespace qh

// Exits with 2 for wrong usage, and with 1 when the bake fails or throws.
int main(int argc, char** argv) {
    if (argc != 3) {
        fmt::print(stderr, "usage: bake-visibility SCENE OUTPUT.json\n");
        return 2;
    }
    try {
        return qh::Bake(argv[1], argv[2]);
    } catch (const std::exception& error) {
        fmt::print(stderr, "bake-visibility: {}\n", error.what());
        return EXIT_FAILURE;
    }
}
