#include <cstdlib>
#include <filesystem>

#include "engine/animation/animator.h"
#include "engine/animation/ragdoll/ragdoll_controller.h"
#include "engine/physics/collider.h"
#include "engine/render/components/camera.h"
#include "engine/render/components/renderer.h"
#include "engine/render/effects/particle_system.h"
#include "engine/render/render.h"
#include "game/ai/skeletons/skeleton.h"
#include "game/ai/skeletons/skeleton_bone.h"
#include "game/ai/skeletons/skeleton_manager.h"
#include "game/avatar/avatar_player.h"
#include "game/body/tracked/tracked_body_melee.h"
#include "game/match/minecart.h"
#include "game/match/score/score_counter_manager.h"
#include "game/match/spawning/prop_spawn_point.h"
#include "game/match/triggers/event_launcher.h"
#include "game/weapons/throwables/dynamite.h"
#include "playthroughs/senses.h"
#include "playthroughs/station.h"
#include "support/hands.h"
#include "support/player.h"
#include "support/stage.h"

namespace qh {
namespace {

using playthrough::Keep;

constexpr Controller kRight = Controller::Right;
constexpr std::string_view kSkull = "Hips/Spine/Chest/Neck/Head";
constexpr std::string_view kLeftShin = "Hips/LeftUpperLeg/LeftLowerLeg";
constexpr std::string_view kRightShin = "Hips/RightUpperLeg/RightLowerLeg";

Vec3 Head() {
    return Camera::Main()->Position();
}

Ref<SkeletonBone> BoneOf(const Skeleton& skeleton, std::string_view path) {
    const Ref<Object> bone = skeleton.ragdollController ? skeleton.ragdollController->GetObject().Find(path) : nullptr;
    return bone ? bone->GetComponent<SkeletonBone>() : nullptr;
}

int Splinters() {
    const Ref<Object> splinters = Scenes::FindObject("Splinters");
    return splinters ? int(splinters->GetComponent<ParticleSystem>()->Particles().size()) : -1;
}

int Muscles(const Ref<Skeleton>& skeleton) {
    return skeleton && skeleton->ragdollController ? int(skeleton->ragdollController->Muscles().size()) : 0;
}

/// Stands until a skeleton has climbed out of its grave, walked up to the player and stopped to fight.
Ref<Skeleton> AwaitSkeleton(Player& player) {
    Ref<Skeleton> found;
    const bool came = player.WaitUntil(
        [&] {
            for (const Ref<Skeleton>& skeleton : Scenes::FindAll<Skeleton>()) {
                if (skeleton && !skeleton->IsMoving() && Length(Flattened(skeleton->Position() - Head())) < 2.2f &&
                    Muscles(skeleton) == 15) {
                    found = skeleton;
                }
            }
            return found != nullptr;
        },
        30.0f);
    EXPECT_TRUE(came) << "no skeleton came up to the player";
    return found;
}

/// Steps up to within a forearm's reach of the bone.
void StepUpTo(Player& player, Vec3 bone) {
    const Vec3 away = Normalized(Flattened(Head() - bone));
    player.StepTo(bone + away * 1.0f);
    player.Face(bone);
}

/// The whole way: from the hub's station up to Boot Hill, where the player's hands become bodies in the world and the
/// skeletons climb out of their graves and walk up to the player.
TEST(TheBoneyard, IsReachedFromTheHubAndItsSkeletonsWalkUpToThePlayer) {
    Stage stage;
    stage.Boot();
    ASSERT_TRUE(stage.RunUntil([] { return Stage::Arrived("townhub"); }, 30.0f)) << "no arrival in the hub";
    if (std::getenv("QUILLHAVEN_PICTURE")) Render::StartOffScreen();
    Player player;
    const Ref<Object> station = Scenes::FindObject("BoneyardStation");
    ASSERT_TRUE(station) << "the hub has no way up to the boneyard";
    ASSERT_NO_FATAL_FAILURE(playthrough::TakeTheStationAlone(player, *station, [] { Keep("station"); }));
    ASSERT_TRUE(stage.RunUntil([] { return Stage::Arrived("boneyard"); }, 30.0f)) << "the station led nowhere";

    // The boneyard puts the player's hands into the world as bodies of their own, which follow the tracked hands.
    const Ref<TrackedBodyMelee> body = AvatarPlayer::GetLocalAvatar()->GetComponentInChildren<TrackedBodyMelee>();
    ASSERT_TRUE(body);
    ASSERT_TRUE(stage.RunUntil([&] { return body->rigidbones && body->rigidbones->IsActive(); }, 2.0f))
        << "the hands have no bodies here";
    EXPECT_EQ(body->rigidbones->ChildCount(), 2);

    const Ref<Skeleton> skeleton = AwaitSkeleton(player);
    ASSERT_TRUE(skeleton);
    Keep("skeleton");
    EXPECT_LE(SkeletonManager::Instance()->skeletons, SkeletonManager::Instance()->maxSkeletons);
    stage.ExpectFaults(0);
}

/// At Boot Hill from the start. A skeleton's bones splinter under a light blow and break off under a hard one; shot
/// through both shins, a skeleton falls, crawls on its arms and falls apart ten seconds later; a stick of dynamite
/// thrown into a digging scores its points on the board, the old shaft only once; the mine past the diggings runs its
/// ore cart.
class AtTheBoneyard : public testing::Test {
protected:
    AtTheBoneyard() {
        stage.Boot("boneyard");
        EXPECT_TRUE(stage.RunUntil([] { return Stage::Arrived("boneyard"); }, 30.0f));
        if (std::getenv("QUILLHAVEN_PICTURE")) Render::StartOffScreen();
    }

    Stage stage;
    Player player;
};

TEST_F(AtTheBoneyard, ALightBlowOfTheFistSplintersASkullAndAHardOneBreaksTheSkeletonApart) {
    const Ref<Skeleton> skeleton = AwaitSkeleton(player);
    ASSERT_TRUE(skeleton);
    // The hands kept low while the player steps up, so that they meet nothing on the way.
    player.ReachToHolster(kRight);
    player.ReachToHolster(Controller::Left);
    const Ref<SkeletonBone> skull = BoneOf(*skeleton, kSkull);
    ASSERT_TRUE(skull);

    // A light blow splinters the skull and leaves it on.
    // The fist only reaches the skull, since one pressed on against it would break it too.
    StepUpTo(player, skull->Position());
    Object& reach = Object::Create("Reach");
    reach.SetPosition(skull->Position() + Normalized(Head() - skull->Position()) * 0.52f);
    player.Strike(kRight, reach, 2.0f);
    Destroy(&reach);
    const Ref<Object> splinters = Scenes::FindObject("Splinters");
    EXPECT_GT(Splinters(), 0) << "a light blow sends no splinters";
    EXPECT_LT(Distance(splinters->Position(), skull->Position()), 0.3f) << "the splinters flew elsewhere";
    player.ReachToHolster(kRight);
    player.Wait(0.5f);
    EXPECT_EQ(Muscles(skeleton), 15) << "a light blow broke something off";

    // A hard one that meets the skull breaks the whole skeleton apart at once, and frees its place; a broken back would
    // take three seconds.
    player.Strike(kRight, skull->GetObject(), 14.0f);
    Keep("struck");
    EXPECT_TRUE(player.WaitUntil([&] { return !skeleton; }, 0.5f))
        << "a hard blow to the skull left " << Muscles(skeleton) << " of its bones on";
    stage.ExpectFaults(0);
}

TEST_F(AtTheBoneyard, ASkeletonShotThroughBothShinsCrawlsAndFallsApart) {
    player.Draw(kRight);
    ASSERT_TRUE(HandOf(kRight).HoldingWeapon());
    const Ref<Skeleton> skeleton = AwaitSkeleton(player);
    ASSERT_TRUE(skeleton);
    // Down on one knee, so that the shots pass under the skeleton's chest as it bends over to swing at the player.
    player.State().head.position.y -= 0.6f;
    player.Reach(kRight, Head() + Normalized(Flattened(skeleton->Position() - Head())) * 0.4f - Vec3(0.0f, 0.3f, 0.0f));
    for (const std::string_view shin : {kLeftShin, kRightShin}) {
        const Ref<SkeletonBone> bone = BoneOf(*skeleton, shin);
        ASSERT_TRUE(bone) << shin;
        for (int shot = 0; shot < 4 && bone && !bone->IsRemoved(); ++shot) {
            const Vec3 middle = bone->GetComponent<Collider>()->GetBounds().center;
            player.PullAt(kRight, MuzzleOn(player, kRight, middle));
            player.Wait(0.4f);
        }
        EXPECT_TRUE(!bone || bone->IsRemoved()) << shin << " stands four shots";
    }
    player.State().head.position.y += 0.6f;
    ASSERT_TRUE(skeleton);
    EXPECT_EQ(skeleton->LegsLeft(), 0);
    const Ref<SkeletonBone> back = BoneOf(*skeleton, "Hips/Spine");
    EXPECT_TRUE(back && !back->IsRemoved()) << "the shots at the legs broke its back";
    const float legless = Time::Now();
    // Down on its belly it pulls itself along by its arms until it falls apart.
    const Ref<Object> hips = skeleton->ragdollController->GetObject().Find("Hips");
    ASSERT_TRUE(hips);
    const auto crawling = [&] {
        return skeleton && skeleton->animator->CurrentState().IsName(AnimatorId("Special Movements"));
    };
    EXPECT_TRUE(player.WaitUntil(crawling, 1.0f)) << "the legless skeleton does not crawl";
    EXPECT_TRUE(player.WaitUntil([&] { return !hips || hips->Position().y < 0.4f; }, 2.0f))
        << "the legless skeleton is not down on the ground: its hips are " << (hips ? hips->Position().y : 0.0f)
        << " m up";
    if (std::getenv("QUILLHAVEN_PICTURE") && hips) {
        player.StepTo(hips->Position() + Normalized(Flattened(Head() - hips->Position())) * 2.2f);
        player.ReachToHolster(kRight);
        player.ReachToHolster(Controller::Left);
        player.Face(hips->Position());
        player.LookAt(hips->Position());
        Keep("crawling");
    }
    EXPECT_TRUE(player.WaitUntil([&] { return !skeleton || !crawling(); }, 12.0f))
        << "the legless skeleton is still there";
    EXPECT_FALSE(skeleton) << "it stopped crawling before it fell apart";
    EXPECT_NEAR(Time::Now() - legless, 10.0f, 1.0f) << "it falls apart ten seconds after it loses its legs";
    stage.ExpectFaults(0);
}

/// A parabola from the hand to the spot that takes so long.
Vec3 Lob(Vec3 from, Vec3 to, float secs) {
    constexpr float kGravity = 9.81f;
    return (to - from) / secs + Vec3(0.0f, 0.5f * kGravity * secs, 0.0f);
}

TEST_F(AtTheBoneyard, DynamiteThrownIntoTheDiggingsScoresTheirPointsAndTheShaftsOnlyOnce) {
    const Ref<PropSpawnPoint> spawn = Scenes::FindObject("Blasting/Stick1")->GetComponent<PropSpawnPoint>();
    const Vec3 bench = Scenes::FindObject("Blasting/Bench")->Position();
    ASSERT_TRUE(player.WalkTo(bench + Vec3(0.8f, 0.0f, 0.0f), 0.2f)) << "cannot walk to the bench";
    ScoreCounterManager::ResetScore();
    const auto throwInto = [&](std::string_view pit) {
        ASSERT_TRUE(player.WaitUntil([&] { return spawn->Instance() && spawn->Instance()->IsActive(); }, 5.0f))
            << "no stick on the bench";
        const Ref<Dynamite> stick = spawn->Instance()->GetComponent<Dynamite>();
        player.Face(stick->Position());
        player.Reach(kRight, stick->Position());
        player.Grip(kRight);
        ASSERT_TRUE(stick->CurrentAttachPoint()) << "the stick was not taken up";
        player.Pull(kRight);
        EXPECT_TRUE(stick->IsLit());
        const Vec3 target = Scenes::FindObject(pit)->Position() + Vec3(0.0f, 0.3f, 0.0f);
        player.Face(target);
        player.Rest(kRight);
        player.Throw(kRight, Lob(HandOf(kRight).Position(), target, 0.9f));
        player.Rest(kRight);
        EXPECT_TRUE(player.WaitUntil([&] { return !stick || !stick->GetObject().IsActive(); }, 4.0f));
    };
    throwInto("Blasting/NearPit");
    EXPECT_EQ(ScoreCounterManager::CurrentScore(), 10);
    Keep("blast");
    throwInto("Blasting/Shaft");
    EXPECT_EQ(ScoreCounterManager::CurrentScore(), 110);
    throwInto("Blasting/Shaft");
    EXPECT_EQ(ScoreCounterManager::CurrentScore(), 110) << "the old shaft paid twice";
    const Vec3 board = Scenes::FindObject("Blasting/Board")->Position();
    player.StepTo(board + Normalized(Flattened(Head() - board)) * 1.2f);
    player.LookAt(board);
    Keep("board");
    stage.ExpectFaults(0);
}

/// The mine past the diggings rolls its ore cart out along the rails and back: the cart and its sparks show only once
/// it is through the mouth, it is hidden again inside, and there its group is flushed.
TEST_F(AtTheBoneyard, TheMinesCartShowsOnlyOutsideTheMineAndIsFlushedInside) {
    const Ref<Object> run = Scenes::FindObject("Blasting/MineRun");
    const Ref<Object> cart = run ? run->Find("Carts/Cart") : nullptr;
    ASSERT_TRUE(cart && cart->GetComponent<Minecart>()) << "the diggings have no ore cart";
    const Ref<MinecartGroup> group = cart->GetComponentInParent<MinecartGroup>();
    ASSERT_TRUE(group && MinecartGroup::GetGroups().Contains(group)) << "the cart is in no group";
    const Ref<Renderer> body = cart->Find("Body")->GetComponent<Renderer>();
    const Ref<Object> sparks = cart->Find("fx_sparks");
    const auto shown = [&] { return body->IsEnabled() && sparks->IsActiveSelf(); };
    // Metres out of the mine's face along the rails, of the cart's near end.
    const auto out = [&] { return run->InverseTransformPoint(cart->Position()).z + 0.8f; };
    ASSERT_TRUE(group->flushActions) << "the group's flush does nothing";

    EXPECT_FALSE(shown()) << "the cart shows inside the mine";
    EXPECT_LT(out(), 0.0f);
    ASSERT_TRUE(player.WaitUntil(shown, 15.0f)) << "the cart never came out";
    EXPECT_GT(out(), -0.5f) << "shown before it reached the mouth";
    ASSERT_TRUE(player.WaitUntil([&] { return out() > 3.5f; }, 10.0f)) << "the cart stopped in the mouth";
    EXPECT_TRUE(shown());
    // Nearer, to watch it go back in, within earshot of the mine.
    EXPECT_TRUE(player.WalkTo(Vec3(-6.0f, 0.0f, -6.0f), 0.5f));
    player.Face(cart->Position());
    player.LookAt(cart->Position() + Vec3(0.0f, 0.5f, 0.0f));
    Keep("mine");
    ASSERT_TRUE(player.WaitUntil([&] { return !shown(); }, 15.0f)) << "the cart was not hidden on its way back";
    EXPECT_LT(out(), 0.0f) << "hidden before it was inside";
    // The group's flush sounds a clunk, as nothing else here does.
    EXPECT_FALSE(playthrough::IsHeard("props/clunk"));
    EXPECT_TRUE(player.WaitUntil([] { return playthrough::IsHeard("props/clunk"); }, 6.0f))
        << "the cart back in the mine was not flushed";
    EXPECT_FALSE(shown());
    stage.ExpectFaults(0);
}

}  // namespace
}  // namespace qh
