#include <cstdlib>
#include <filesystem>

#include "engine/render/components/renderer.h"
#include "engine/render/render.h"
#include "game/flow/action_flow.h"
#include "game/match/minecart.h"
#include "support/player.h"
#include "support/room.h"

namespace qh {
namespace {

constexpr std::string_view kCart = "MineRun/Carts/Cart";
constexpr float kMouth = -18.0f;  ///< z of the mine's face

Ref<Object> Cart() {
    return Scenes::FindObject(kCart);
}
bool Shown() {
    const Ref<Object> body = Cart()->Find("Body");
    return body->GetComponent<Renderer>()->IsEnabled() && Cart()->Find("fx_sparks")->IsActiveSelf();
}

/// Two players in the mining camp, each a client process with the real server between them: on each, the ore cart
/// rolls out of the mine, showing itself and its sparks only outside, and back in, where it is hidden and flushed.
TEST(TheMineRun, ShowsTheCartOnlyOutsideTheMineAndFlushesItInside) {
    Room room(2);
    room.Boot("alpine_dm");
    ASSERT_TRUE(room.UntilIn("alpine_dm"));
    if (std::getenv("QUILLHAVEN_PICTURE")) room.On(1, [] { Render::StartOffScreen(); });
    room.Each([] {
        ASSERT_TRUE(Cart() && Cart()->GetComponent<Minecart>()) << "the camp has no ore cart";
        EXPECT_FALSE(Shown()) << "the cart shows inside the mine";
        EXPECT_LT(Cart()->Position().z, kMouth);
        ASSERT_EQ(MinecartGroup::GetGroups().Count(), 1);
    });
    EXPECT_TRUE(room.Until([] { return Shown(); }, 15.0f)) << "the cart never came out";
    room.Each([] {
        EXPECT_TRUE(Shown());
        EXPECT_GT(Cart()->Position().z + 0.75f, kMouth - 0.5f) << "shown before it reached the mouth";
    });
    EXPECT_TRUE(room.Until([] { return Cart()->Position().z > -15.0f; }, 10.0f));
    room.On(1, [] {
        Player player;
        player.WalkTo(Vec3(9.5f, 0.0f, -11.0f), 0.5f);
        player.LookAt(Cart()->Position() + Vec3(0.0f, 0.6f, -1.5f));
        const char* file = std::getenv("QUILLHAVEN_PICTURE");
        if (!file) return;
        std::filesystem::path path(file);
        Render::SaveScreenshot(path.replace_filename(path.stem().string() + "-cart" + path.extension().string()));
    });
    const auto flushing = [] {
        const Ref<Object> flow = Scenes::FindObject("MineRun/Carts/!emptied");
        return flow && flow->GetComponent<ActionFlow>()->IsRunning();
    };
    EXPECT_TRUE(room.Until([&] { return !Shown(); }, 15.0f)) << "the cart was not hidden on its way back";
    room.Each([] { EXPECT_LT(Cart()->Position().z + 0.8f, kMouth) << "hidden before it was inside"; });
    EXPECT_TRUE(room.Until(flushing, 6.0f)) << "the carts back in the mine were not flushed";
    EXPECT_TRUE(room.Until([] { return Shown(); }, 20.0f)) << "the cart did not come out again";
    room.ExpectAllWell();
}

}  // namespace
}  // namespace qh
