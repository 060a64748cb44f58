/*
 * Plays and stops the named sound and particle pairs in an object's table. A play first stops the
 * same entry, then works out position, rotation and parent, and starts the two halves separately.
 * Particle instances come from a shared pool, so an entry keeps the run number beside its instance
 * and lets go of one that has since been reused. Lookups compare IDs that OnCreate computes from
 * the names.
 */
#include "game/presentation/effects/effect_definitions.h"

#include "engine/base/text/text.h"
#include "game/core/pools/scene_pool.h"
#include "game/presentation/effects/fx_manager.h"
#include "game/ui/hud/ui_subtitle.h"

namespace qh {
namespace {

void PlayParticle(EffectDefinition& effect, Vec3 position, Quat rotation, Ref<Object> parent) {
    const Ref<Object> instance =
        FXManager::StartFX(effect.Particle, position, rotation, parent, effect.ParticleDuration);
    effect.FxObject = instance;
    effect.fxRun = FXManager::RunOf(instance);
    if (!instance) return;
    // Offsets are added to the pose StartFX gave. Under a parent that is the parent's origin, so
    // an offset of (0, 1, 0) becomes the local position.
    instance->SetLocalPose(instance->LocalPosition() + effect.Offset,
                           instance->LocalRotation() * Euler(effect.RotationOffset));
}

void StopParticle(EffectDefinition& effect) {
    const Ref<Object> instance = std::exchange(effect.FxObject, nullptr);
    // If the entry started run 7 and the pool has since handed the instance out as run 9, it
    // belongs to another effect and is left alone.
    if (!instance || FXManager::RunOf(instance) != effect.fxRun) return;
    // Let go before the fade, so that the remaining particles no longer follow the parent.
    if (effect.Attach && effect.DetachOnStop) instance->SetParent(nullptr);
    if (effect.ParticleFadeDuration > 0.0f) {
        FXManager::FadeOutFX(instance, effect.ParticleFadeDuration);
    } else {
        FXManager::EndFX(instance);
    }
}

}  // namespace

void EffectDefinition::Describe(Type<EffectDefinition>& type) {
    QH_FIELDS(type, Name, Sound, HasSubtitle, Particle, ParticleDuration, ParticleFadeDuration, InheritTransform,
              Attach, DetachOnStop, Offset, RotationOffset, HardPoint);
}

void EffectDefinitions::Describe(Type<EffectDefinitions>& type) {
    QH_FIELDS(type, Effects, SubtitleObject, LocalizationPrefix);
    QH_METHODS(type, AE_PlayEffect);
}

void EffectDefinitions::OnCreate() {
    for (EffectDefinition& effect : Effects) effect.ID = GetID(effect.Name);
}

void EffectDefinitions::OnDisable() {
    if (ScenePool::isInitializing) return;
    for (EffectDefinition& effect : Effects) {
        // An unattached effect with a positive duration plays on, and its deadline in the pool
        // ends it. The entry merely forgets the instance.
        if (effect.ParticleDuration < 0.0f || effect.Attach) StopEffect(&effect);
        effect.FxObject = nullptr;
    }
}

EffectDefinition* EffectDefinitions::Find(std::string_view name) {
    if (name.empty()) return nullptr;
    EffectDefinition* effect = Find(GetID(name));
    if (!effect) Log::Warning("[EffectDefinitions] Unable to find effect '{}'", name);
    return effect;
}

// An ID of 0 means no effect. The first entry wins if IDs repeat. The pointer leads into Effects,
// so it must not be kept across a change to that vector.
EffectDefinition* EffectDefinitions::Find(int id) {
    const auto found = std::ranges::find(Effects, id, &EffectDefinition::ID);
    return id != 0 && found != Effects.end() ? &*found : nullptr;
}

void EffectDefinitions::PlayEffect(EffectDefinition* effect, const EffectOptions& options) {
    if (!effect) return;
    // Stops both halves, even when the options start just one of them.
    StopEffect(effect);
    const Ref<Object> source = effect->HardPoint ? effect->HardPoint : GetObject();
    const Vec3 position = options.position.value_or(effect->InheritsPosition() ? source->Position() : kZero);
    const Quat rotation = options.rotation.value_or(effect->InheritsRotation() ? source->Rotation() : kIdentity);
    const Ref<Object> parent = effect->Attach ? source : nullptr;
    if (options.playSound) PlaySound(*effect, position, parent);
    if (options.playParticle) PlayParticle(*effect, position, rotation, parent);
}

void EffectDefinitions::PlaySound(const EffectDefinition& effect, Vec3 position, Ref<Object> parent) const {
    const int emitter = effect.Sound.PlayAt(position);
    if (parent) Sounds::Attach(emitter, *parent);
    if (!effect.HasSubtitle || !SubtitleObject) return;
    if (const std::shared_ptr<AudioClip> clip = Sounds::Clip(emitter)) {
        // The key comes from the clip now on the emitter: prefix "VO" and clip "Hello_01" give
        // "VO/hello_01".
        SubtitleObject->ShowSubtitle(LocalizationPrefix + "/" + ToLower(clip->Name()), clip->Length());
    }
}

void EffectDefinitions::StopEffect(EffectDefinition* effect) {
    if (!effect) return;
    StopSound(*effect);
    StopParticle(*effect);
}

void EffectDefinitions::StopSound(const EffectDefinition& effect) const {
    if (!effect.Sound) return;
    // Detached before the fade, so that the sound's tail stays behind.
    if (effect.Attach && effect.DetachOnStop) effect.Sound.Detach();
    effect.Sound.FadeOut();
    if (effect.HasSubtitle && SubtitleObject) SubtitleObject->HideSubtitle();
}

void EffectDefinitions::StopAllEffects(bool attachedOnly) {
    for (EffectDefinition& effect : Effects) {
        if (!attachedOnly || effect.Attach) StopEffect(&effect);
    }
}

}  // namespace qh
