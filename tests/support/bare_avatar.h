#pragma once

#include "engine/net/network.h"
#include "game/avatar/avatar_player.h"

namespace qh {

/// A player's avatar with neither body nor match, for what only asks where the local player is and how it fares.
class BareAvatar : public AvatarPlayer {
public:
    static BareAvatar& AddRemote() {
        Object& object = Object::Create("Avatar");
        object.AddComponent<NetView>();
        return object.AddComponent<BareAvatar>();
    }

    /// Also opens an offline room, in which it is this client's own.
    static BareAvatar& AddLocal() {
        Network::Client().SetOffline(true);
        Network::Client().CreateRoom("alone");
        BareAvatar& avatar = AddRemote();
        localAvatar = avatar;
        return avatar;
    }

protected:
    /// It has no id, and neither registers nor looks for a camera.
    void OnCreate() override { AvatarBase::OnCreate(); }
};

}  // namespace qh
