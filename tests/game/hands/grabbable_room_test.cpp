/*
 * Plays three clients joined by delayed links and checks that they come to agree on who holds an
 * item and where it is. Code passed to room.On or room.Each runs as one client, and room.Me()
 * tells which. What the others need to know, such as an avatar's view ID or a point of release, is
 * therefore returned from the call and kept by the test. Checks wait with Until or Run, since news
 * takes time to arrive.
 */
#include "items.h"
#include "support/room.h"

namespace qh {
namespace {

using enum Controller;
using enum AttachPointType;

class HandsInARoom : public testing::Test {
protected:
    // The scene is built on all three clients, but only the first so many enter the room, numbered
    // from 0. A test can bring in a latecomer with Join.
    void Start(int joined, bool withGun = false) {
        room.Each([&](Stage& stage) {
            AddHands(stage);
            item = withGun ? AddGun(stage) : AddItem(stage);
        });
        for (int client = 0; client < joined; ++client) Join(client);
    }
    void Join(int client) {
        room.Join(client);
        // An ID means the same avatar on every client, so ownership can be compared anywhere.
        avatarIds[client] = room.On(client, [](Stage& stage) { return SpawnBareAvatar(stage).ViewID(); });
        room.Run(0.3f);
    }
    /// Whether this client shows the item at that point of that client's avatar.
    bool IsOn(int holder, AttachPointType own, AttachPointType seen) {
        // The holder sees the item at a first-person point and the others see it on the avatar,
        // hence the two types. The owner is tested first because a loose item has none. The parent
        // is compared as well, so an item that knows its point but was not moved under it does not
        // pass.
        return item->CurrentOwner() && item->CurrentOwner()->ViewID() == avatarIds[holder] &&
               item->PointType() == (room.Me() == holder ? own : seen) &&
               item->GetObject().Parent() == &item->CurrentAttachPoint()->GetObject();
    }
    bool IsHeldBy(int holder) { return IsOn(holder, FirstPersonRightHand, RightHandAnchor); }

    Room room{3, {.delayMs = 50}};
    Player player;
    Ref<Grabbable> item;
    std::array<int, 3> avatarIds{};
};

TEST_F(HandsInARoom, ALateJoinerSeesAnItemHeldAndAllSeeItThrown) {
    Start(2);
    room.On(1, [&] { Take(player, Right, *item); });
    Join(2);
    EXPECT_TRUE(room.Until([&] { return IsHeldBy(1); }));

    const Vec3 released = room.On(1, [&] {
        player.Throw(Right, {0, 0, 5});
        return item->Position();
    });
    room.Run(1.0f);
    room.Each([&] {
        EXPECT_FALSE(item->CurrentAttachPoint());
        // In 1 s at 5 m/s the item covers 5 m. The thrower's own view must fit within 0.1 m; the
        // others learn of the throw later and are allowed 0.9 m.
        EXPECT_THAT(item->Position(), IsNear(released + kForward * 5.0f, room.Me() == 1 ? 0.1f : 0.9f));
    });
}

TEST_F(HandsInARoom, AllSeeAGunHolsteredDrawnAndDestroyed) {
    Start(2, true);
    room.On(1, [&] {
        Take(player, Right, *item);
        player.ReachToHolster(Right);
        player.Release(Right);
        player.Rest(Right);
    });
    // The third client enters when the gun is already in the holster, so it has to learn of that
    // from the state and not from the event.
    Join(2);
    EXPECT_TRUE(room.Until([&] { return IsOn(1, RightHolster, ThirdPersonRightHolster); }));

    room.On(1, [&] {
        player.ReachToHolster(Right);
        player.Grip(Right);
    });
    EXPECT_TRUE(room.Until([&] { return IsHeldBy(1); }));
    // The client that destroys the gun is not the one holding it, yet it must vanish for all and
    // leave no right hand with a weapon.
    room.On(2, [&] { item->DestroyItem(); });
    EXPECT_TRUE(room.Until([&] { return !item && !HandOf(Right).HoldingWeapon(); }));
}

TEST_F(HandsInARoom, OfTwoWhoGrabAtOnceTheQuickerKeepsIt) {
    Start(3);
    // At 120 ms against 50 ms, the claim of client 2 arrives after that of client 1.
    room.SetLink(2, {.delayMs = 120});
    room.Each([&] {
        player.Reach(Right, kShelf);
        // Client 0 reaches but does not grip, which leaves two contenders.
        player.State()[Right].grip = room.Me() == 0 ? 0.0f : 1.0f;
    });
    room.Step(2);
    // No message has crossed yet, so client 2 still believes in its own grab. This is the belief
    // that has to be undone.
    EXPECT_TRUE(room.On(2, [&] { return IsHeldBy(2); }));
    room.Run(1.0f);
    room.Each([&] {
        EXPECT_TRUE(IsHeldBy(1)) << room.Me();
        // Correcting the owner is not enough: the hand that lost must be empty too.
        EXPECT_EQ(HandOf(Right).CurrentItem() != nullptr, room.Me() == 1);
    });
}

TEST_F(HandsInARoom, ForgedAndBrokenMessagesChangeNothing) {
    Start(3);
    room.On(1, [&] {
        // Client 1 speaks for the avatar of client 2 here, and then sends a position that is well
        // formed; neither is accepted from it.
        item->netView->CallByName("OnNetworkAttach", To::Others, {avatarIds[2], true, int(RightHandAnchor), true});
        item->netView->CallByName("SyncInitialPositions", To::Others, {kZero, kIdentity});
    });
    // Here the value is what rules the message out, a position that is not a number.
    room.On(0, [&] { item->netView->CallByName("SyncInitialPositions", To::Others, {Vec3(NAN), kIdentity}); });
    room.Run(0.5f);
    room.Each([&] {
        EXPECT_FALSE(item->CurrentAttachPoint());
        // This goes straight to the stream reader, past the calls by name, with an infinite
        // position.
        NetStream stream({Vec3(kInfinity), kIdentity});
        item->GetComponent<NetObservable>()->OnStream(stream);
    });
    room.Step();
    room.Each([&] { EXPECT_THAT(item->Position(), IsNear(kShelf)); });
}

}  // namespace
}  // namespace qh
