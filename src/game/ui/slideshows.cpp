#include "game/ui/slideshows.h"

#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"
#include "engine/window/keys.h"
#include "engine/xr/controllers.h"
#include "engine/xr/named_buttons.h"
#include "game/presentation/camera/camera_tracker.h"

namespace qh {
namespace {

constexpr std::string_view kTexture = "_Texture";
constexpr std::string_view kTexture2 = "_Texture2";
constexpr std::string_view kBlendFactor = "_BlendFactor";

int Wrapped(int index, int count) {
    return count > 0 ? (index % count + count) % count : 0;
}

}  // namespace

void TextureSlideshow::Describe(Type<TextureSlideshow>& type) {
    QH_FIELDS(type, defaultShader, blendShader, blendTime, screenshots);
}

void TextureSlideshow::OnCreate() {
    if (const Ref<Renderer> renderer = GetComponent<Renderer>()) material = renderer->OwnMaterial();
    if (!defaultShader) defaultShader = Shader::Find("Screenshot Texture");
    if (!blendShader) blendShader = Shader::Find("Screenshot Texture Blend");
    if (!defaultShader || !blendShader || !material) {
        Log::Error("[TextureSlideshow] Could not find the screenshot shaders!");
        return SetEnabled(false);
    }
    material->SetShader(defaultShader);
    if (!screenshots.empty()) material->SetTexture(kTexture, screenshots.front());
}

void TextureSlideshow::OnDestroy() {
    material = nullptr;
}

void TextureSlideshow::NextImage() {
    currentIdx = Wrapped(currentIdx + 1, int(screenshots.size()));
}

void TextureSlideshow::PrevImage() {
    currentIdx = Wrapped(currentIdx - 1, int(screenshots.size()));
}

void TextureSlideshow::OnFrame() {
    const int before = currentIdx;
    if (NamedButtons::WentDown("NextWeapon") || Keys::WentDown(KeyCode::PageUp)) {
        NextImage();
    } else if (NamedButtons::WentDown("PrevWeapon") || Keys::WentDown(KeyCode::PageDown)) {
        PrevImage();
    }
    if (currentIdx != before) QueueTextureChange(screenshots[size_t(currentIdx)]);
}

void TextureSlideshow::QueueTextureChange(std::shared_ptr<Texture> next) {
    StartRoutine(BlendTextures(std::move(next)));
}

Routine TextureSlideshow::BlendTextures(std::shared_ptr<Texture> next) {
    material->SetShader(blendShader);
    material->SetFloat(kBlendFactor, 0.0f);
    material->SetTexture(kTexture2, next);
    for (float elapsed = 0.0f; elapsed < blendTime;) {
        elapsed += Time::Delta();
        material->SetFloat(kBlendFactor, blendTime > 0.0f ? Clamp(elapsed / blendTime, 0.0f, 1.0f) : 1.0f);
        co_await NextFrame();
    }
    material->SetShader(defaultShader);
    material->SetTexture(kTexture, next);
}

void Billboard2::Describe(Type<Billboard2>& type) {
    QH_FIELDS(type, only2D, flip180);
}

void Billboard2::OnFrame() {
    if (!CameraTracker::IsValid()) return;
    Vec3 target = CameraTracker::position();
    if (only2D) target.y = Position().y;
    const Vec3 toCamera = target - Position();
    if (SqrLength(toCamera) <= 1e-8f) return;
    GetObject().SetRotation(LookRotation(flip180 ? -toCamera : toCamera, kUp));
}

void UIControllerIndicators::Describe(Type<UIControllerIndicators>& type) {
    QH_FIELDS(type, trackedColor, notTrackedColor);
}

void UIControllerIndicators::OnCreate() {
    for (Object& child : GetObject().Children()) {
        Indicator icon{.hand = child.Name().find("left") != std::string::npos ? 0 : 1, .transform = &child};
        icon.renderer = child.GetComponentInChildren<Renderer>(Inactive::Include);
        if (icon.renderer) icon.material = icon.renderer->OwnMaterial();
        if (icon.material) icon.color = icon.material->GetColor();
        icons.Add(std::move(icon));
    }
}

void UIControllerIndicators::OnLateFrame() {
    for (const Indicator& icon : icons) {
        if (!icon.material) continue;
        const Controller controller = icon.hand == 0 ? Controller::LeftRemote : Controller::RightRemote;
        icon.material->SetColor(Controllers::IsPositionTracked(controller) ? trackedColor : notTrackedColor);
    }
}

void UIControllerIndicators::OnDestroy() {
    icons.Release();
}

}  // namespace qh
