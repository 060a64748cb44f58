#pragma once

#include "engine/audio/mixer.h"
#include "engine/base/math/curve.h"
#include "engine/base/math/geometry.h"
#include "engine/scene/component.h"

namespace qh {

class AvatarBase;
class Material;
class MeshCollider;
class Renderer;

/// The walls of the player's real room: the view darkens and sounds dull as the player nears them. Its mesh is a
/// metre square with walls that face inwards, and is drawn only while the right stick is pressed or when forced.
class VirtualFence : public Component {
public:
    static void Describe(Type<VirtualFence>& type);

    float startingFadeInDistance = 0.5f;  ///< metres from a wall
    bool checkHandPositions = true;       ///< the hands count for the opacity, though never for the screen fade
    bool autoPositionRespawn = true;      ///< follows the local player's spawn point
    bool fadeOutEffect = true;
    float forcedAlpha = 0.0f;  ///< above 0 the mesh is always drawn, at least so strongly
    Curve fadeInCurve;         ///< from nearness to the share of full opacity
    Curve effectsCurve;        ///< from the head's nearness to the screen fade
    Curve snapshotCurve{{{0.0f, 0.0f}, {0.2f, 0.0f}, {1.0f, 1.0f}}};  ///< from opacity to the out-of-bounds mix

private:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

    void OnPlayerSpawned(Ref<AvatarBase> player, Vec3 position, Vec3 forward);
    void UpdateOrigin(const Object& origin);
    /// 0 well inside, 1 at a wall and beyond it.
    float TestPosition(Vec3 position) const;
    void SetAlpha(float alpha, float fxAmount, bool forceVisible);
    void BlendSnapshot(float amount);

    Ref<Renderer> fenceRenderer;
    Ref<MeshCollider> meshCollider;
    std::shared_ptr<Material> material;
    float maxAlpha = 0.5f;
    Bounds fenceBounds;
    Vec3 placedAt = kZero;  ///< where the bounds were measured
    MixerSnapshot activatedSnapshot;
    float snapshotBlendAmount = 0.0f;
};

}  // namespace qh
