#pragma once

#include "engine/audio/sound.h"
#include "engine/scene/component.h"
#include "game/core/name_id.h"

namespace qh {

class UISubtitle;

/// Which parts of a pose are taken over.
enum class ETransformAttributes { None, Position, Rotation, PositionRotation };

/// A sound and a particle effect, placed at a hard point and known by name.
struct EffectDefinition {
    static void Describe(Type<EffectDefinition>& type);

    bool InheritsPosition() const { return Inherits(ETransformAttributes::Position); }
    bool InheritsRotation() const { return Inherits(ETransformAttributes::Rotation); }
    bool Inherits(ETransformAttributes part) const {
        return InheritTransform == part || InheritTransform == ETransformAttributes::PositionRotation;
    }

    std::string Name;
    SoundRef Sound;
    bool HasSubtitle = false;
    Ref<Object> Particle;
    float ParticleDuration = 3.0f;      ///< seconds; 0 or less runs until stopped
    float ParticleFadeDuration = 0.0f;  ///< seconds; 0 stops at once
    ETransformAttributes InheritTransform = ETransformAttributes::PositionRotation;
    bool Attach = false;
    bool DetachOnStop = false;
    Vec3 Offset = kZero;
    Vec3 RotationOffset = kZero;  ///< degrees
    Ref<Object> HardPoint;        ///< the component's own object when null

    int ID = 0;
    Ref<Object> FxObject;
    int fxRun = 0;  ///< FxObject is ours only as long as it is on this run
};

/// Names an effect. Content writes the name.
struct EffectDefinitionRef {
    static EffectDefinitionRef Read(const Reader& reader) { return {ReadNameId(reader)}; }

    int ID = 0;
};

struct EffectOptions {
    bool playSound = true;
    bool playParticle = true;
    std::optional<Vec3> position;  ///< in place of the hard point's
    std::optional<Quat> rotation;
};

/// An object's table of named effects. Each plays at most once at a time.
class EffectDefinitions : public Component {
public:
    static void Describe(Type<EffectDefinitions>& type);

    static int GetID(std::string_view name) { return NameId(name); }

    /// Of the things that name no effect, only a name is warned of.
    void PlayEffect(EffectDefinition* effect, const EffectOptions& options = {});
    void PlayEffect(std::string_view name, const EffectOptions& options = {}) { PlayEffect(Find(name), options); }
    void PlayEffect(EffectDefinitionRef ref, const EffectOptions& options = {}) { PlayEffect(ref.ID, options); }
    void PlayEffect(int id, const EffectOptions& options = {}) { PlayEffect(Find(id), options); }
    void AE_PlayEffect(const std::string& name) { PlayEffect(name); }

    void StopEffect(EffectDefinition* effect);
    void StopEffect(std::string_view name) { StopEffect(Find(name)); }
    void StopEffect(EffectDefinitionRef ref) { StopEffect(ref.ID); }
    void StopEffect(int id) { StopEffect(Find(id)); }
    void StopAllEffects(bool attachedOnly = false);

    std::vector<EffectDefinition> Effects;
    Ref<UISubtitle> SubtitleObject;
    std::string LocalizationPrefix;

private:
    void OnCreate() override;
    void OnDisable() override;

    EffectDefinition* Find(std::string_view name);
    EffectDefinition* Find(int id);
    void PlaySound(const EffectDefinition& effect, Vec3 position, Ref<Object> parent) const;
    void StopSound(const EffectDefinition& effect) const;
};

}  // namespace qh
