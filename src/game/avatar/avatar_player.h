#pragma once

#include "engine/base/unbuilt.h"
#include "engine/console/console.h"
#include "game/avatar/avatar_base.h"
#include "game/core/fast_list.h"

namespace qh {

class AvatarPlayer : public AvatarBase {
public:
    struct PlayerDef {
        Ref<NetPlayer> player;
        Ref<AvatarPlayer> avatar;
    };

    static const FastList<PlayerDef>& Get() { return players; }
    static Ref<AvatarPlayer> GetLocalAvatar() { return localAvatar; }
    static Ref<AvatarPlayer> Find(Ref<NetPlayer> player);
    static bool LocalPlayerHasSpawned() { return localAvatar && localAvatar->SpawnIndex() >= 0; }
    static void RemoveFromStaticLists(Ref<NetPlayer> /*player*/) { Unbuilt(); }

    /// The local player has left the room, or lost the connection.
    void OnPlayerDisconnect() {}
    void ResetCameraPosition() { Unbuilt(); }
    /// Moves the avatar; its body and the camera rig are still to follow.
    void Teleport(Vec3 dest) {
        GetObject().SetPosition(dest);
        Unbuilt();
    }
    Vec3 Velocity() const override {
        Unbuilt();
        return kZero;
    }
    bool IsMoving() const {
        Unbuilt();
        return false;
    }

    HandModel handModelType = HandModel::Outlaw;

    static inline ConsoleVariable<bool> cmdInvulnerable;
    static inline FastList<Ref<AvatarPlayer>> allPlayers;

protected:
    void OnCreate() override;
    void OnStart() override;
    /// The local player's include those on the camera rig.
    std::vector<Ref<AttachPoint>> GatherAttachPoints() const override;

    static inline Ref<AvatarPlayer> localAvatar;

private:
    static inline FastList<PlayerDef> players;
};

}  // namespace qh
