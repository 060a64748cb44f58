#pragma once

#include "engine/scene/component.h"

namespace qh {

class ActionFlow;
class AvatarBase;
class TextMesh;

/// Floats before the dead local player's eyes: who killed it, the seconds to the automatic respawn, and after a short
/// wait a hand action that respawns at once. It shrinks away while the player moves. Pausing waits while it is up.
class UIRespawnNow : public Component {
public:
    enum class RespawnTrigger {
        None,
        BothTriggersPressed,
        BothGrabButtonsPressed,
        OneGrabButtonPressed,
        BothWeaponsGrabbed
    };

    static void Describe(Type<UIRespawnNow>& type);

    /// Closes the panel as the respawn's end does.
    void AutoHide();
    void Show_RespawnUI(bool show, bool immediate = true);
    bool IsVisible() const { return isVisible; }

    RespawnTrigger respawnTrigger = RespawnTrigger::BothWeaponsGrabbed;
    Vec3 offsetFromCamera{0.0f, -0.1f, 0.2f};  ///< metres, in the eye anchor's space
    float hideVelocity = 0.5f;                 ///< squared metres a second
    Ref<TextMesh> countDownText;
    std::string countDownFormat = "Respawning in ... {0}";
    bool locCountDown = true;
    Ref<TextMesh> killedByText;
    std::string killedByTextFormat = "KILLED BY {0}";
    bool locKilledBy = true;
    std::vector<Ref<Object>> respawnCountVisuals;
    Ref<ActionFlow> showActions, hideActions, showDelayedRespawnActions;
    Ref<Object> parent;

    float respawnAllowedTime = 0.0f;  ///< game seconds
    float autoRespawnTime = 0.0f;     ///< game seconds
    int lastSeconds = 0;
    Vec3 lastPosition{};
    float lastScaledTime = 0.0f;
    bool delayedRespawning = false;

private:
    void OnCreate() override;
    void OnDestroy() override;
    void OnFrame() override;
    void OnLateFrame() override;

    void OnRespawnNow(bool respawning, float respawnTime);
    void OnLocalPlayerDied(Ref<AvatarBase> avatar, Vec3 hitVector);
    void Open(float closeTime);
    void Close();
    bool TriggerFired() const;
    void FollowEyes(bool immediate);

    bool isVisible = false;
    std::string shownText;  ///< the last text formatted for a label; its storage is kept
};

}  // namespace qh
