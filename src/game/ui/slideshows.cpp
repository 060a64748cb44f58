/*
 * Runs the picture shows and two small per-frame helpers, one that turns an object to the camera
 * and one that tints controller icons. Each slideshow calls SetUp first, which gives it a material
 * of its own; input then moves currentIdx, and the chosen picture goes through QueueTextureChange
 * into the BlendCubeMaps routine. The streaming show puts LoadImage in front of that, so its
 * picture is read and cut into cube faces over several frames before the fade starts. SetUp must
 * succeed before any fade, because the routine uses the material unchecked.
 */
#include "game/ui/slideshows.h"

#include "engine/render/assets/material.h"
#include "engine/render/assets/shader.h"
#include "engine/render/assets/texture.h"
#include "engine/render/components/renderer.h"
#include "engine/scene/loading/content.h"
#include "engine/window/keys.h"
#include "engine/xr/controllers.h"
#include "engine/xr/named_buttons.h"
#include "game/hands/pointers/input_handler.h"
#include "game/presentation/camera/camera_tracker.h"

namespace qh {
namespace {

// The fade sets only "_Texture2" and the factor, so the blend shader must read the old picture
// under this same name, where the still shader left it.
constexpr std::string_view kTexture = "_Texture";
constexpr std::string_view kTexture2 = "_Texture2";
constexpr std::string_view kBlendFactor = "_BlendFactor";

constexpr std::string_view kStreamingAssets = "streaming";

// In C++ the remainder keeps the sign of the index, so count is added before the second remainder:
// for 6 pictures, -1 gives -1, then 5, and 5 stays; 6 gives 0. A count of 0 gives 0 instead of
// dividing by zero.
int Wrapped(int index, int count) {
    return count > 0 ? (index % count + count) % count : 0;
}

}  // namespace

void ScreenshotSlideshow::Describe(Type<ScreenshotSlideshow>& type) {
    QH_FIELDS(type, defaultShader, blendShader, blendTime);
}

bool ScreenshotSlideshow::SetUp(std::string_view stillShader, std::string_view crossFadeShader, std::string_view tag) {
    // Without a renderer the material stays null, and the check below catches that together with a
    // missing shader.
    if (const Ref<Renderer> renderer = GetComponent<Renderer>()) material = renderer->OwnMaterial();
    if (!defaultShader) defaultShader = Shader::Find(stillShader);
    if (!blendShader) blendShader = Shader::Find(crossFadeShader);
    if (!defaultShader || !blendShader || !material) {
        Log::Error("{} Could not find the screenshot shaders!", tag);
        SetEnabled(false);
        return false;
    }
    material->SetShader(defaultShader);
    return true;
}

void ScreenshotSlideshow::OnDestroy() {
    material = nullptr;
}

void ScreenshotSlideshow::Step(int step, int count) {
    currentIdx = Wrapped(currentIdx + step, count);
}

// The result compares indices, not key presses. With one picture the step wraps back to 0 and
// gives false, so no picture fades into itself; with none the index stays 0, so callers never
// index an empty list. If both directions are pressed in one frame, forward wins.
bool ScreenshotSlideshow::StepByInput(int count, bool withMouse) {
    const int before = currentIdx;
    if (NamedButtons::WentDown("NextWeapon") || Keys::WentDown(KeyCode::PageUp) ||
        (withMouse && Keys::WentDown(KeyCode::MouseLeft))) {
        Step(1, count);
    } else if (NamedButtons::WentDown("PrevWeapon") || Keys::WentDown(KeyCode::PageDown)) {
        Step(-1, count);
    }
    return currentIdx != before;
}

void ScreenshotSlideshow::QueueTextureChange(std::shared_ptr<Texture> next) {
    StartRoutine(BlendCubeMaps(std::move(next)));
}

// The texture is taken by value, so the routine holds it across its waits. With blendTime 0.5 and
// frames of 0.125 s the factor runs 0.25, 0.5, 0.75, 1. A blendTime of 0 skips the loop and shows
// the picture at once.
Routine ScreenshotSlideshow::BlendCubeMaps(std::shared_ptr<Texture> next) {
    material->SetShader(blendShader);
    material->SetFloat(kBlendFactor, 0.0f);
    material->SetTexture(kTexture2, next);
    for (float elapsed = 0.0f; elapsed < blendTime;) {
        elapsed += Time::Delta();
        material->SetFloat(kBlendFactor, blendTime > 0.0f ? Clamp(elapsed / blendTime, 0.0f, 1.0f) : 1.0f);
        // Waiting after the factor is set lets the last value, 1, last for a frame before the
        // still shader returns.
        co_await NextFrame();
    }
    // No wait may come between these two lines, or the still shader would show the old picture for
    // a frame.
    material->SetShader(defaultShader);
    material->SetTexture(kTexture, next);
}

void TextureSlideshow::Describe(Type<TextureSlideshow>& type) {
    QH_FIELDS(type.Base<ScreenshotSlideshow>(), screenshots);
}

void TextureSlideshow::OnCreate() {
    if (!SetUp("Screenshot Texture", "Screenshot Texture Blend", "[TextureSlideshow]")) return;
    // The first picture is set without a fade and matches currentIdx, which starts at 0.
    if (!screenshots.empty()) material->SetTexture(kTexture, screenshots.front());
}

void TextureSlideshow::OnFrame() {
    if (StepByInput(int(screenshots.size()), false)) QueueTextureChange(screenshots[size_t(currentIdx)]);
}

void Slideshow::Describe(Type<Slideshow>& type) {
    QH_FIELDS(type.Base<ScreenshotSlideshow>(), screenshots);
}

void Slideshow::OnCreate() {
    if (!SetUp("Screenshot Cubemap", "Screenshot Cubemap Blend", "[Slideshow]")) return;
    if (!screenshots.empty()) material->SetTexture(kTexture, screenshots.front());
}

void Slideshow::OnFrame() {
    if (StepByInput(int(screenshots.size()), true)) QueueTextureChange(screenshots[size_t(currentIdx)]);
}

void Slideshow::HandleOnSwipe(SwipeDir direction, Vec2 /*start*/, Vec2 /*end*/, float /*velocity*/,
                              float /*distance*/) {
    if (direction == SwipeDir::Up) PrevImage();
    if (direction == SwipeDir::Right) NextImage();
}

void StreamingSlideshow::Describe(Type<StreamingSlideshow>& type) {
    QH_FIELDS(type.Base<ScreenshotSlideshow>(), urls);
}

void StreamingSlideshow::OnCreate() {
    // Read from the shared material before SetUp takes the private copy.
    if (const Ref<Renderer> renderer = GetComponent<Renderer>()) {
        if (const std::shared_ptr<Material> shared = renderer->SharedMaterial()) {
            defaultImage = shared->GetTexture(kTexture);
        }
    }
    // Its pictures are panoramas, which only the cube shaders can show.
    if (!SetUp("Screenshot Cubemap", "Screenshot Cubemap Blend", "[StreamingSlideshow]")) return;
    if (!urls.empty()) StartRoutine(LoadImage(urls.front()));
}

void StreamingSlideshow::OnFrame() {
    // The test for an empty list comes first because the lines below index urls without another
    // check.
    if (urls.empty() || !(Keys::WentDown(KeyCode::MouseLeft) || Keys::WentDown(KeyCode::PageUp))) return;
    Step(1, int(urls.size()));
    StartRoutine(LoadImage(urls[size_t(currentIdx)]));
}

// The name is a copy, since the routine outlives the call that started it.
Routine StreamingSlideshow::LoadImage(std::string url) {
    // A name from the content's index, never a path on the disk.
    const std::string path = std::string(kStreamingAssets) + "/" + url;
    // A name missing from the content leaves the bytes empty; a failed decode is dealt with after
    // the wait.
    const std::string bytes = Content::Exists(path) ? Content::ReadFile(path) : "";
    const std::shared_ptr<Texture> strip =
        Texture::Decode({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    co_await NextFrame();
    if (!strip) {
        Log::Error("[StreamingSlideshow] Failed to download: {}", path);
        co_return;
    }
    Log::Info("[{}] {} x {} wrap mode: {} filter mode: {} Bytes D/L'ed: {}", path, strip->Width(), strip->Height(),
              EnumName(strip->wrap), EnumName(strip->filter), bytes.size());

    // The height gives the edge of a face: a strip 512 high must be 3072 wide, and its last face
    // starts at x = 2560.
    const int size = strip->Height();
    auto cube = std::make_shared<CubeTexture>(size);
    cube->filter = Texture::Filter::Linear;
    // The waits around each face spread the copying over frames, so that one frame does not carry
    // the whole cube.
    for (int face = 0, x = 0; face < CubeTexture::kFaces; ++face, x += size) {
        co_await NextFrame();
        // A strip narrower than six faces ends the load here, and the picture shown stays.
        if (!cube->SetFace(face, *strip, x, 0)) co_return;
        co_await NextFrame();
    }
    // The picture that it replaces is freed with its last holder, unless it is the one held as the default.
    QueueTextureChange(std::move(cube));
}

void Billboard2::Describe(Type<Billboard2>& type) {
    QH_FIELDS(type, only2D, flip180);
}

void Billboard2::OnFrame() {
    if (!CameraTracker::IsValid()) return;
    Vec3 target = CameraTracker::position();
    // Taking over the object's own height leaves a level direction, so the object turns without
    // tilting.
    if (only2D) target.y = Position().y;
    const Vec3 toCamera = target - Position();
    // Closer than 0.0001 units there is no usable direction, so the last rotation stays. With
    // only2D this also covers a camera straight above or below.
    if (SqrLength(toCamera) <= 1e-8f) return;
    GetObject().SetRotation(LookRotation(flip180 ? -toCamera : toCamera, kUp));
}

void UIControllerIndicators::Describe(Type<UIControllerIndicators>& type) {
    QH_FIELDS(type, trackedColor, notTrackedColor);
}

void UIControllerIndicators::OnCreate() {
    for (Object& child : GetObject().Children()) {
        // The search is case-sensitive and finds "left" anywhere in the name: "icon_left" gives 0,
        // "icon_Left" gives 1.
        Indicator icon{.hand = child.Name().find("left") != std::string::npos ? 0 : 1, .transform = &child};
        // Inactive objects are searched too, so an icon hidden at creation still gets its
        // material.
        icon.renderer = child.GetComponentInChildren<Renderer>(Inactive::Include);
        // A material per icon lets one be tinted without changing others that share the original.
        if (icon.renderer) icon.material = icon.renderer->OwnMaterial();
        if (icon.material) icon.color = icon.material->GetColor();
        // Children without a renderer are added as well; the frame update skips them by their
        // empty material.
        icons.Add(std::move(icon));
    }
}

void UIControllerIndicators::OnLateFrame() {
    for (const Indicator& icon : icons) {
        if (!icon.material) continue;
        // The hand controllers: no headset that the game runs on reports the remote kind, which would leave
        // every icon red.
        const Controller controller = icon.hand == 0 ? Controller::Left : Controller::Right;
        icon.material->SetColor(Controllers::IsPositionTracked(controller) ? trackedColor : notTrackedColor);
    }
}

void UIControllerIndicators::OnDestroy() {
    // Drops the icons' shares in their materials along with the list.
    icons.Release();
}

}  // namespace qh
