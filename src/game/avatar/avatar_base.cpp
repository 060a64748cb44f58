#include "game/avatar/avatar_base.h"

#include "engine/net/network.h"
#include "game/avatar/avatar_player.h"
#include "game/body/avatar_body.h"
#include "game/net/voice/voip_manager.h"
#include "game/weapons/weapon.h"

namespace qh {

bool AvatarBase::IsLocal() const {
    return OwnerPlayer() == &Network::LocalPlayer();
}

bool AvatarBase::IsLocalPlayer() const {
    return AvatarPlayer::GetLocalAvatar() == this && netView && netView->IsMine();
}

const std::string& AvatarBase::PlayerName() const {
    return OwnerPlayer() ? OwnerPlayer()->Nickname() : Name();
}

bool AvatarBase::IsMuted() const {
    return VoipManager::Instance() && VoipManager::Instance()->IsPlayerMuted(OwnerPlayer());
}

void AvatarBase::SetIsTalking(bool talking) {
    if (std::exchange(isTalking, talking) == talking) return;
    if (!talking || !IsMuted()) OnPlayerTalking.Raise(this, talking);
}

void AvatarBase::OnCreate() {
    DamageableWithRoomCallbacks::OnCreate();
    trackedBody = GetComponentInChildren<AvatarBody>();
}

void AvatarBase::OnStart() {
    attachPoints = GatherAttachPoints();
    if (!netView || !netView->IsMine()) return;
    for (const Ref<AttachPoint>& point : attachPoints) point->isMine = true;
}

void AvatarBase::OnEnable() {
    DamageableWithRoomCallbacks::OnEnable();
    allAvatars.AddUnique(this);
}

void AvatarBase::OnDisable() {
    DamageableWithRoomCallbacks::OnDisable();
    allAvatars.Remove(this);
}

Ref<AvatarBase> AvatarBase::FindAvatar(int viewID) {
    if (viewID == -1) return nullptr;
    return allAvatars.Find([viewID](Ref<AvatarBase> avatar) { return avatar && avatar->ViewID() == viewID; });
}

std::vector<Ref<AttachPoint>> AvatarBase::GatherAttachPoints() const {
    return GetComponentsInChildren<AttachPoint>(Inactive::Include);
}

Ref<AttachPoint> AvatarBase::FindAttachPoint(AttachPointType type, bool recache) {
    if (recache || attachPoints.empty()) attachPoints = GatherAttachPoints();
    if (type == AttachPointType::Undefined) return nullptr;
    for (const Ref<AttachPoint>& point : attachPoints) {
        if (point && point->pointType == type) return point;
    }
    return nullptr;
}

void AvatarBase::HolsterWeapon(Ref<Weapon> weapon, AttachPointType holsterType, bool autoReload) {
    if (!weapon) return;
    const Ref<AttachPoint> holster = FindAttachPoint(holsterType);
    if (!holster) return Log::Error("[AvatarBase] Could not find holster {} on character!", EnumName(holsterType));
    if (autoReload) weapon->AutoReload(false);
    weapon->AttachTo(this, holster);
}

}  // namespace qh
