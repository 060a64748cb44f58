#pragma once

#include "game/avatar/avatar_base.h"

namespace qh {

class Animator;
class Renderer;
class SceneCamera;
class TrackedRig;

/// Watches a match: floats, takes no damage, and carries its own camera rig.
class AvatarSpectator : public AvatarBase {
public:
    enum class SpectatorMsg { Show, StartSpectating, StopSpectating, Hide };
    /// Named as the animator's states.
    enum class AnimState { Show, StartSpectating, StopSpectating, Hide };
    enum class CameraMode { NotSet, Fixed, FreeForm };

    static void Describe(Type<AvatarSpectator>& type);

    static Ref<AvatarSpectator> LocalSpectator() { return localSpectator; }
    static bool LocalSpectatorHasSpawned() { return localSpectatorHasSpawned; }

    /// Tells the other clients, from the owner alone.
    void SendEvent(SpectatorMsg msg);
    void Show() { SendEvent(SpectatorMsg::Show); }
    void Hide() { SendEvent(SpectatorMsg::Hide); }

    void OnPlayerDisconnect();
    void ResetCameraPosition() {}
    void MoveCameraTo(Vec3 cameraPosition, bool resetOrientation);
    void PlayAnim(AnimState anim);
    void ShowModels(bool show);
    bool IsVisible() const { return visible; }

    Ref<TrackedRig> DefaultCameraRig() const { return defaultCameraRig; }
    Ref<Object> DefaultCameraRigTransform() const;

    /// A spectator is never hurt.
    bool OnDamaged(DamageParams& dmg) override;
    /// The root's pose alone.
    void OnStream(NetStream& stream) override;
    /// The local spectator's camera hangs below it from here on.
    void SpawnAt(int spawnIdx, bool bCustomSpawnLocation) override;
    void RespawnAt(int spawnIdx, bool bCustomSpawnLocation) override;
    void OnRespawn(bool invulnerable, bool forced) override;

    float defaultScale = 1.5f;
    float showHideAnimLengthSecs = 1.0f;  ///< from the start of hiding until the figure is switched off
    float crossFadeSecs = 0.25f;
    float hideDelay = 0.65f;  ///< from the start of hiding until the figure shrinks
    bool syncAnimators = false;

    /// Those with an owner.
    static inline FastList<Ref<AvatarSpectator>> allSpectators;
    static inline CameraMode LocalSpectatorCameraMode = CameraMode::NotSet;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void RemoveFromStaticLists() override;
    /// The camera rig's points too, once, whether or not it hangs below yet.
    std::vector<Ref<AttachPoint>> GatherAttachPoints() const override;

private:
    void OnFrame() override;
    void OnLateFrame() override;
    void OnSpectatorEVent(SpectatorMsg msg);
    void AttachCamera();
    void DetachCamera();
    void StartShrinking();
    void SwitchOffFigure();
    void HandleRoundStarted(Ref<GameMode> gameMode);
    void HandleRoundFinished(Ref<GameMode> gameMode);
    void FindParts();
    void FindPlayerCamera();
    /// The local spectator, as master with others in the room, passes the role on: a spectator never holds it long.
    void HandOffMasterClient() const;

    static inline Ref<AvatarSpectator> localSpectator;
    static inline bool localSpectatorHasSpawned = false;

    Ref<SceneCamera> playerCamera;
    Ref<TrackedRig> defaultCameraRig;
    Ref<Animator> animator;
    Ref<Animator> cameraAnimator;
    std::vector<Ref<Renderer>> renderers;
    Ref<Object> pivot;
    bool visible = false;
    Vec3 targetScale = kZero;
    Vec3 visibleScale = kZero;
    Vec3 desiredPos = kZero;
    Quat desiredRot = kIdentity;
    bool receivedData = false;
};

}  // namespace qh
