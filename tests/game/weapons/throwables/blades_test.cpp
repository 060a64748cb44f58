/*
 * Tests two throwable blades: the tomahawk bursts on the first thing it strikes and can home on an
 * enemy, while the sawhawk sticks where it lands and burns a fuse. A shot bursts either of them.
 * Most tests take a blade from the bench and throw it with the simulated hand; where the exact
 * contact matters, a made-up collision goes straight to the blade's handler.
 */
#include "bench.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "game/weapons/throwables/sawhawk.h"
#include "game/weapons/throwables/tomahawk.h"

namespace qh {
namespace {

using enum Controller;

class Blades : public testing::Test {
protected:
    void SetUp() override {
        EnterRange(stage);
        axe = OnBench<Tomahawk>("Tomahawk");
        saw = OnBench<Sawhawk>("Sawhawk");
    }
    // A burst blade may be destroyed or only deactivated, and either counts.
    static bool Gone(const Ref<Grabbable>& item) { return !item || !item->GetObject().IsActive(); }
    static AvatarBase& Stranger(Vec3 at, Team team) {
        AvatarBase& stranger = AddStranger();
        stranger.GetObject().SetPosition(at);
        stranger.SetPlayerTeam(team);
        return stranger;
    }

    /// Whether the axe chose someone of that team, a little off its line of flight.
    bool ThrowPast(Team team) {
        // The stranger must be in place before the throw, because the choice of target is read
        // only 0.1 seconds later. At 1.5 across and 12 ahead, they stand about 7 degrees off the
        // line.
        TakeFromBench(player, *axe);
        player.Rest(Right);
        Stranger(HandOf(Right).Position() + Vec3(1.5f, 0, -12), team);
        player.Throw(Right, {0, 1, -8});
        stage.Run(0.1f);
        return axe->SeekTarget() != nullptr;
    }

    Stage stage;
    Player player;
    Ref<Tomahawk> axe;
    Ref<Sawhawk> saw;
};

TEST_F(Blades, ATomahawkBurstsOnTheFirstThingItStrikesInTheThrowersName) {
    TakeFromBench(player, *axe);
    player.Rest(Right);
    const Vec3 ahead = HandOf(Right).Position() + Vec3(0, 0, -1.2f);
    Dummy& dummy = AddDummy(stage, ahead, 0.3f);
    player.Throw(Right, {0, 0.5f, -6});
    EXPECT_TRUE(IsHeard("throwables/launch"));
    ASSERT_TRUE(stage.RunUntil([&] { return Gone(axe); }, 1.0f));
    // Exactly one hit: the strike and the burst together must not hurt the same dummy twice.
    ASSERT_EQ(dummy.hits.size(), 1u);
    EXPECT_EQ(dummy.hits[0].weapon, WeaponType::JawboneTomahawk);
    EXPECT_EQ(dummy.hits[0].cause, AvatarPlayer::GetLocalAvatar());
    EXPECT_GT(dummy.hits[0].damage, 60.0f) << "it struck the dummy itself";
    EXPECT_TRUE(IsHeard("impacts/explosion"));
}

TEST_F(Blades, TheSeekConeIsTwoSidedAndTakesTheCandidateNearestTheLine) {
    const Vec3 from = axe->Position();
    const Vec3 dest = from + kForward * 1000.0f;
    AvatarBase& wide = Stranger(from + Vec3(4, 0, 4), Team::Red);        // 45 degrees off: outside a 70 degree cone
    AvatarBase& behind = Stranger(from + Vec3(0.5f, 0, -6), Team::Red);  // behind, close to the line
    const auto red = [](AvatarBase& avatar) { return avatar.CurrentTeam() == Team::Red; };
    // The angle is the full width of the cone, so 70 allows 35 degrees to either side and leaves
    // out the one at 45. The one behind is about 5 degrees off the line drawn backwards, and so is
    // accepted.
    EXPECT_EQ(axe->FindSeekTarget<AvatarBase>(dest, 70.0f, red), &behind);
    AvatarBase& ahead = Stranger(from + Vec3(0.2f, 0, 8), Team::Red);
    // About 1.4 degrees off the line, the new candidate beats the one behind.
    EXPECT_EQ(axe->FindSeekTarget<AvatarBase>(dest, 70.0f, red), &ahead);
    // A cone of 100 allows 50 degrees to either side, which takes in the one at 45. The filter
    // turns down the two that lie nearer the line.
    EXPECT_EQ(axe->FindSeekTarget<AvatarBase>(dest, 100.0f, [&](AvatarBase& a) { return &a == &wide; }), &wide);
}

TEST_F(Blades, ATomahawkHomesOnAnEnemyAhead) {
    EXPECT_TRUE(ThrowPast(Team::Red));
}

TEST_F(Blades, ATomahawkNeverHomesOnATeamMate) {
    // The fixture gives the local player no team, so a stranger of Team::Undefined stands in for a
    // team mate.
    EXPECT_FALSE(ThrowPast(Team::Undefined));
}

TEST_F(Blades, EitherBladeShotEvenInTheHandBurstsAtOnce) {
    TakeFromBench(player, *axe);
    DamageParams shot(nullptr, WeaponType::Hellfire, 35, kZero, axe->Position());
    // The axe is in the hand and the saw still lies on the bench, so being held makes no
    // difference.
    EXPECT_TRUE(static_cast<IDamageable&>(*axe).OnDamaged(shot));
    EXPECT_TRUE(static_cast<IDamageable&>(*saw).OnDamaged(shot));
    EXPECT_TRUE(stage.RunUntil([&] { return Gone(axe) && Gone(saw); }, 0.5f));
    EXPECT_FALSE(HandOf(Right).CurrentItem());
}

TEST_F(Blades, ASawhawkSticksWhereItLandsAndBurstsItsFuseAfterTheFirstContact) {
    TakeFromBench(player, *saw);
    player.Rest(Right);
    player.Throw(Right, {0, 1, -2});
    EXPECT_FALSE(saw->IsGrabbable()) << "a thrown blade cannot be taken back";
    // Sticking shows as the body turning kinematic, and this moment is taken as the first contact.
    ASSERT_TRUE(stage.RunUntil([&] { return saw->itemRB()->IsKinematic(); }, 2.0f));
    const float landed = Time::Now();
    EXPECT_TRUE(saw->IsLit());
    const Vec3 stuck = saw->Position();
    stage.Run(1.0f);
    EXPECT_THAT(saw->Position(), IsNear(stuck));
    // A later knock adds a timer, but the first one still ends it.
    static_cast<Component&>(*saw).OnCollisionEnter(Knock(kUp));
    ASSERT_TRUE(stage.RunUntil([&] { return Gone(saw); }, 3.0f));
    // The second knock came about 1 second after landing, so a fuse restarted by it would end near
    // 4 seconds instead of 3.
    EXPECT_NEAR(Time::Now() - landed, 3.0f, 0.05f);
}

TEST_F(Blades, ASawhawkLyingWhereItWasPutNeitherLightsNorBursts) {
    // Longer than the 3 second fuse, so a blade that had lit unnoticed would have burst by now.
    stage.Run(4.0f);
    EXPECT_FALSE(saw->IsLit());
    EXPECT_FALSE(Gone(saw));
    EXPECT_TRUE(saw->IsGrabbable());
}

TEST_F(Blades, ASawhawkThatHitsABodyOfItsTriggerLayersBurstsAtOnce) {
    TakeFromBench(player, *saw);
    player.Throw(Right, {0, 3, 0});
    Dummy& dummy = AddDummy(stage, saw->Position() + kUp * 0.4f, 0.2f);
    Collision hit = Knock(kUp);
    // The collider of the dummy puts the contact on the Flesh layer. That is what skips the fuse:
    // the burst is due within 0.5 seconds.
    hit.collider = dummy.GetComponent<Collider>();
    static_cast<Component&>(*saw).OnCollisionEnter(hit);
    ASSERT_TRUE(stage.RunUntil([&] { return Gone(saw); }, 0.5f));
    ASSERT_EQ(dummy.hits.size(), 1u);
    EXPECT_EQ(dummy.hits[0].weapon, WeaponType::SawHawk);
}

}  // namespace
}  // namespace qh
