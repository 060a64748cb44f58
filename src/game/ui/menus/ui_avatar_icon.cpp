/*
 * Finds the parts of a shootable icon by child name, fills them through Init and animates them in
 * and out. Init stores the choice and calls Show; Hide shrinks the icon again. A shot on the
 * trigger goes back to the loader as a selection to be saved. Whether the trigger object is active
 * decides if the icon can be shot, and isVisible keeps Show from starting again on an icon that is
 * up.
 */
#include "game/ui/menus/ui_avatar_icon.h"

#include "engine/base/enum.h"
#include "engine/base/math/random.h"
#include "engine/render/components/renderer.h"
#include "engine/render/text/text_mesh.h"
#include "engine/scene/tween/tween.h"
#include "game/core/game_utils.h"
#include "game/presentation/camera/camera_tracker.h"
#include "game/ui/menus/ui_avatar_loader.h"
#include "game/weapons/props/shootable_trigger.h"

namespace qh {

void UIAvatarIcon::Describe(Type<UIAvatarIcon>& type) {
    QH_FIELDS(type, canShowLocked, showSound, tweenTime, collapsedScale);
}

void UIAvatarIcon::OnCreate() {
    const Ref<Object> self = &GetObject();
    parent = GameUtils::FindChild(self, "parent");
    textName = GameUtils::FindChild<TextMesh>(self, "text_name");
    avatarImage = GameUtils::FindChild<Renderer>(self, "avatar_image");
    lockedImage = GameUtils::FindChild(self, "lock_image");
    trigger = GameUtils::FindChild(self, "trigger");
    // A name that contains markup tags is shown as written.
    if (textName) textName->richText = false;
    shootableHighlight = trigger ? trigger->GetComponent<ShootableHighlight>() : nullptr;
    if (shootableHighlight) {
        shootableHighlight->OnTriggerActivated.Subscribe(this, &UIAvatarIcon::OnShot);
    } else {
        Log::Error("[UIAvatarIcon] Missing ShootableHighlight on the friend trigger!");
    }
    if (!parent || !textName || !avatarImage || !trigger) {
        Log::Error("[UIAvatarIcon] ERROR could not find one or all of the transform objects!");
        return;
    }
    avatarMaterial = avatarImage->OwnMaterial();
}

void UIAvatarIcon::OnDestroy() {
    if (shootableHighlight) shootableHighlight->OnTriggerActivated.Unsubscribe(this);
    avatarMaterial = nullptr;
}

// The fields are stored first because Show reads characterName and isLocked. Show returns at once
// on a visible icon, so Hide has to come before an Init that brings a new picture. An empty name
// falls back to the enum's name.
void UIAvatarIcon::Init(Ref<UIAvatarLoader> loader, CharacterVariation variation, std::string_view name,
                        std::shared_ptr<Texture> texture, bool locked) {
    avatarLoader = loader;
    characterVariation = variation;
    characterName = name.empty() ? EnumName(variation) : std::string(name);
    isLocked = locked;
    Show(std::move(texture));
}

void UIAvatarIcon::Show(std::shared_ptr<Texture> texture) {
    if (isVisible) return;
    // One delay serves both tweens, so name and picture start together, while the icons of a row
    // start up to half a second apart.
    const float delay = Random::Range(0.0f, 0.5f);
    if (avatarMaterial) avatarMaterial->SetTexture(std::move(texture));
    GameUtils::SetActiveSelf(parent, true);
    GameUtils::SetActiveSelf(lockedImage, isLocked);
    if (textName) {
        textName->SetText(characterName);
        Tweens::Cancel(&GetObject());
        // The tween waits out its delay first, so the name has to be transparent from here on.
        textName->SetColor(textName->GetColor().WithAlpha(0.0f));
        Tweens::Value(&GetObject(), 0.0f, 1.0f, tweenTime,
                      {this,
                       [this](float alpha) {
                           if (textName) textName->SetColor(textName->GetColor().WithAlpha(alpha));
                       }})
            .SetEase(Ease::easeInOutQuad)
            .SetDelay(delay);
    }
    if (parent) {
        // A shrink still running from Hide would end by switching the parent off again.
        Tweens::Cancel(parent);
        Tweens::Scale(*parent, kOne, tweenTime)
            .SetEase(Ease::easeInOutQuad)
            .SetDelay(delay)
            .OnComplete({this, [this] { showSound.PlayAt(Position()); }});
    }
    AllowShooting(!isLocked);
    isVisible = true;
}

void UIAvatarIcon::Hide() {
    if (parent) {
        Tweens::Cancel(parent);
        const Ref<Object> part = parent;
        Tweens::Scale(*parent, collapsedScale, tweenTime)
            .SetEase(Ease::easeInOutQuad)
            .OnComplete({this, [part] { GameUtils::SetActiveSelf(part, false); }});
    }
    // The trigger goes at once, while the parent stays active until it has shrunk, so a shrinking
    // icon takes no shots.
    AllowShooting(false);
    isVisible = false;
}

// The loader calls this on icons it has just made, whose isVisible is still false.
void UIAvatarIcon::HideImmediately() {
    GameUtils::SetActiveSelf(parent, false);
    AllowShooting(false);
}

void UIAvatarIcon::AllowShooting(bool canShoot) {
    GameUtils::SetActiveSelf(trigger, canShoot);
}

void UIAvatarIcon::OnFrame() {
    if (!CameraTracker::IsValid()) return;
    Vec3 target = CameraTracker::position();
    // At equal height the icon turns about the vertical axis and does not tilt.
    target.y = Position().y;
    // Text is read along the object's forward axis, so that points away from the viewer.
    const Vec3 fromCamera = Position() - target;
    // With the camera straight above or below, the vector is zero and gives no direction; the icon
    // keeps its rotation.
    if (SqrLength(fromCamera) > 1e-6f) GetObject().SetRotation(LookRotation(fromCamera, kUp));
}

void UIAvatarIcon::OnShot() {
    // The true asks the loader to store the choice in the profile too.
    if (avatarLoader && !isLocked) avatarLoader->OnVariationSelected(characterVariation, true);
}

}  // namespace qh
