/*
 * Reads, sets and animates how far a material has dissolved.
 */
#pragma once

#include "engine/render/assets/material.h"
#include "engine/scene/tween/tween.h"

/// A material's "_Dissolve" runs from 0, whole, to 1, gone.
namespace qh::Dissolve {

inline float Of(const Material& material) {
    return material.GetFloat("_Dissolve");
}

inline void Set(Material& material, float amount) {
    material.SetFloat("_Dissolve", amount);
}

// Starts from the present amount, so a change midway does not jump; the callback shares ownership
// of the material, which thus outlives the caller's pointer.
inline Tween To(Object& owner, const std::shared_ptr<Material>& material, float amount, float secs) {
    return Tweens::Value(owner, Of(*material), amount, secs, {&owner, [material](float now) { Set(*material, now); }});
}

}  // namespace qh::Dissolve
