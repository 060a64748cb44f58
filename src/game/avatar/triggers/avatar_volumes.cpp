/*
 * Volumes that act when a collider enters them: one kills the local player, one overrides a
 * character's shader and restarts flows, and one cross-fades an animator. They work independently,
 * and none remembers who has entered, so every entry is judged afresh.
 */
#include "game/avatar/triggers/avatar_volumes.h"

#include "engine/animation/animator.h"
#include "engine/physics/collider.h"
#include "engine/render/assets/shader.h"
#include "game/avatar/avatar_player.h"
#include "game/body/builders/avatar_builder.h"
#include "game/body/builders/character_builder.h"
#include "game/flow/action_flow.h"
#include "game/weapons/damage/damage_params.h"

namespace qh {
namespace {

/// The local player, when the collider is its avatar's or its camera rig's: the rig, which alone meets the clip
/// layer, is not under the avatar.
Ref<AvatarPlayer> LocalPlayerOf(const Collider& other) {
    const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
    if (!local) return nullptr;
    if (other.GetComponentInParent<AvatarPlayer>() == local) return local;
    const Ref<Object> rig = local->CameraRigTransform();
    return rig && other.GetObject().IsWithin(*rig) ? local : nullptr;
}

}  // namespace

void AvatarKillTrigger::Describe(Type<AvatarKillTrigger>& type) {
    QH_FIELDS(type, team);
}

void AvatarKillTrigger::OnEnable() {
    // The layer is set here so that the camera rig's collider meets the volume, whatever layer the
    // object was given before.
    GetObject().SetLayer(Layer::PlayerClip);
    if (const Ref<Collider> collider = GetComponent<Collider>()) collider->SetTrigger(true);
}

void AvatarKillTrigger::OnTriggerEnter(Collider& other) {
    const Ref<AvatarPlayer> avatar = LocalPlayerOf(other);
    // A player may enter with more than one collider; once the first has killed it, the others
    // stop here.
    if (!avatar || avatar->IsDead()) return;
    if (team != Team::Undefined && avatar->CurrentTeam() != team) return;
    // The damage exceeds the health left, so 100 health takes a hit of 110. There is no attacker,
    // and both positions are the avatar's own.
    DamageParams hit(nullptr, WeaponType::Fall, avatar->health + 10.0f, avatar->Position(), avatar->Position());
    avatar->OnDamaged(hit);
}

void AvatarShaderTrigger::Describe(Type<AvatarShaderTrigger>& type) {
    QH_FIELDS(type, overrideShader, localPlayerOnly, localPlayerActions, allPlayerActions);
}

void AvatarShaderTrigger::OnTriggerEnter(Collider& other) {
    const Ref<AvatarBase> avatar = other.GetComponentInParent<AvatarBase>();
    if (!avatar || (localPlayerOnly && !avatar->IsLocalPlayer())) return;
    // The search includes inactive objects, so a hidden model gets the shader too. A
    // CharacterBuilder is looked for only when there is no AvatarBuilder.
    if (const Ref<AvatarBuilder> builder = avatar->GetComponentInChildren<AvatarBuilder>(Inactive::Include)) {
        builder->SetOverrideShader(overrideShader);
    } else if (const Ref<CharacterBuilder> character =
                   avatar->GetComponentInChildren<CharacterBuilder>(Inactive::Include)) {
        character->SetOverrideShader(overrideShader);
    }
    // The local player restarts both flows, its own first; a remote avatar restarts only the
    // second, and only when localPlayerOnly is off.
    if (avatar->IsLocalPlayer() && localPlayerActions) localPlayerActions->RestartActions();
    if (allPlayerActions) allPlayerActions->RestartActions();
}

void AnimationTrigger::Describe(Type<AnimationTrigger>& type) {
    QH_FIELDS(type, animState, blendTimeSecs);
}

void AnimationTrigger::OnTriggerEnter(Collider& other) {
    // The tag must be on the collider's own object, though the animator may sit on a parent.
    if (other.GetObject().Tag() != "AnimTrigger") return;
    if (const Ref<Animator> animator = other.GetComponentInParent<Animator>()) {
        animator->CrossFadeSecs(AnimatorId(animState), blendTimeSecs);
    }
}

}  // namespace qh
