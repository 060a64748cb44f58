#pragma once

#include "game/core/lists/fast_list.h"
#include "game/platform/ui_friend.h"
#include "game/platform/ui_friends_board.h"
#include "game/platform/ui_invites_board.h"
#include "support/hands.h"
#include "support/player.h"
#include "support/room.h"

namespace qh::playthrough {

/// The card of that user among the board's, if it shows one.
inline Ref<UIFriend> CardOf(const FastList<Ref<UIFriend>>& cards, uint64_t user) {
    for (const Ref<UIFriend>& card : cards) {
        if (card && card->FriendID() == user) return card;
    }
    return nullptr;
}

/// Stands where a player reads the board, two metres in front of it, which also wakes the hub's boards.
inline void LookAt(Player& player, const Object& board) {
    ASSERT_TRUE(player.WalkTo(board.Position() - board.Forward() * 2.2f));
    player.Face(board.Position() + Vec3(0.0f, 1.5f, 0.0f));
    player.LookAt(board.Position() + Vec3(0.0f, 1.5f, 0.0f));
    player.Wait(1.0f);
}

/// With the hub's menu gun in the right hand, steps up to the card's board and shoots the card's action.
inline void Shoot(Player& player, const Ref<UIFriend>& card) {
    ASSERT_TRUE(card);
    const Object& board = *card->GetObject().Parent()->Parent()->Parent();
    ASSERT_TRUE(player.WalkTo(board.Position() - board.Forward() * 2.0f));
    const Vec3 action = card->Trigger()->Position();
    player.Face(action);
    player.PullAt(Controller::Right, MuzzleOn(player, Controller::Right, action));
    player.Wait(0.5f);
}

/// Takes up the menu gun and shoots the action of the card of that user on the friends board, or on the invites
/// board, once the card offers it.
inline void ShootTheCard(Room& room, int client, bool invites, uint64_t user, UIFriend::FriendAction offered) {
    const auto cards = [invites] {
        return invites ? UIInvitesBoard::Instance()->Cards() : UIFriendsBoard::Instance()->Cards();
    };
    room.On(client, [&] {
        Player player;
        LookAt(player, invites ? UIInvitesBoard::Instance()->GetObject() : UIFriendsBoard::Instance()->GetObject());
    });
    ASSERT_TRUE(room.Until(
        client,
        [&] {
            const Ref<UIFriend> card = CardOf(cards(), user);
            return card && card->Action() == offered && card->Root()->IsActiveSelf();
        },
        25.0f))
        << "the card of user " << user << " does not offer its action";
    room.On(client, [&] {
        Player player;
        ASSERT_TRUE(TakeTheHubsMenuGun(player));
        Shoot(player, CardOf(cards(), user));
    });
}

}  // namespace qh::playthrough
