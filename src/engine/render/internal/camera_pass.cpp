/*
 * Draws what one camera sees into one target. Draw opens the queue, lets event handlers add
 * meshes, fills the scene block, and adds visible renderers, sky and flares. The finished list is
 * drawn in two parts, with the image effects in between. SetView must come first, because the
 * frustum is made from its matrix and both lights and culling need the frustum. Queue and lists
 * are shared between passes, so only one pass can be under way at a time.
 */
#include "engine/render/internal/camera_pass.h"

#include <algorithm>

#include "engine/render/components/lighting.h"
#include "engine/render/components/lod_group.h"
#include "engine/render/graphics.h"
#include "engine/render/internal/gl/device.h"

namespace qh {
namespace {

/// From this queue on, things lie over the world, which they do not depth-test, and come after the camera's image
/// effects: a blur or a regrade of the world leaves the panels and text before the eyes as they are.
constexpr int kOverlayQueue = 3900;

constexpr int kPixelLights = 8;
constexpr int kPixelLightsInSoftware = 4;

// Kept from pass to pass for their memory.
RenderQueue queue;
// Untyped pointers let one list keep both meshes and materials alive.
std::vector<std::shared_ptr<void>> extras;
std::vector<std::pair<float, const Light*>> rankedLights;

// For a unit direction d away from the light, dot(xyz, d) + w is 0 at the outer edge of the cone
// and 1 at the inner one. A spot of 60 degrees reaches 1 at 21 degrees from its axis and 0 at 30.
// Other lights get a constant 1.
Vec4 Cone(const Light& light) {
    if (light.kind != Light::Kind::Spot) return {0.0f, 0.0f, 0.0f, 1.0f};
    const float outer = std::cos(light.spotAngle * 0.5f * kDegToRad);
    const float inner = std::cos(light.spotAngle * 0.35f * kDegToRad);
    return Vec4(light.Forward(), -outer) / std::max(inner - outer, 1e-4f);
}

Vec4 FogShape(const RenderSettings& settings) {
    if (!settings.fog) return Vec4(0.0f);
    if (settings.fogMode == RenderSettings::FogMode::Exponential) return {0.0f, 0.0f, settings.fogDensity, 0.0f};
    return Vec4(1.0f, -settings.fogStart, 0.0f, 0.0f) / std::max(settings.fogEnd - settings.fogStart, 1e-3f);
}

}  // namespace

// Raises the events in the order of a drawn pass but makes no pass current, so it gives handlers
// that call DrawMesh or DrawOverlay nothing to draw into.
void CameraPass::RaiseEventsOnly(Camera& camera) {
    Camera::current = camera;
    Camera::OnAnyPreCull.Raise(camera);
    camera.OnPreCull.Raise(camera);
    camera.OnRendered.Raise(camera);
}

CameraPass::CameraPass(Camera& camera, RenderTexture& target, const std::optional<Render::Eye>& eye)
    : target(target), camera(camera), eye(eye) {
    current = this;
    Camera::current = camera;
}

CameraPass::~CameraPass() {
    current = nullptr;
    extras.clear();
}

void CameraPass::Draw(Render::Stats& stats) {
    // Set before the events, so that handlers see the shape of this target. Without the casts,
    // 1920 / 1080 would be 1.
    camera.aspect = static_cast<float>(target.Width()) / static_cast<float>(target.Height());
    // Begin comes before the events, because their handlers may already add to the queue through
    // AddExtra.
    queue.Begin(camera.Position());
    Camera::OnAnyPreCull.Raise(camera);
    camera.OnPreCull.Raise(camera);

    // Read only now, so a handler can still move the camera or change its field of view.
    SetView();
    const Frustum frustum(scene.worldToClip);
    SetLights(frustum);
    LodGroup::ChooseAll(camera);
    stats.renderers += queue.AddVisible(frustum, camera.cullingMask);
    if (camera.clear == Camera::Clear::Sky) AddSkyAndFlares(frustum);

    const DrawList& list = queue.Finish();
    Gl::Clear(target, camera.clear == Camera::Clear::Depth ? std::nullopt
                                                           : std::optional(camera.backgroundColor.WithAlpha(1.0f)));
    // The list runs in queue order, so what lies over the world is its tail.
    const auto overlays = std::ranges::find_if(
        list.calls, [](const DrawList::Call& call) { return call.material->RenderQueue() >= kOverlayQueue; });
    // With 40 calls of which the last 3 are overlays, this is 37: calls 0 to 36 go through the
    // image effects and the rest are drawn afterwards. Without overlays it equals the size, and
    // the second draw is skipped.
    const int split = int(overlays - list.calls.begin());
    Gl::Draw(target, scene, list, nullptr, 0, split);
    RunImageEffects();
    if (split < int(list.calls.size())) Gl::Draw(target, scene, list, nullptr, split);
    stats.drawCalls += static_cast<int>(list.calls.size());
    for (const DrawList::Call& call : list.calls) {
        for (int i = 0; i < call.ranges.count; ++i) {
            // Three indices make a triangle: a range of 300 drawn for 20 instances counts 2000.
            stats.triangles += list.ranges[call.ranges.first + i].count / 3 * call.instances.count;
        }
    }
    camera.OnRendered.Raise(camera);
}

// Neither pointer may be null. They are moved into the extras only after the loop, which still
// dereferences them.
void CameraPass::AddExtra(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material,
                          std::span<const Mat4> placements, std::span<const Color> tints) {
    for (size_t i = 0; i < placements.size(); ++i) {
        queue.Add(*mesh, *material, placements[i], i < tints.size() ? tints[i] : kWhite);
    }
    extras.push_back(std::move(mesh));
    extras.push_back(std::move(material));
}

void CameraPass::SetView() {
    // Half the height of the view at distance 1: a field of view of 90 degrees gives 1. An eye
    // brings its own four edges instead, which need not be symmetrical.
    const float up = std::tan(camera.fieldOfView * kDegToRad / 2.0f);
    const Render::Eye view =
        eye.value_or(Render::Eye{kZero, kIdentity, -up * camera.aspect, up * camera.aspect, -up, up});
    const Vec3 position = camera.GetObject().TransformPoint(view.position);
    const Quat rotation = camera.Rotation() * view.rotation;

    const float near = camera.nearClip;
    const float far = camera.farClip;
    const Vec2 size(view.right - view.left, view.up - view.down);
    // Looks along +z with w = z, and takes the near plane to -1 and the far plane to 1, as Frustum
    // expects. With near 1 and far 3, z becomes 2z - 3: -1 / 1 at the near plane and 3 / 3 at the
    // far one. The third column shifts a view whose edges are not centred.
    const Mat4 projection(
        Vec4(2.0f / size.x, 0.0f, 0.0f, 0.0f), Vec4(0.0f, 2.0f / size.y, 0.0f, 0.0f),
        Vec4(-(view.right + view.left) / size.x, -(view.up + view.down) / size.y, (far + near) / (far - near), 1.0f),
        Vec4(0.0f, 0.0f, -2.0f * far * near / (far - near), 0.0f));
    // The scale is fixed at one, so a scaled camera object does not stretch the picture.
    scene.worldToClip = projection * glm::inverse(Trs(position, rotation, kOne));
    // Leaves out the position, so it yields directions from the eye, not points.
    scene.clipToDirection = glm::mat4_cast(rotation) * glm::inverse(projection);
    scene.eyePosition = Vec4(position, 1.0f);
    scene.eyeRight = Vec4(rotation * kRight, 0.0f);
    scene.eyeUp = Vec4(rotation * kUp, 0.0f);
    scene.clipPlanesAndTime = {near, far, Time::Now(), 0.0f};

    const RenderSettings& settings = RenderSettings::Get();
    scene.ambientAbove = settings.ambientAbove.ToVec4() * settings.ambientIntensity;
    scene.ambientBelow = settings.ambientBelow.ToVec4() * settings.ambientIntensity;
    scene.fogColor = settings.fogColor.ToVec4();
    scene.fogShape = FogShape(settings);
}

void CameraPass::SetLights(const Frustum& frustum) {
    float sunIntensity = 0.0f;
    rankedLights.clear();
    for (const Light* light : Light::All()) {
        // The strongest directional light becomes the sun; among equals the first one stays.
        if (light->kind == Light::Kind::Directional && light->intensity > sunIntensity) {
            sunIntensity = light->intensity;
            scene.toSun = Vec4(-light->Forward(), 0.0f);
            scene.sunColor = (light->color * light->intensity).ToVec4();
        }
        // The negated test drops a NaN intensity or range as well, and a range above zero is
        // needed for the divisions below.
        if (light->kind == Light::Kind::Directional || !(light->intensity > 0.0f && light->range > 0.0f)) continue;
        if (!frustum.Intersects({light->Position(), Vec3(light->range)})) continue;
        // Ranked from the head, so that both eyes choose alike.
        rankedLights.emplace_back(Distance(light->Position(), camera.Position()) / light->range, light);
    }
    // Lowest score first, so a light 10 away with range 20 (0.5) comes before one 3 away with
    // range 4 (0.75). Lights beyond kMaxLights fall off the end.
    std::ranges::sort(rankedLights);

    const int count = std::min(static_cast<int>(rankedLights.size()), SceneBlock::kMaxLights);
    // The first number is a share of the second: 12 lights give 8 and 12, or 4 and 12 in software.
    // The best ranked lights are in that share.
    scene.lightCounts = {std::min(count, Gl::IsSoftware() ? kPixelLightsInSoftware : kPixelLights), count, 0, 0};
    for (int i = 0; i < count; ++i) {
        const Light& light = *rankedLights[i].second;
        scene.lightPositions[i] = Vec4(light.Position(), 1.0f / Square(light.range));
        scene.lightColors[i] = (light.color * light.intensity).ToVec4();
        scene.lightCones[i] = Cone(light);
    }
}

void CameraPass::AddSkyAndFlares(const Frustum& frustum) {
    const RenderSettings& settings = RenderSettings::Get();
    if (settings.sky) queue.Add(RenderQueue::UnitQuad(), *settings.sky, Mat4(1.0f));

    if (settings.flareStrength <= 0.0f) return;
    static const Material flare(Shader::Find("Hidden/Flare"));
    for (const Light* light : Light::All()) {
        const Vec3 size(light->flareSize);
        if (size.x <= 0.0f || !camera.cullingMask.Has(light->GetObject().GetLayer())) continue;
        if (!frustum.Intersects({light->Position(), size})) continue;
        // Intensity counts only up to 1 here: intensity 3 at strength 0.5 gives an alpha of 0.5,
        // and intensity 0.4 gives 0.2.
        queue.Add(RenderQueue::UnitQuad(), flare, Trs(light->Position(), kIdentity, size),
                  light->color.WithAlpha(Clamp01(light->intensity) * settings.flareStrength));
    }
}

// Effects run in component order, each on the outcome of the one before. An effect that returns
// false leaves the target as it was.
void CameraPass::RunImageEffects() {
    for (Component& component : camera.GetObject().Components()) {
        auto* effect = dynamic_cast<ImageEffect*>(&component);
        if (!effect || !component.IsActiveAndEnabled()) continue;
        // Inside the loop, because the previous effect's Blit may have drawn to the target again.
        Gl::Resolve(target, true);
        // Starts with undefined contents, so an effect that returns true must have filled all of
        // it. It is given back at the end of each round, ready for the next effect.
        const auto result = Graphics::Temporary(target.Width(), target.Height());
        Guarded(component, [&] {
            if (effect->OnRenderImage(target, *result)) Graphics::Blit(*result, target);
        });
    }
}

}  // namespace qh
