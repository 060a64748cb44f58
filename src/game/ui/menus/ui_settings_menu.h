/*
 * Declares a settings panel used by walking up to it, and a smaller component that offers only the
 * choice between stick movement and teleporting. The scene's objects come in through public Refs,
 * grouped by topic, while the colliders, glows, handles and texts belonging to them are kept
 * privately in Press and Slide records. FindPress and FindSlide build such a record from one
 * parent object, and Button and Slider then work on the record alone. Each page has its own
 * Process method, which gets the profile by reference and so can write to it directly.
 */
#pragma once

#include "engine/audio/sound.h"
#include "game/app/profile/player_profile.h"
#include "game/ui/menus/ui_event_state.h"

namespace qh {

// These colliders appear here only inside Ref, so declaring them is enough; a source file that
// calls into them has to include their headers.
class BoxCollider;
class Collider;
class SphereCollider;

/// The hub's settings: a walk-up panel of three pages whose buttons, boxes and sliders write the player's profile at
/// once. The profile file is saved as the player walks away.
class UISettingsMenu : public Component, public IEventState {
public:
    // The values are fixed explicitly, so a new page should be added at the end to keep the
    // existing numbers.
    enum class Pages { Options = 0, Volume = 1, Controls = 2 };

    // Each option group has a Describe of its own, apart from the menu's, so a field added to a
    // group concerns the group's Describe.
    struct ControlsOptions {
        static void Describe(Type<ControlsOptions>& type);

        Ref<Object> controlsButtonParent;
        Ref<Object> controlsParent;
        Ref<Object> immersiveButtonParent;  ///< free movement with the stick
        Ref<Object> comfortButtonParent;    ///< teleport
        std::string virtualMovementTooltip = "ui/settings/free_movement";
        std::string teleportMovementTooltip = "ui/settings/teleport_movement";
        Ref<Object> resetDefaultsButtonParent;
        Ref<Object> directionalParent;
        Ref<Object> speedParent;
        Ref<Object> comfortParent;
    };
    struct HandednessOptions {
        static void Describe(Type<HandednessOptions>& type);

        Ref<Object> leftHandButtonParent;
        Ref<Object> rightHandButtonParent;
        Ref<Object> swapControllersParent;
    };
    struct DirectionalControl {
        static void Describe(Type<DirectionalControl>& type);

        Ref<Object> directionalHeadButtonParent;
        Ref<Object> directionalHandButtonParent;
    };
    struct TurningOptions {
        static void Describe(Type<TurningOptions>& type);

        Ref<Object> smoothTurningParent;
        Ref<Object> turnRateParent;
        Ref<Object> snapTurnParent;
    };
    struct SpeedOptions {
        static void Describe(Type<SpeedOptions>& type);

        Ref<Object> speedParent;
        std::string defaultSpeedText = "ui/settings/default_speed";
    };
    struct ComfortOptions {
        static void Describe(Type<ComfortOptions>& type);

        Ref<Object> comfortParent;
        std::string disabledText = "ui/settings/disabled";
    };

    static void Describe(Type<UISettingsMenu>& type);
    /// The entry of `validValues` nearest to `val`, the first on a tie; `val` itself for an empty list.
    static float FindNearest(float val, std::span<const float> validValues);

    // Virtual, unlike the menu's other public methods that are not overrides, so a derived menu
    // can replace it.
    virtual void Reset();
    void Show() override;
    void ShowController(Ref<AvatarPlayer> avatar) override;
    void HideController(Ref<AvatarPlayer> avatar) override;
    void Hide() override;
    std::string GetName() const override { return Name(); }
    // The menu's own object, not walkupUI, stands for it when it is handled as an IEventState.
    Ref<Object> GetTransform() const override { return &GetObject(); }

    // The 5 percent of slack puts the limit slightly beyond walkUpDistance: with the default 6 m,
    // 6.2 m is still in range and 6.3 m or so is not. The distance is taken in all three
    // dimensions, so height counts too.
    bool InRange(Vec3 position) const { return Distance(Position(), position) < walkUpDistance * 1.05f; }
    void ShowPage(Pages page);
    void LoadSettings();
    void UpdateInfo();
    void ApplySettings(bool saveChanges);
    void ResetDefaultControls();

    bool ShowingController() const { return showingController; }
    Pages CurrentPage() const { return currentPage; }

    Ref<Object> walkupUI;
    float walkUpDistance = 6.0f;      ///< metres
    // Smaller than walkUpDistance by default, 2.5 m inside 6 m. InRange uses the outer distance
    // only.
    float controllerDistance = 2.5f;  ///< metres
    Ref<Object> optionsButtonParent;
    Ref<Object> optionsParent;
    Ref<Object> volumeButtonParent;
    Ref<Object> volumeParent;
    Ref<Object> partyVoipParent;
    Ref<Object> pushToTalkParent;
    Ref<Object> laserSightsParent;
    /// A box whose flow keeps the profile's casual mode and shows it; optional.
    Ref<Object> casualModeParent;
    Ref<ActionFlow> casualModeActions;
    Ref<Object> replayTutorialParent;
    Ref<ActionFlow> replayTutorialActions;
    Ref<Object> languageParent;
    Ref<TextMesh> buildInfo;
    Ref<Object> soundsParent;
    Ref<Object> musicParent;
    Ref<Object> voiceParent;
    Ref<Object> voiceDisabledText;
    Ref<Object> subtitlesParent;
    // The groups are held by value, so they exist as long as the menu does; only the Refs inside
    // them can be empty.
    ControlsOptions controlOptions;
    HandednessOptions handednessOptions;
    DirectionalControl directionalControl;
    TurningOptions turningOptions;
    SpeedOptions speedOptions;
    ComfortOptions comfortOptions;
    SoundRef showMenuSound;
    SoundRef hideMenuSound;
    SoundRef buttonClick;

private:
    /// A button: its collider, and the glow and tooltip that it may have.
    struct Press {
        // Ref<Collider> accepts any collider shape, whereas a Slide asks for a BoxCollider.
        Ref<Collider> collider;
        Ref<Object> glow;
        Ref<Object> tooltip;
        Ref<Object> check;  ///< of a check box
    };
    struct Slide {
        Ref<BoxCollider> collider;
        Ref<Object> handle;
        Ref<TextMesh> text;
        Ref<Object> left;
        Ref<Object> right;
    };

    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;
    void OnTeleportActive(bool active);
    void ShowControllers(bool controllers);

    // Static, as is FindSlide: neither can touch the menu's state, so the caller has to store the
    // record that is returned.
    static Press FindPress(Ref<Object> parent);
    static Slide FindSlide(Ref<Object> parent);
    // The glow is opt-in: a caller that passes only the record gets withGlow as false.
    bool Button(const Press& press, bool withGlow = false);
    /// While the trigger is held on it, the fraction along it, in steps of 0.05; also moves the handle.
    std::optional<float> Slider(const Slide& slide, std::span<const float> validValues = {}, bool exclusive = true);
    // Static and given the fraction directly, so a handle can be placed without any trigger input,
    // which Slider needs.
    static void InitSlider(const Slide& slide, float pct);
    void SetVolume(PlayerProfile::SoundLevel setting, const Slide& slide, float vol);
    void GetVolume(PlayerProfile::SoundLevel setting, const Slide& slide);
    // There are two results, the returned bool and `moved`, which is a reference and so must be a
    // variable that the caller owns. ProcessOptions has only the returned one.
    bool ProcessControls(PlayerProfile& profile, bool& moved);
    bool ProcessVolume(PlayerProfile& profile, bool& moved);
    bool ProcessOptions(PlayerProfile& profile);

    Ref<SphereCollider> walkUpCollider;
    Ref<ActionFlow> showUI;
    Ref<ActionFlow> hideUI;
    bool showingController = false;
    Pages currentPage = Pages::Options;
    bool lastPressed = false;
    // Identifies a slider by its collider, since the Slide records are plain values with no
    // identity of their own.
    Ref<BoxCollider> lastActiveSlider;
    bool subscribedTeleport = false;

    // Records are held by value and start with empty Refs until they are assigned from FindPress
    // or FindSlide.
    Press optionsButton, volumeButton, controlsButton;
    Press partyVoip, pushToTalk, laserSights, casualMode, replayTutorial, subtitles;
    Press languageLeft, languageRight;
    Press immersive, comfort, resetDefaults, leftHand, rightHand, swapControllers, head, hand, smoothTurning;
    Slide sounds, music, voice, turnRate, snapTurn, speed, vignette;
    Ref<TextMesh> controlsTooltip;
};

/// The choice between moving with the stick and teleporting, alone.
class UISelectLocomotion : public Component {
public:
    static void Describe(Type<UISelectLocomotion>& type);

    void EnableTeleport(bool enable);

    Ref<Object> thumbstickParent;
    Ref<Object> teleportParent;
    SoundRef buttonClick;

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

    Ref<Object> thumbstickGlow, thumbstickTooltip, teleportGlow, teleportTooltip;
    Ref<Collider> thumbstickCollider, teleportCollider;
    // Separate from the flag of the same name in UISettingsMenu, so the two components do not
    // share the state of a press.
    bool lastPressed = false;
};

}  // namespace qh
