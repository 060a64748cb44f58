#include "game/avatar/avatar_player.h"

#include "engine/xr/tracked_rig.h"
#include "game/hands/attach_point.h"

namespace qh {

Ref<AvatarPlayer> AvatarPlayer::Find(Ref<NetPlayer> player) {
    for (const PlayerDef& entry : players) {
        if (player && entry.player == player) return entry.avatar;
    }
    return nullptr;
}

void AvatarPlayer::OnCreate() {
    AvatarBase::OnCreate();
    allPlayers.Add(this);
    if (IsLocal()) localAvatar = this;
}

void AvatarPlayer::OnStart() {
    AvatarBase::OnStart();
    Unbuilt();  // it asks for no spawn point, and stays where it was made
    if (IsLocalPlayer()) OnLocalPlayerSpawned.Raise(this, Position(), Forward());
}

std::vector<Ref<AttachPoint>> AvatarPlayer::GatherAttachPoints() const {
    std::vector<Ref<AttachPoint>> points = AvatarBase::GatherAttachPoints();
    const Ref<TrackedRig> rig = TrackedRig::Current();
    if (rig && IsLocalPlayer()) rig->GetObject().CollectComponents(points, Inactive::Include);
    return points;
}

}  // namespace qh
