/*
 * Builds tweens that read a material's or text's present look as the start and write it back
 * through a small step callback. The single-target functions return the tween for the caller to
 * adjust. The two fades walk an object's renderers, start one tween for each text or material they
 * meet, and set its easing themselves.
 */
#include "game/core/tween_extension.h"

#include "engine/render/text/text_mesh.h"

namespace qh::TweenExtension {
namespace {

void Require(const std::shared_ptr<Material>& material) {
    if (!material) ThrowFault("setMaterial: no material was provided");
}

}  // namespace

Tween setMaterial(Object& owner, const std::shared_ptr<Material>& material, float toAlpha, float secs) {
    Require(material);
    // Holds its own share of the material, so the material outlives the caller's pointer for as
    // long as the callback exists.
    const auto step = [material](float alpha) { material->SetColor(material->GetColor().WithAlpha(alpha)); };
    return Tweens::Value(owner, material->GetColor().a, toAlpha, secs, {&owner, step});
}

Tween setMaterial(Object& owner, const std::shared_ptr<Material>& material, Vec3 toColor, float secs) {
    Require(material);
    // The alpha is read afresh at each step, so a tween of the alpha can run at the same time
    // without being overwritten.
    const auto step = [material](Vec3 rgb) { material->SetColor({rgb.x, rgb.y, rgb.z, material->GetColor().a}); };
    return Tweens::Value(owner, Vec3(material->GetColor().ToVec4()), toColor, secs, {&owner, step});
}

Tween setAlphaMaterial(Object& owner, const std::shared_ptr<Material>& material, float toAlpha, float secs) {
    Require(material);
    const auto step = [material](float alpha) { material->SetFloat("_Alpha", alpha); };
    return Tweens::Value(owner, material->GetFloat("_Alpha"), toAlpha, secs, {&owner, step});
}

Tween setTextMesh(TextMesh& text, float toAlpha, float secs) {
    const auto step = [&text](float alpha) { SetAlpha(text, alpha); };
    return Tweens::Value(text.GetObject(), text.GetColor().a, toAlpha, secs, {&text, step});
}

Tween setTextMesh(TextMesh& text, Color toColor, float secs) {
    return Tweens::Value(text.GetObject(), text.GetColor(), toColor, secs, {&text, &TextMesh::SetColor});
}

void SetAlpha(TextMesh& text, float alpha) {
    text.SetColor(text.GetColor().WithAlpha(alpha));
}

void FadeAlpha(Object& object, std::optional<float> fromAlpha, float toAlpha, float secs, Ease ease) {
    // An empty fromAlpha keeps the present alpha as the start, whereas 0 is a real start: fully
    // transparent.
    const auto finish = [&](Tween tween) { (fromAlpha ? tween.SetFrom(*fromAlpha) : tween).SetEase(ease); };
    for (const Ref<Renderer>& renderer : object.GetComponentsInChildren<Renderer>()) {
        // A text is a renderer too; it is faded through its own colour and must not fall through
        // to the material loop.
        if (const Ref<TextMesh> text = renderer.As<TextMesh>()) {
            finish(setTextMesh(*text, toAlpha, secs));
            continue;
        }
        for (const auto& material : renderer->OwnMaterials()) finish(setMaterial(object, material, toAlpha, secs));
    }
}

void FadeColor(Object& object, Color toColor, float secs, Ease ease) {
    for (const Ref<Renderer>& renderer : object.GetComponentsInChildren<Renderer>()) {
        if (const Ref<TextMesh> text = renderer.As<TextMesh>()) {
            setTextMesh(*text, toColor, secs).SetEase(ease);
            continue;
        }
        for (const auto& material : renderer->OwnMaterials()) {
            // Writes the whole colour, alpha included, unlike the Vec3 form of setMaterial, which
            // leaves the alpha alone.
            const auto step = [material](Color color) { material->SetColor(color); };
            Tweens::Value(object, material->GetColor(), toColor, secs, {&object, step}).SetEase(ease);
        }
    }
}

}  // namespace qh::TweenExtension
