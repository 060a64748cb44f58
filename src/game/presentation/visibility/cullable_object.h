#pragma once

#include <vector>

#include "engine/scene/component.h"

namespace qh {

class AvatarBase;
class OcclusionSystem;
class ParticleSystem;
class Renderer;

/// Something that the occlusion system hides when it cannot be seen: a prop in the level follows the level renderer
/// whose box holds it, and a moving thing (an avatar, a weapon, a thrown item) follows the view frustum.
class CullableObject : public Component {
public:
    /// Bits of what visibility switches on and off.
    enum class Components { None = 0, GameObjects = 1, Renderers = 2, Particles = 4, Scripts = 8 };

    static void Describe(Type<CullableObject>& type);

    bool IsVisible() const { return isVisible; }
    /// Registered with a system that still exists.
    bool IsValid() const;
    int ObjectIdx() const { return objIdx; }
    Ref<AvatarBase> Avatar() const { return avatar; }
    /// The middle of its culling sphere.
    Vec3 Position() const;

    /// Shows or hides what `components` names; an object held in first person stays shown.
    void OnCullingStateChanged(bool visible);
    /// For what the local player holds: it stays visible until it is disabled.
    void DisableFirstPersonCulling();
    /// Lists the active renderers, particles and bone chains below it; `clearAll` first forgets what it had.
    void AutoPopulate(bool clearAll);

    Components components = Components::None;
    bool realtimeUpdate = true;  ///< moving, so tested against the frustum each frame; else it follows a renderer
    std::vector<Ref<Object>> gameObjects;
    std::vector<Ref<Renderer>> renderers;
    std::vector<Ref<ParticleSystem>> particles;
    std::vector<Ref<Component>> scripts;  ///< enabled while seen, disabled while culled
    float sphereRadius = 0.3f;            ///< metres
    Vec3 sphereOffset = kZero;            ///< in its own space

private:
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;

    bool Has(Components flag) const { return (int(components) & int(flag)) != 0; }

    int objIdx = -1;
    bool isFirstPersonObject = false;
    bool isVisible = true;
    Ref<AvatarBase> avatar;
    Ref<OcclusionSystem> os;
};

}  // namespace qh
