#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

/// The hub's wall of friends: who is online and where, with a card to join or invite each. Flows show it and turn
/// its pages; every operation acts on the board that registered last, and does nothing without one.
class UIFriendsBoard : public Component {
public:
    static void Describe(Type<UIFriendsBoard>& /*type*/) {}

    static void Show() { Unbuilt(); }
    static void Hide() { Unbuilt(); }
    static void NextPage() { Unbuilt(); }
    static void PrevPage() { Unbuilt(); }
};

}  // namespace qh
