#pragma once

#include "engine/net/net_listener.h"
#include "engine/net/net_view.h"

namespace qh {

/// The base of every component that talks through its object's view.
class BaseNetworkObject : public Component {
public:
    static void Describe(Type<BaseNetworkObject>&) {}

    /// Looks the view up again.
    void InitNetworkObject() { netView = GetComponent<NetView>(); }

    bool HasView() const { return netView != nullptr; }
    int ViewID() const { return netView ? netView->ViewId() : 0; }
    Ref<NetPlayer> OwnerPlayer() const { return netView ? netView->Owner() : nullptr; }

    Ref<NetView> netView;

protected:
    void OnCreate() override { InitNetworkObject(); }
};

/// Also hears what happens in the room, exactly while it is enabled.
class BaseNetworkObjectWithRoomCallbacks : public BaseNetworkObject, public NetListener {
protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace qh
