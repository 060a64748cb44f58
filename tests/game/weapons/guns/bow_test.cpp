/*
 * Draws and looses the bow with two simulated hands, then has a second client watch the same. The
 * fixture holds the bow in the left hand and waits until an arrow is nocked; a test then calls
 * Draw to pull the string by a share of its full length and Loose to let it go. Each arrow's
 * starting point is kept, so the list gives the number of shots as well as their order. The room
 * tests check that the draw and the hit reach the watcher, and that messages from a client who
 * does not hold the bow change nothing.
 */
#include "game/weapons/guns/bow.h"

#include "engine/xr/tracked_rig.h"
#include "game/hands/handles/string_handle.h"
#include "game/weapons/range.h"
#include "support/room.h"

namespace qh {
namespace {

using enum Controller;
using namespace testing;

constexpr Vec3 kLongBench{-2.6f, 0.0f, 0.2f};
// Three metres wide and high, so that a small error in the aim of the drawn bow does not miss it.
constexpr std::string_view kTarget = R"({"Target": {}, "position": [-3.2, 1.3, 9], "layer": "Flesh",
    "BoxCollider": {"size": [3, 3, 0.5]}})";

/// Something that counts the hits that it takes.
class Target : public Damageable {
public:
    bool OnDamaged(DamageParams& hit) override {
        damage.push_back(hit.damage);
        return true;
    }
    std::vector<float> damage;
};

Bow& BowOnBench() {
    // Casting to a reference throws if the item is not a bow, so the result needs no null check.
    return dynamic_cast<Bow&>(GunOnBench("Bow"));
}

/// Holds the bow out at arm's length between the eye and the target: a drawn string comes back to the face, and
/// the arrow flies from there through the bow.
void Present(Player& player, Vec3 target) {
    const Vec3 head = TrackedRig::Current()->centerEyeAnchor->Position();
    player.Reach(Left, head + Normalized(target - head) * 0.6f);
    player.Aim(Left, target);
}

/// The bow in the left hand, drawn by the right.
class ABow : public Test {
protected:
    void SetUp() override {
        Types::Register<Target>();
        EnterRange(stage);
        player.StepTo(kLongBench);
        bow = BowOnBench();
        // One entry for each arrow, not for each release: a triple shot adds three.
        Weapon::OnWeaponFired.Subscribe(&stage, [this](Weapon&, Vec3 from, Vec3) { muzzles.push_back(from); });
        stage.Run(0.5f);
        TakeUp(player, *bow, Left);
        stage.Run(0.6f);  // upright, it nocks one arrow
    }
    Vec3 Along() const { return HandOf(Left).Forward(); }
    /// Takes the string and draws it back to that share of a full draw.
    void Draw(float share, Controller hand = Right) {
        // The bow has one string handle for each drawing hand, and the one on the bow hand's own
        // side cannot be grabbed.
        const Ref<StringHandle> string = hand == Right ? bow->stringHandleRight : bow->stringHandleLeft;
        player.Reach(hand, string->Position());
        player.Grip(hand);
        // The relaxed string already lies some way behind the bow, and the draw counts from there.
        // The hand ends at rest + share x maxPull behind the bow hand, so a share of 0 leaves the
        // string at rest and 0.5 is half a draw.
        const float rest = Distance(bow->relaxedPullPoint->Position(), bow->Position());
        const Vec3 grip = HandOf(Left).Position();
        player.Reach(hand, grip - Along() * (rest + share * bow->maxPull));
        stage.Run(0.2f);
    }
    // Lets go with the right hand and gives the number of arrows that left. A draw made with the
    // left hand is not loosed by this.
    int Loose() {
        const size_t before = muzzles.size();
        player.Release(Right);
        stage.Step(2);
        return int(muzzles.size() - before);
    }

    Stage stage;
    Player player;
    Ref<Bow> bow;
    std::vector<Vec3> muzzles;
};

TEST_F(ABow, FiresWhenLetGoPastHalfItsDraw) {
    EXPECT_EQ(bow->GetArrowState(), ArrowState::OneShot);
    EXPECT_FALSE(bow->stringHandleLeft->IsGrabbable()) << "the bow hand's own side";
    EXPECT_TRUE(bow->stringHandleRight->IsGrabbable());

    // The two draws, 0.45 and 0.55, lie just either side of the half at which a release starts to
    // count as a shot.
    Draw(0.45f);
    EXPECT_NEAR(bow->PullProgress(), 0.45f, 0.02f);
    EXPECT_EQ(Loose(), 0) << "under half";
    // Gives the string time to come home, since the next Draw reaches for the handle where it then
    // is.
    stage.Run(0.5f);

    Draw(0.55f);
    EXPECT_GT(bow->PullProgress(), 0.5f);
    EXPECT_GT(Distance(bow->pullPoint->Position(), bow->relaxedPullPoint->Position()), 0.15f) << "the string bends";
    EXPECT_EQ(Loose(), 1);
    EXPECT_TRUE(IsHeard("long_guns/bow_release"));
    EXPECT_EQ(bow->GetArrowState(), ArrowState::Hidden);
    stage.Run(0.6f);
    EXPECT_EQ(bow->GetArrowState(), ArrowState::OneShot) << "another arrow is nocked";
    EXPECT_LT(Distance(bow->pullPoint->Position(), bow->relaxedPullPoint->Position()), 0.01f)
        << "and the string is home";

    // Pulled with the bow hand while an arrow is nocked, so it is not for want of an arrow that
    // nothing flies.
    player.Pull(Left);
    EXPECT_THAT(muzzles, SizeIs(1)) << "the trigger does nothing";
}

TEST_F(ABow, ADrawThatSwingsOffTheBowLineDropsTheStringUnshot) {
    Draw(0.8f);
    const Vec3 grip = HandOf(Left).Position();
    // Puts the hand 0.45 m from the grip but turned 60 degrees about the up axis, off the line of
    // the bow. The player does not open the hand; the bow takes the string out of it.
    player.Reach(Right, grip + AngleAxis(60.0f, kUp) * -Along() * 0.45f);
    stage.Step(2);
    EXPECT_FALSE(HandOf(Right).CurrentItem());
    EXPECT_EQ(bow->PullProgress(), 0.0f);
    stage.Run(0.5f);
    EXPECT_THAT(muzzles, IsEmpty());
}

TEST_F(ABow, RolledFarOverItLoosesThreeArrowsFromThreeMuzzlesAndNeverAnchors) {
    TrackedPose& hand = player.State()[Left].pose;
    // Multiplied on the right, the turn is about the hand's own forward axis, so the bow rolls but
    // keeps pointing the same way. The reference goes into the player's state, so the roll lasts
    // until it is undone below.
    hand.rotation = hand.rotation * Euler(0.0f, 0.0f, -80.0f);
    stage.Run(0.6f);
    ASSERT_TRUE(bow->TripleShot());
    EXPECT_EQ(bow->GetArrowState(), ArrowState::ThreeShot);

    Draw(0.9f);
    player.Reach(Right, player.State().head.position);  // to the cheek, where one arrow would anchor
    // Read before the release, while the bow is still in the pose from which the arrows will
    // leave.
    const Vec3 top = bow->muzzleTop->Position(), bottom = bow->muzzleBottom->Position();
    EXPECT_EQ(Loose(), 3);
    ASSERT_THAT(muzzles, SizeIs(3));
    EXPECT_THAT(muzzles[0], IsNear(top, 0.02f));
    // The second arrow starts halfway between the top and bottom muzzles.
    EXPECT_THAT(muzzles[1], IsNear((top + bottom) * 0.5f, 0.02f));
    EXPECT_THAT(muzzles[2], IsNear(bottom, 0.02f));

    // The opposite turn sets the bow upright, and after a short wait it goes back to a single
    // arrow.
    hand.rotation = hand.rotation * Euler(0.0f, 0.0f, 80.0f);
    stage.Run(0.6f);
    EXPECT_EQ(bow->GetArrowState(), ArrowState::OneShot);
}

TEST_F(ABow, HeldInTheRightHandItOffersTheLeftString) {
    // The fixture has already put the bow in the left hand, so it is let go before the right hand
    // takes it. The two handles then change roles.
    player.Release(Left);
    stage.Run(0.5f);
    TakeUp(player, *bow, Right);
    EXPECT_TRUE(bow->stringHandleLeft->IsGrabbable());
    EXPECT_FALSE(bow->stringHandleRight->IsGrabbable());
}

TEST_F(ABow, EachArrowHurtsItsTargetOnce) {
    Target& target = stage.Add<Target>(kTarget);
    // Aimed before the draw, as Draw places the string hand by where the bow hand is and points.
    Present(player, target.Position());
    stage.Run(0.3f);
    Draw(1.0f);
    EXPECT_EQ(Loose(), 1);
    stage.Run(1.0f);
    EXPECT_THAT(target.damage, ElementsAre(45.0f));
}

/// Client 1 draws the bow, and client 0 watches.
class TwoWithABow : public Test {
protected:
    void SetUp() override {
        // Both clients get a target and find their own copy of the bow before client 1 picks it
        // up.
        room.Each([&](Stage& stage) {
            Types::Register<Target>();
            EnterRange(stage);
            target = stage.Add<Target>(kTarget);
            bow = BowOnBench();
        });
        // Both avatars have to be there before the bow changes hands.
        ASSERT_TRUE(room.Until([] { return AvatarBase::allAvatars.Count() == 2; }));
        room.On(1, [&] {
            player.StepTo(kLongBench);
            TakeUp(player, *bow, Left);
            Present(player, target->Position());
        });
        ASSERT_TRUE(room.Until([&] { return bow->CurrentOwner() != nullptr; }));
        room.Run(0.5f);
    }

    Room room{2, {.delayMs = 30}};
    Player player;
    Ref<Bow> bow;
    Ref<Target> target;
};

TEST_F(TwoWithABow, TheWatcherSeesTheStringDrawnAndTheArrowHitOnce) {
    room.On(1, [&] {
        player.Reach(Right, bow->stringHandleRight->Position());
        player.Grip(Right);
        // Half a metre behind the bow hand, and still gripping, so that the watcher can be checked
        // while the string is drawn.
        player.Reach(Right, HandOf(Left).Position() - HandOf(Left).Forward() * 0.5f);
    });
    room.Run(0.5f);
    // Nobody draws the string on client 0, so the hand and the bend that it shows have come over
    // the network.
    room.On(0, [&] {
        ASSERT_TRUE(bow->DrawingHand());
        EXPECT_GT(Distance(bow->pullPoint->Position(), bow->relaxedPullPoint->Position()), 0.2f);
    });
    room.On(1, [&] { player.Release(Right); });
    room.Run(1.0f);
    room.Each([&] {
        EXPECT_FALSE(bow->DrawingHand());
        // The arrow hurts the target once on each client, with the same damage as in the test with
        // one player.
        EXPECT_THAT(target->damage, ElementsAre(45.0f));
    });
}

TEST_F(TwoWithABow, OnlyTheHolderNocksArrowsOrDrawsTheString) {
    // The watcher's own view is used below, so the message names its real sender, and what is
    // wrong with it is only that this player does not hold the bow.
    const int watcher = room.On(0, [] { return AvatarPlayer::GetLocalAvatar()->ViewID(); });
    room.On(0, [&] {
        // Calls the bow's message by name, going round the checks that its own methods would make
        // before sending.
        const auto call = [&](BowMsg msg, int parm0, int viewID, int point) {
            bow->netView->CallByName("OnBowMessage", To::All, {int(msg), parm0, viewID, point});
        };
        call(BowMsg::ChangeArrowState, int(ArrowState::ThreeShot), -1, -1);
        call(BowMsg::GrabbedString, 0, watcher, int(AttachPointType::RightHandAnchor));
    });
    room.Run(0.3f);
    // The sender is among those checked: its own copy of the bow must not change either.
    room.Each([&] {
        EXPECT_EQ(bow->GetArrowState(), ArrowState::OneShot);
        EXPECT_FALSE(bow->DrawingHand());
    });
}

}  // namespace
}  // namespace qh
