/*
 * Turns the enabled cameras into one picture for a window, a headset eye or a capture. DrawCameras
 * and Capture both go through DrawScreen, which draws the cameras that have a target, then the
 * rest into one shared texture, then the GUI, and resolves the result. The texture, the statistics
 * and the camera list are shared state, so one picture must be finished before the next begins.
 */
#include "engine/render/render.h"

#include "engine/render/components/lighting.h"
#include "engine/render/components/lod_group.h"
#include "engine/render/components/skinned_mesh_renderer.h"
#include "engine/render/effects/image_effects.h"
#include "engine/render/effects/particle_system.h"
#include "engine/render/effects/ribbon_renderer.h"
#include "engine/render/graphics.h"
#include "engine/render/gui.h"
#include "engine/render/internal/camera_pass.h"
#include "engine/render/internal/gl/device.h"
#include "engine/render/internal/renderers.h"
#include "engine/render/text/text_mesh.h"
#include "engine/scene/frame.h"
#include "engine/scene/loading/scenes.h"

namespace qh {
namespace {

Render::Stats stats;
std::optional<RenderTexture> screen;
std::vector<Ref<Camera>> ordered;
int targetsDrawnInFrame = -1;

/// A copy, since a camera's events may switch cameras.
const std::vector<Ref<Camera>>& CamerasByDepth() {
    // Each call refills the same list, so a caller must be done with it before anything else asks
    // for it. DrawScreen therefore runs DrawTargets before its own loop.
    ordered.clear();
    for (const Ref<Camera>& camera : Camera::All()) {
        const auto depthOf = [](const Ref<Camera>& other) { return other->depth; };
        // The upper bound puts a camera behind those of equal depth, so ties keep the order of
        // Camera::All.
        ordered.insert(std::ranges::upper_bound(ordered, camera->depth, {}, depthOf), camera);
    }
    return ordered;
}

bool IsOn(Ref<Camera> camera) {
    // Asked just before a camera is used, because the events of an earlier one may have switched
    // it off since the list was made.
    return camera && camera->IsActiveAndEnabled();
}

void RaiseEventsUnseen() {
    if (Render::IsStarted()) return;
    for (const Ref<Camera>& camera : CamerasByDepth()) {
        if (IsOn(camera)) CameraPass::RaiseEventsOnly(*camera);
    }
}

void DrawTargets() {
    // Stores this frame's number and compares the previous one. A second eye or a capture in the
    // same frame reuses the targets, and its statistics leave them out.
    if (std::exchange(targetsDrawnInFrame, Time::FrameCount()) == Time::FrameCount()) return;
    for (const Ref<Camera>& camera : CamerasByDepth()) {
        // This shared pointer keeps the target alive through Draw and Resolve, even if an event
        // gives the camera another one.
        const std::shared_ptr<RenderTexture> target = IsOn(camera) ? camera->target : nullptr;
        if (!target) continue;
        CameraPass(*camera, *target, std::nullopt).Draw(stats);
        Gl::Resolve(*target, false);
    }
}

RenderTexture& DrawScreen(int width, int height, int samples, const std::optional<Render::Eye>& eye) {
    // A capture of another size or sample count replaces the texture, and the next window picture
    // replaces it again.
    if (!screen || screen->Width() != width || screen->Height() != height || screen->Samples() != samples) {
        screen.emplace(width, height, Texture::Format::Rgba, RenderTexture::Depth::With, samples);
    }
    stats = {};
    DrawTargets();
    Gl::Clear(*screen, kBlack);
    for (const Ref<Camera>& camera : CamerasByDepth()) {
        if (IsOn(camera) && !camera->target) CameraPass(*camera, *screen, eye).Draw(stats);
    }
    if (!eye) Gui::Draw(*screen);
    Gl::Resolve(*screen, false);
    return *screen;
}

void OnSceneEntering(Object&, LoadMode mode) {
    // Other load modes keep the settings that are in force.
    if (mode == LoadMode::Replace) RenderSettings::Get() = {};
    Renderers::NoteSceneLoad();
}

}  // namespace

void InstallRender() {
    Types::Register<MeshRenderer, SkinnedMeshRenderer, LodGroup, Camera, ColorLookup, DepthOfField>();
    Types::Register<Light, LightProbe, Atmosphere>();
    Types::Register<TextMesh, LineRenderer, TrailRenderer, ParticleSystem>();
    Scenes::OnEntering.Subscribe(OnSceneEntering);
    Frame::Add(Phase::Devices, Gui::NextFrame);
    Frame::Add(Phase::Draw, RaiseEventsUnseen);
}

bool Render::Start() {
    return Gl::Start();
}

bool Render::StartOffScreen() {
    return Gl::CreateOffScreenContext() && Gl::Start();
}

void Render::Stop() {
    // Dropped before the back end stops, so that the texture does not outlive it.
    screen.reset();
    Gl::Stop();
}

bool Render::IsStarted() {
    return Gl::IsStarted();
}

void Render::DrawCameras(const Output& output) {
    Gl::Present(DrawScreen(output.width, output.height, Gl::IsSoftware() ? 1 : kSamples, output.eye),
                output.framebuffer);
}

Texture Render::Capture(int width, int height) {
    return Graphics::ReadPixels(DrawScreen(width, height, kSamples, std::nullopt));
}

bool Render::SaveScreenshot(const std::filesystem::path& path, int width, int height) {
    // Without a back end the test stops here and no camera is drawn. A failed save ends in the
    // same log line.
    if (IsStarted() && Capture(width, height).SavePng(path)) return true;
    Log::Error("Cannot save the picture {}.", path.string());
    return false;
}

const Render::Stats& Render::LastStats() {
    return stats;
}

}  // namespace qh
