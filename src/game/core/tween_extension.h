#pragma once

#include "engine/scene/tween/tween.h"

namespace qh {

class Material;
class TextMesh;

/// Tweens of how things look. Each starts from the value that its target has now, and a null material is a fault.
namespace TweenExtension {

/// The material colour's alpha, or its red, green and blue.
Tween setMaterial(Object& owner, const std::shared_ptr<Material>& material, float toAlpha, float secs);
Tween setMaterial(Object& owner, const std::shared_ptr<Material>& material, Vec3 toColor, float secs);
/// The material's "_Alpha".
Tween setAlphaMaterial(Object& owner, const std::shared_ptr<Material>& material, float toAlpha, float secs);

Tween setTextMesh(TextMesh& text, float toAlpha, float secs);
Tween setTextMesh(TextMesh& text, Color toColor, float secs);
void SetAlpha(TextMesh& text, float alpha);

/// Every text and renderer on the object and its active descendants.
void FadeAlpha(Object& object, std::optional<float> fromAlpha, float toAlpha, float secs, Ease ease);
void FadeColor(Object& object, Color toColor, float secs, Ease ease);

}  // namespace TweenExtension

}  // namespace qh
