#pragma once

#include <string>

#include "engine/audio/sound.h"
#include "engine/scene/component.h"

namespace qh {

class ActionFlow;
class AvatarPlayer;
class Collider;
class EventLauncher;
class SphereCollider;
class TextMesh;
enum class HandSelect;

/// A walk-up station: the walk-up volume shows it as the local player approaches, and offers its controls while the
/// player stands still near it.
class IEventState {
public:
    virtual ~IEventState() = default;

    virtual std::string GetName() const = 0;
    virtual Ref<Object> GetTransform() const = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void ShowController(Ref<AvatarPlayer> avatar) = 0;
    virtual void HideController(Ref<AvatarPlayer> avatar) = 0;
};

/// What every walk-up panel does with the laser pointer and the hands.
namespace WalkUpPanel {

/// The hand of the active laser pointer, or either.
HandSelect PointerHand();
/// Fires once as the trigger goes down while `handSelect` points at the collider, with the click there; the glow
/// shows exactly while it is pointed at. False without a collider.
bool Button(HandSelect handSelect, Ref<Collider> collider, Ref<Object> glowObject, const SoundRef& click);
/// The controllers with their pointers in the hands' place, or the hands again; holstered guns stay.
void ShowControllers(bool controllers, std::string_view reason);

}  // namespace WalkUpPanel

/// The walk-up panel of a hub launch station. Stepping up joins the local player to the station's launch, stepping
/// back leaves it; the panel shows the join status and a private-room check box.
class UIEventState : public Component, public IEventState {
public:
    static void Describe(Type<UIEventState>& type);

    /// The editor's defaults: the "1mini" child and the launcher beside it.
    virtual void Reset();
    void Show() override;
    void ShowController(Ref<AvatarPlayer> avatar) override;
    void HideController(Ref<AvatarPlayer> avatar) override;
    void Hide() override;
    std::string GetName() const override { return Name(); }
    Ref<Object> GetTransform() const override { return &GetObject(); }

    bool LaunchPrivateRoom() const { return enablePrivateRoom; }
    /// Within reach of the panel.
    bool InRange(Vec3 position) const { return Distance(Position(), position) < walkUpDistance * 1.05f; }
    /// Hides or shows them; false when the panel has none.
    bool ShowPrivateRoomOptions(bool show);

    /// `text` is a term; a background scale above 0 widens the status background to it.
    void SetStatusText(std::string_view text, float backgroundHorzScale);
    void DisablePrivateRoom();
    void ShowPlayButton(bool show);
    void TogglePrivateRoom();
    /// Fires once as the trigger goes down while `handSelect` points at the collider; the glow shows the pointing.
    bool Button(HandSelect handSelect, Ref<Collider> collider, Ref<Object> glowObject);

    bool ShowingController() const { return showingController; }
    bool ShowingLocomotionMessage() const { return showingLocomotionMessage; }

    Ref<Object> walkupUI;
    float walkUpDistance = 6.0f;      ///< metres
    float controllerDistance = 2.5f;  ///< metres
    Ref<TextMesh> statusText;
    std::string joinedText = "ui/options/ready";
    std::string unjoinedText = "ui/join_prompt";
    std::string locomotionText = "ui/options/locomotion";
    float locomotionTextBackgroundScale = 3.5f;
    bool autoShowPointer = true;
    SoundRef buttonClick;
    Ref<EventLauncher> eventLauncher;

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

    void ShowControllers(bool controllers);
    void OnTeleportActive(bool active);

    Ref<SphereCollider> walkUpCollider;
    Ref<ActionFlow> showUI, hideUI;
    Ref<Object> iconArrow, iconExclamation;
    Ref<Object> privateRoomParent, privateTooltip;
    Ref<Collider> privateCollider;
    Ref<Object> privateCheck;
    bool enablePrivateRoom = false;
    Ref<Object> statusBackground;
    Vec3 statusBackgroundScale = kZero;
    bool showingController = false;
    bool showingLocomotionMessage = false;
    bool subscribedTeleport = false;
    bool lastPressed = false;
};

}  // namespace qh
