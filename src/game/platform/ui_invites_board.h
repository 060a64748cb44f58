#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

/// The hub's list of invites waiting for the player, a card for each to accept. Every operation acts on the board
/// that registered last, and does nothing without one.
class UIInvitesBoard : public Component {
public:
    static void Describe(Type<UIInvitesBoard>& /*type*/) {}

    static void Show() { Unbuilt(); }
    static void Hide() { Unbuilt(); }
};

}  // namespace qh
