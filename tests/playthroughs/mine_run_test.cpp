#include <cstdlib>
#include <filesystem>

#include "engine/console/console.h"
#include "engine/net/net_view.h"
#include "engine/render/components/renderer.h"
#include "engine/render/render.h"
#include "game/app/game_manager.h"
#include "game/flow/action_flow.h"
#include "game/match/game_mode.h"
#include "game/match/minecart.h"
#include "game/match/score/score_counter_manager.h"
#include "game/weapons/throwables/dynamite.h"
#include "playthroughs/senses.h"
#include "playthroughs/steps.h"
#include "support/hands.h"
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

/// Two players in a Deathmatch round in the mining camp, over the real server. One takes a stick of dynamite from the
/// stand by the tower, carries it to the mine and throws it onto the spoil by the rails: both see the stick burn and
/// burst, and the heap set off, raising its dust; neither scores, since a Deathmatch keeps no score of targets. Each
/// keeps a score as a level that shoots for points does, so that a point that got through would show.
TEST(TheMinesRubble, IsSetOffForBothByAStickThrownOntoItAndScoresNothingInADeathmatch) {
    Room room(2);
    room.Boot("alpine_dm");
    ASSERT_TRUE(room.UntilIn("alpine_dm"));
    if (std::getenv("QUILLHAVEN_PICTURE")) room.On(1, [] { Render::StartOffScreen(); });
    room.Each([](Stage& stage) {
        ASSERT_TRUE(Console::Run("invulnerable true"));
        stage.Add(R"({"name": "Tally", "ScoreCounterManager": {}})");
    });
    playthrough::ReadyOnARing(room, 0);
    playthrough::ReadyOnARing(room, 1);
    ASSERT_TRUE(room.Until([] { return GameMode::RoundStarted(); }, 15.0f)) << "no round";
    const auto dust = [] { return Scenes::FindObject("Blasting/Spoil/Dust", Inactive::Include); };
    room.Each([&] {
        ASSERT_TRUE(dust()) << "the camp has no spoil to blast";
        EXPECT_FALSE(dust()->IsActiveSelf());
        EXPECT_FALSE(GameManager::Instance()->EnableScoring()) << "a Deathmatch round scores";
    });

    // Who keeps the pictures watches from across the rails.
    if (std::getenv("QUILLHAVEN_PICTURE")) room.On(1, [] { Player().WalkTo(Vec3(10.2f, 0.0f, -11.8f), 0.3f); });

    const int stick = room.On(0, [] {
        Player player;
        const Ref<Object> stand = Scenes::FindObject("WeaponStands/StandDynamite");
        const Ref<Dynamite> dynamite =
            playthrough::TakeFrom(player, *stand->GetComponent<ItemSpawner>()).As<Dynamite>();
        EXPECT_TRUE(dynamite) << "the hand took no dynamite from the stand";
        if (!dynamite) return 0;
        const Vec3 spoil = Scenes::FindObject("Blasting/Spoil")->Position();
        EXPECT_TRUE(player.WalkTo(spoil + Vec3(0.3f, 0.0f, 3.6f), 0.3f)) << "cannot walk to the mine";
        const Vec3 target = spoil + Vec3(0.0f, 0.4f, 0.0f);
        player.Face(target);
        player.Pull(Controller::Right);
        EXPECT_TRUE(dynamite->IsLit());
        player.Rest(Controller::Right);
        const Vec3 hand = HandOf(Controller::Right).Position();
        constexpr float kFlightSecs = 0.8f;
        player.Throw(Controller::Right, (target - hand) / kFlightSecs + Vec3(0.0f, 4.905f * kFlightSecs, 0.0f));
        return dynamite->GetComponent<NetView>()->ViewId();
    });
    ASSERT_NE(stick, 0);
    const auto dynamite = [&] {
        const Ref<NetView> view = NetView::Find(stick);
        return view ? view->GetComponent<Dynamite>() : nullptr;
    };
    room.Each([&] {
        ASSERT_TRUE(dynamite()) << "the thrown stick is not here";
        EXPECT_TRUE(dynamite()->IsLit()) << "the thrown stick does not burn here";
    });
    EXPECT_TRUE(room.Until([&] { return dust()->IsActiveSelf(); }, 3.0f)) << "the stick did not set the spoil off";
    room.Each([] {
        EXPECT_FALSE(Scenes::FindObject("Blasting/Face/Dust", Inactive::Include)->IsActiveSelf())
            << "a stick on the spoil set the face off too";
    });
    if (std::getenv("QUILLHAVEN_PICTURE"))
        room.On(1, [&] {
            Player player;
            const Vec3 between = Lerp(Scenes::FindObject("Blasting/Spoil")->Position(),
                                      Scenes::FindObject("Blasting/Face")->Position(), 0.4f);
            player.Face(between);
            player.LookAt(between + Vec3(0.0f, 0.6f, 0.0f));
            playthrough::Keep("blast");
        });
    EXPECT_TRUE(room.Until([&] { return !dynamite() || !dynamite()->GetObject().IsActive(); }, 4.0f))
        << "the stick never burst";
    room.Each([] {
        EXPECT_TRUE(GameMode::RoundStarted());
        EXPECT_EQ(ScoreCounterManager::CurrentScore(), 0) << "the spoil scored in a Deathmatch";
    });
    room.ExpectAllWell();
}

}  // namespace
}  // namespace qh
