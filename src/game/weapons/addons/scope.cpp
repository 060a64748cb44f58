/*
 * Renders a camera into a texture made at creation and puts that texture on the lens material.
 * Attaching and dropping the scope switch the camera, while the gun's own pick-up and drop,
 * together with a check each frame, decide whether the lens object is active.
 */
#include "game/weapons/addons/scope.h"

#include "engine/render/components/renderer.h"
#include "engine/render/effects/image_effects.h"
#include "game/core/game_utils.h"
#include "game/weapons/guns/rifle.h"

namespace qh {

void Scope::Describe(Type<Scope>& type) {
    QH_FIELDS(type.Base<WeaponAddon>(), lens, cam, lensRenderer, renderTextureSize, renderTextureDepth);
}

void Scope::OnCreate() {
    WeaponAddon::OnCreate();
    if (!cam) return;
    const auto depth = renderTextureDepth > 0 ? RenderTexture::Depth::With : RenderTexture::Depth::Without;
    cam->target = std::make_shared<RenderTexture>(renderTextureSize, renderTextureSize, Texture::Format::Rgba, depth);
    cam->nearClip = 0.25f;
    blur = cam->GetComponent<DepthOfField>();
    if (!lensRenderer) return;
    lensRenderer->OwnMaterial()->SetTexture(cam->target);
    lensRenderer->OwnMaterial()->SetTexture("_EmissionMap", cam->target);
}

void Scope::OnFrame() {
    if (!lens) return;
    // On a dropped gun the scope is still attached, so the two differ every frame and
    // weaponDropped keeps the lens off.
    if (lens->IsActiveSelf() != isAttached) lens->SetActive(isAttached && !weaponDropped);
    if (lens->IsActiveSelf() && rifle && blur) blur->SetEnabled(rifle->ShouldDryFire());
}

void Scope::OnAttach(Ref<Weapon> weapon) {
    WeaponAddon::OnAttach(weapon);
    if (cam) cam->SetEnabled(true);
    // For a gun that is not a rifle this stays empty, and OnFrame leaves the blur alone.
    rifle = weapon.As<Rifle>();
}

void Scope::OnDrop() {
    WeaponAddon::OnDrop();
    if (cam) cam->SetEnabled(false);
    rifle = nullptr;
}

void Scope::OnWeaponPickedUp() {
    weaponDropped = false;
    GameUtils::SetActiveSelf(lens, isAttached);
}

void Scope::OnWeaponDropped() {
    weaponDropped = true;
    GameUtils::SetActiveSelf(lens, false);
}

}  // namespace qh
