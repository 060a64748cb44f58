#pragma once

#include <vector>

#include "engine/audio/sound.h"
#include "engine/scene/routine.h"
#include "engine/scene/tween/tween.h"
#include "game/core/types/characters.h"
#include "game/ui/menus/ui_event_state.h"

namespace qh {

class AvatarBase;
class PlayerProfile;

/// The walk-up station where a player picks a character by pointing at one of the figures laid out before it. The
/// choice is saved, and the player's avatar is made again with it, where the player stood and facing as they did.
class UICharacterSelect : public Component, public IEventState {
public:
    /// One choice: a figure with a "trigger" collider below it.
    struct UICharacterVariation {
        static void Describe(Type<UICharacterVariation>& type);

        std::string tooltip;
        Ref<Object> parentObject;
        CharacterVariation variation = CharacterVariation::Undefined;
        Tween tween;
        float tweenStart = 0.0f;  ///< game time at which `tween` began
        Ref<Collider> triggerCollider;
    };

    static void Describe(Type<UICharacterSelect>& type);

    std::string GetName() const override { return Name(); }
    Ref<Object> GetTransform() const override { return &GetObject(); }
    void Show() override;
    void Hide() override;
    void ShowController(Ref<AvatarPlayer> avatar) override;
    void HideController(Ref<AvatarPlayer> avatar) override;

    bool ShowingController() const { return bShowingController; }
    /// From the first frame of a swap until the new avatar stands where the old one stood.
    bool IsSwapping() const { return swapping; }
    const UICharacterVariation* FocusedVariation() const { return focusedVariation; }

    Ref<Object> walkupUI;
    float walkUpDistance = 6.0f;      ///< metres
    float controllerDistance = 2.5f;  ///< metres
    SoundRef showMenuSound, hideMenuSound, buttonClick;
    float buttonNormalScale = 1.0f;
    float buttonHoverScale = 1.2f;
    float buttonHoverScaleRate = 0.2f;    ///< seconds
    float buttonUnHoverScaleRate = 0.5f;  ///< seconds
    std::vector<UICharacterVariation> characterVariations;
    Ref<Object> selectionObject;
    float selectionObjectOffset = 0.01f;  ///< metres above the figure's origin

private:
    void OnCreate() override;
    void OnDisable() override;
    void OnFrame() override;

    void ShowControllers(bool controllers);
    void OnTeleportActive(bool active);
    void StopListeningToTeleport();
    void SetFocusedVariation(UICharacterVariation* variation);
    void SelectVariation(const UICharacterVariation& variation);
    /// `choice` is one of `characterVariations`; the marker goes to it when the new avatar is asked for.
    Routine SwapAvatar(Ref<PlayerProfile> profile, const UICharacterVariation& choice);
    void OnLocalPlayerSpawned(Ref<AvatarBase> avatar, Vec3 position, Vec3 forward);
    void OnAfterBodySpawned();
    void RestorePose();

    Ref<SphereCollider> walkUpCollider;
    Ref<ActionFlow> showUI, hideUI;
    bool bShowingController = false;
    bool subscribedTeleport = false;
    UICharacterVariation* focusedVariation = nullptr;
    bool swapping = false;
    int spawnEventsLeft = 0;
    Vec3 cachedPosition = kZero;
    Quat cachedRotation = kIdentity;
    Vec3 cachedCameraPosition = kZero;
    Quat cachedCameraRotation = kIdentity;
};

}  // namespace qh
