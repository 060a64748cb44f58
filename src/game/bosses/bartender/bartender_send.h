#pragma once

#include "engine/net/net_view.h"
#include "engine/net/network.h"
#include "game/bosses/boss.h"

namespace qh {

/// Sends one of the Bartender's messages on the boss's view; outside a room, or without a view, runs it here.
template <class T, class... Params, class... Args>
void BartenderSend(T& behavior, void (T::*method)(Params...), To target, Args&&... args) {
    const Ref<NetView> view = behavior.GetOwner().GetView();
    if (view && Network::InRoom()) {
        view->Call(method, target, std::forward<Args>(args)...);
    } else {
        (behavior.*method)(std::forward<Args>(args)...);
    }
}

}  // namespace qh
