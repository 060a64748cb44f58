#pragma once

#include "game/weapons/addons/weapon_addon.h"

namespace qh {

class Camera;
class DepthOfField;
class Renderer;
class Rifle;

/// Shows what its own camera sees in its lens, while it is on a gun that is held.
class Scope : public WeaponAddon {
public:
    static void Describe(Type<Scope>& type);

    void OnAttach(Ref<Weapon> weapon) override;
    void OnDrop() override;
    void OnWeaponPickedUp() override;
    void OnWeaponDropped() override;

    Ref<Object> lens;
    Ref<Camera> cam;
    Ref<Renderer> lensRenderer;
    int renderTextureSize = 512;
    int renderTextureDepth = 24;  ///< bits; 0 for no depth buffer

private:
    void OnCreate() override;
    void OnFrame() override;

    Ref<DepthOfField> blur;  ///< on while the rifle may not fire
    Ref<Rifle> rifle;
    bool weaponDropped = false;
};

}  // namespace qh
