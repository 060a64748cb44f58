/*
 * Throws bottles, dynamite and blades in a room of two clients and compares what each of them
 * sees. Client 1 takes an item and acts on it, the result travels as network messages, and both
 * sides are then checked. Because messages arrive with a delay, a test waits or runs the room for
 * a while between an action and its checks. What a client may do to an item depends on who owns
 * it, which some tests probe by calling the item's message from the other client.
 */
#include "bench.h"
#include "engine/physics/rigid_body.h"
#include "game/weapons/throwables/bottle.h"
#include "game/weapons/throwables/dynamite.h"
#include "game/weapons/throwables/sawhawk.h"
#include "game/weapons/throwables/tomahawk.h"
#include "support/room.h"

namespace qh {
namespace {

using enum Controller;

/// Client 1 throws from the bench, and client 0 watches.
class TwoAtTheBench : public testing::Test {
protected:
    void SetUp() override {
        room.Each([&](Stage& stage) { EnterRange(stage); });
        // Holding an item shows as an avatar owning it, so both avatars must be known before a
        // test begins.
        ASSERT_TRUE(room.Until([] { return AvatarBase::allAvatars.Count() == 2; }));
    }
    template <class T>
    Ref<T> Find(std::string_view name) {
        // Each client looks the item up on its own bench, so this must have run inside Each before
        // a block on either side uses the reference.
        Ref<T> item;
        room.Each([&] { item = OnBench<T>(name); });
        return item;
    }
    template <class T>
    void Take(const Ref<T>& item) {
        room.On(1, [&] { TakeFromBench(player, *item); });
        ASSERT_TRUE(room.Until([&] { return item->CurrentOwner() != nullptr; }));
    }
    // A finished item may be destroyed or just switched off, and both count.
    static bool Gone(const Ref<Grabbable>& item) { return !item || !item->GetObject().IsActive(); }

    Room room{2, {.delayMs = 30}};
    Player player;
};

TEST_F(TwoAtTheBench, ABottleDroppedStaysWholeAndOneThrownHardBreaksForBoth) {
    const Ref<ThrowableBottle> dropped = Find<ThrowableBottle>("Bottle");
    Take(dropped);
    room.On(1, [&] {
        // A short lift and a plain release make for a soft landing; the second bottle is driven
        // down at 11.5 m/s instead.
        player.Reach(Right, dropped->Position() + kUp * 0.2f);
        player.Release(Right);
    });
    room.Run(1.5f);
    room.Each([&] {
        EXPECT_FALSE(Gone(dropped));
        EXPECT_FALSE(dropped->CurrentOwner());
    });

    const Ref<ThrowableBottle> thrown = Find<ThrowableBottle>("SecondBottle");
    Take(thrown);
    room.On(1, [&] { player.Throw(Right, {0, -11.5f, -1}); });
    EXPECT_TRUE(room.Until([&] { return Gone(thrown); }, 2.0f));
    room.Each([&] { EXPECT_GE(Network::CallCounts().at("OnNetworkThrowableMsg"), 1); });
}

TEST_F(TwoAtTheBench, DynamiteBurnsOnBothAndOnlyTheThrowersBlastHurtsThenItIsGoneEverywhere) {
    const Ref<Dynamite> stick = Find<Dynamite>("Dynamite");
    Take(stick);
    room.On(1, [&] {
        player.Rest(Right);
        player.Pull(Right);
    });
    EXPECT_TRUE(room.Until([&] { return stick->IsLit(); }, 1.0f));
    room.On(1, [&] { player.Throw(Right, {0, 1, -2}); });
    room.Run(2.0f);
    Ref<Dummy> dummy;
    room.Each([&](Stage& stage) {
        EXPECT_TRUE(stick->IsLit());
        // Each client puts its dummy where its own copy of the stick lies, so both are close to
        // the blast. The missing hit on client 0 then comes from who applies the damage, not from
        // distance.
        dummy = AddDummy(stage, stick->Position(), 0.3f);
    });
    EXPECT_TRUE(room.Until([&] { return Gone(stick); }, 2.0f));
    room.Run(0.5f);
    room.Each([&] {
        EXPECT_TRUE(Gone(stick));
        EXPECT_EQ(Network::CallCounts().at("OnNetworkDynamiteMsg"), room.Me() == 1 ? 1 : 3)
            << "the others hear it put out as it is taken, lit, and the blast";
        ASSERT_EQ(dummy->hits.size(), room.Me() == 1 ? 1u : 0u);
        if (room.Me() == 1) EXPECT_EQ(dummy->hits[0].damage, 80.0f);
    });
}

TEST_F(TwoAtTheBench, OnlyTheOwnerMaySetOffOrPutOutAStickButAnyoneMayLightIt) {
    const Ref<Dynamite> stick = Find<Dynamite>("Dynamite");
    Take(stick);
    room.On(0, [&] {
        stick->netView->CallByName("OnNetworkDynamiteMsg", To::All, {int(Dynamite::DynamiteMsg::Explode), 0, 0.0f});
        // Client 0 does not own the stick. Both messages have had time to arrive by the checks:
        // the blast must have been refused and the lighting obeyed.
        stick->netView->CallByName("OnNetworkDynamiteMsg", To::All, {int(Dynamite::DynamiteMsg::LightFuse), 0, 3.0f});
    });
    room.Run(0.3f);
    room.Each([&] {
        EXPECT_FALSE(Gone(stick));
        EXPECT_TRUE(stick->IsLit());
    });
    room.On(0, [&] {
        stick->netView->CallByName("OnNetworkDynamiteMsg", To::All,
                                   {int(Dynamite::DynamiteMsg::ExtinguishFuse), 0, 0.0f});
    });
    room.Run(0.3f);
    room.Each([&] { EXPECT_TRUE(stick->IsLit()); });
}

TEST_F(TwoAtTheBench, ABladeBurstsForBothOnlyWhenItsOwnerSaysSo) {
    const Ref<Tomahawk> axe = Find<Tomahawk>("Tomahawk");
    const Ref<Sawhawk> saw = Find<Sawhawk>("Sawhawk");
    Take(axe);
    room.On(1, [&] { player.Rest(Right); });
    // Client 1 holds the axe, and the master still owns the saw.
    room.On(0, [&] {
        axe->netView->CallByName("OnNetworkTomahawkMsg", To::All, {int(Tomahawk::TomahawkMsg::Explode), 0, 0.0f});
    });
    room.On(1, [&] {
        saw->netView->CallByName("OnNetworkDynamiteMsg", To::All, {int(Sawhawk::DynamiteMsg::Explode), 0, 0.0f});
    });
    room.Run(0.3f);
    room.Each([&] { EXPECT_FALSE(Gone(axe) || Gone(saw)); });

    room.On(1, [&] { player.Throw(Right, {0, -2, -4}); });
    EXPECT_TRUE(room.Until([&] { return Gone(axe); }, 2.0f));
    // One burst, the owner's, is counted on each side; the call client 0 made earlier is not part
    // of it.
    room.Each([&] { EXPECT_EQ(Network::CallCounts().at("OnNetworkTomahawkMsg"), 1); });
}

// The bench's items are the room's: they go back to the master when their taker leaves, which then runs them itself.
TEST_F(TwoAtTheBench, AThrowerWhoLeavesWithThingsInTheAirLeavesNoFaultAndNothingHangingBehind) {
    const Ref<Dynamite> stick = Find<Dynamite>("Dynamite");
    const Ref<ThrowableBottle> bottle = Find<ThrowableBottle>("Bottle");
    Take(stick);
    room.On(1, [&] { TakeFromBench(player, *bottle, Left); });
    ASSERT_TRUE(room.Until([&] { return bottle->CurrentOwner() != nullptr; }));
    room.On(1, [&] {
        player.Rest(Right);
        player.Pull(Right);
        player.Throw(Right, {0, 4, -3});
        player.Throw(Left, {0, 3, -1});
    });
    // Ten frames let the throws reach client 0 while both things are still in the air, before the
    // thrower is cut off.
    room.Step(10);
    room.On(0, [&] { EXPECT_TRUE(stick->IsLit()); });
    room.Kill(1);
    // The server notices the silence after a while, and tells the master; till then both hang where the stream ended.
    ASSERT_TRUE(room.Until(0, [] { return AvatarBase::allAvatars.Count() == 1; }, 6.0f));
    // The height at the takeover is the mark for the fall checked below. Under normal gravity half
    // a metre takes about 0.32 s, so 0.8 s is ample.
    const float leftAt = room.On(0, [&] { return bottle->Position().y; });
    EXPECT_GT(leftAt, 1.2f) << "the bottle was in the air";
    room.Run(0.8f);
    room.On(0, [&] {
        EXPECT_TRUE(Gone(stick) || stick->IsMine()) << "the master's again";
        EXPECT_TRUE(Gone(bottle) || bottle->IsMine()) << "the master's again";
        if (!Gone(bottle)) EXPECT_LT(bottle->Position().y, leftAt - 0.5f) << "it fell on, and did not hang there";
    });
    EXPECT_TRUE(room.Until(0, [&] { return Gone(stick); }, 3.0f)) << "the master timed the rest of the fuse";
    room.Run(2.0f);
    room.On(0, [&] {
        // These are the same three as in the earlier dynamite test: put out when taken, lit, and
        // the blast. A second blast would make four.
        EXPECT_EQ(Network::CallCounts().at("OnNetworkDynamiteMsg"), 3) << "the blast was sent once, from here";
        if (!Gone(bottle)) EXPECT_LT(bottle->Position().y, 0.3f) << "it lies on the ground";
    });
}

}  // namespace
}  // namespace qh
