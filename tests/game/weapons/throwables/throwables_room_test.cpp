#include "bench.h"
#include "engine/physics/rigid_body.h"
#include "game/weapons/throwables/bottle.h"
#include "support/room.h"

namespace qh {
namespace {

using enum Controller;

/// Client 1 throws from the bench, and client 0 watches.
class TwoAtTheBench : public testing::Test {
protected:
    void SetUp() override {
        room.Each([&](Stage& stage) { EnterRange(stage); });
        ASSERT_TRUE(room.Until([] { return AvatarBase::allAvatars.Count() == 2; }));
    }
    template <class T>
    Ref<T> Find(std::string_view name) {
        Ref<T> item;
        room.Each([&] { item = OnBench<T>(name); });
        return item;
    }
    template <class T>
    void Take(const Ref<T>& item) {
        room.On(1, [&] { TakeFromBench(player, *item); });
        ASSERT_TRUE(room.Until([&] { return item->CurrentOwner() != nullptr; }));
    }
    static bool Gone(const Ref<Grabbable>& item) { return !item || !item->GetObject().IsActive(); }

    Room room{2, {.delayMs = 30}};
    Player player;
};

TEST_F(TwoAtTheBench, ABottleDroppedStaysWholeAndOneThrownHardBreaksForBoth) {
    const Ref<ThrowableBottle> dropped = Find<ThrowableBottle>("Bottle");
    Take(dropped);
    room.On(1, [&] {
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

}  // namespace
}  // namespace qh
