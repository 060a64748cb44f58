/*
 * Takes a rifle through its magazines, fore-end, scope, rounds and messages, first with one player
 * on a stage and then with two clients in a room. SetUp opens the range, brings the player to the
 * bench and finds the rifle; the tests then pose the hands and run the stage, so that a grip or a
 * fitting can take effect before it is checked. The rifle has to be held before its fore-end can
 * be taken, so Shoulder comes before Support. In a room, code runs on a chosen client, and Run or
 * Until gives the messages time to cross.
 */
#include "game/weapons/guns/rifle.h"

#include "engine/render/assets/material.h"
#include "engine/render/components/renderer.h"
#include "game/body/avatar_body.h"
#include "game/hands/handles/immobile_grabbable.h"
#include "game/weapons/addons/magazine.h"
#include "game/weapons/addons/scope.h"
#include "game/weapons/range.h"
#include "support/room.h"

namespace qh {
namespace {

using enum Controller;
using namespace testing;

constexpr Vec3 kLongBench{-2.6f, 0.0f, 0.2f};

// Gives the first grabbable of that name, so a repeated name yields whichever comes earlier in
// AllItems. The caller must name something that is a T, as the cast is dereferenced at once.
template <class T>
T& OnBench(std::string_view name) {
    for (const Ref<Grabbable>& item : Grabbable::AllItems) {
        if (item->Name() == name) return *item.As<T>();
    }
    ThrowFault("nothing is called {}", name);
}

Rifle& RifleOnBench() {
    return OnBench<Rifle>("Rifle");
}

/// Something that counts the hits that it takes.
class Target : public Damageable {
public:
    // One entry is added for each call, so a round that struck twice would show as an extra
    // element and not as a larger sum.
    bool OnDamaged(DamageParams& hit) override {
        damage.push_back(hit.damage);
        return true;
    }
    std::vector<float> damage;
};

/// The player at the long guns' bench, with the rifle in the right hand.
class ARifle : public Test {
protected:
    void SetUp() override {
        // Comes before any test adds a Target, which stage.Add is given by name in its JSON.
        Types::Register<Target>();
        EnterRange(stage);
        player.StepTo(kLongBench);
        rifle = RifleOnBench();
        // The event belongs to Weapon as a whole and the arguments are ignored, so shots counts
        // whatever gun fires, not the rifle alone.
        Weapon::OnWeaponFired.Subscribe(&stage, [this](Weapon&, Vec3, Vec3) { ++shots; });
        // The first test asks for the magazine straight after SetUp, so it has to be in place by
        // the end of this half second.
        stage.Run(0.5f);
    }
    void Shoulder(Controller hand = Right) {
        TakeUp(player, *rifle, hand);
        stage.Run(0.3f);
    }
    /// Takes the fore-end with the other hand.
    void Support(Controller hand = Left) {
        // The hand named here is the supporting one, opposite to the one given to Shoulder: a
        // rifle held in the right hand offers the left handle, and the other way round.
        const Ref<SupportHandle> handle = hand == Left ? rifle->supportHandleLeft : rifle->supportHandleRight;
        player.Reach(hand, handle->Position());
        player.Grip(hand);
        // Long enough for the support weight to rise, which is expected above 0.95 right after
        // this call.
        stage.Run(0.5f);
    }
    /// Brings what the left hand holds to the point, and gives whether it went on.
    void Bring(Controller hand, Grabbable& item, Ref<Object> point) {
        player.Reach(hand, item.Position());
        player.Grip(hand);
        // The offset from item to hand is added to the point, so that the item and not the hand
        // ends up there. With the hand 0.1 m above the item, it goes 0.1 m above the point.
        player.Reach(hand, point->Position() + (HandOf(hand).Position() - item.Position()));
        stage.Step(2);
    }
    IKMode IKModeOfPlayer() const { return AvatarPlayer::GetLocalAvatar()->Body()->ikMode; }

    // Declared first, so it is built before the player and destroyed after both the player and the
    // reference to the rifle.
    Stage stage;
    Player player;
    Ref<Rifle> rifle;
    int shots = 0;
};

// Five pulls use up the five rounds, and the sixth only clicks, leaving shots at 5. With the spare
// fitted by hand, the next pull makes 6.
TEST_F(ARifle, ComesLoadedFiresItsMagazineDryDropsItAndTakesAnother) {
    ASSERT_TRUE(rifle->CurrentMagazine()) << "a magazine is made for it";
    EXPECT_EQ(rifle->bullets, 5);
    Shoulder();
    EXPECT_EQ(IKModeOfPlayer(), IKMode::RifleRight);
    // Kept now, because the rifle no longer gives this magazine once it has fallen out.
    const Ref<Magazine> first = rifle->CurrentMagazine();
    for (int shot = 1; shot <= 5; ++shot) {
        player.Pull(Right);
        EXPECT_EQ(shots, shot);
    }
    EXPECT_TRUE(IsHeard("long_guns/last_round"));
    EXPECT_FALSE(rifle->CurrentMagazine()) << "the empty one falls out";
    stage.Run(0.5f);
    EXPECT_FALSE(first->IsAttached());
    EXPECT_FALSE(first->GetObject().Parent());
    player.Pull(Right);
    EXPECT_EQ(shots, 5);
    EXPECT_TRUE(IsHeard("guns/dry_fire"));
    // Fails only if both are true: the empty rifle may need a reload, so long as it cannot be
    // reloaded this way.
    EXPECT_FALSE(rifle->NeedsReload(true) && rifle->CanReload()) << "gestures do not reload it";

    Magazine& spare = OnBench<Magazine>("SpareMagazine");
    // Taken before the spare comes near and read afterwards, so the ghost has to keep this same
    // material meanwhile.
    const Material& ghost = *rifle->ghostMagazine->SharedMaterial();
    player.Reach(Left, spare.Position());
    player.Grip(Left);
    // Stops 0.2 m below the attach point, so that the ghost is read while the magazine is still on
    // its way.
    player.Reach(Left, rifle->magazineAttachPoint->Position() + kDown * 0.2f);
    stage.Run(0.3f);
    EXPECT_NEAR(ghost.GetFloat("_TransparencyOverall"), 0.425f, 0.01f) << "a ghost shows where it goes";
    Bring(Left, spare, rifle->magazineAttachPoint);
    ASSERT_EQ(rifle->CurrentMagazine(), &spare);
    EXPECT_FALSE(HandOf(Left).CurrentItem()) << "the hand lets go of it";
    EXPECT_TRUE(IsHeard("long_guns/magazine_in"));
    stage.Run(0.6f);
    EXPECT_EQ(rifle->bullets, 5);
    EXPECT_THAT(spare.GetObject().LocalPosition(), IsNear(kZero));
    player.Pull(Right);
    EXPECT_EQ(shots, 6);
    // A shot is taken from the magazine's own count too: 5 less 1 is 4.
    EXPECT_EQ(spare.bullets, 4);

    player.Release(Right);
    stage.Run(0.2f);
    EXPECT_EQ(IKModeOfPlayer(), IKMode::Normal);
}

TEST_F(ARifle, AMagazineFittedOverAnotherDropsItAndBringsItsOwnRounds) {
    const Ref<Magazine> first = rifle->CurrentMagazine();
    Magazine& spare = OnBench<Magazine>("SpareMagazine");
    // Differs from the five rounds that the rifle starts with, so the counts below show whose
    // rounds it has; maxBullets follows the magazine as well.
    spare.bullets = 3;
    rifle->AttachAddon(&spare);
    EXPECT_FALSE(first->IsAttached());
    EXPECT_FALSE(first->GetObject().Parent());
    EXPECT_TRUE(IsHeard("long_guns/magazine_out"));
    EXPECT_EQ(rifle->CurrentMagazine(), &spare);
    stage.Run(0.6f);
    EXPECT_EQ(rifle->bullets, 3);
    EXPECT_EQ(rifle->maxBullets, 3);
}

// The support weight goes from 0 to above 0.95 and back below 0.05 as the left hand takes the
// fore-end and loses it.
TEST_F(ARifle, TheOtherHandSteadiesItOnTheForeEndUntilItSwingsOffTheBarrel) {
    EXPECT_FALSE(rifle->supportHandleLeft->IsGrabbable()) << "only a held rifle has a fore-end to take";
    Shoulder();
    EXPECT_FALSE(rifle->supportHandleRight->IsGrabbable());
    ASSERT_TRUE(rifle->supportHandleLeft->IsGrabbable());
    EXPECT_EQ(rifle->SupportWeight(), 0.0f);

    Support(Left);
    ASSERT_TRUE(rifle->supportHandGripped());
    EXPECT_GT(rifle->SupportWeight(), 0.95f);
    const Vec3 toSupport = Normalized(HandOf(Left).Position() - HandOf(Right).Position());
    EXPECT_LT(Angle(rifle->GetObject().Forward(), toSupport), 10.0f) << "the barrel points along both hands";
    const AvatarPlayer& avatar = *AvatarPlayer::GetLocalAvatar();
    EXPECT_TRUE(avatar.overrideLeftHand && avatar.overrideRightHand);

    // The gun hand turns away from the line through both hands.
    const Vec3 grip = HandOf(Right).Position();
    // Each angle is measured from the line saved in toSupport, not from the last pose, so 75 after
    // 50 means 75 degrees off and not 125.
    const auto turnGunHand = [&](float degrees) {
        player.Aim(Right, grip + AngleAxis(degrees, kUp) * toSupport);
        stage.Step(2);
    };
    turnGunHand(50.0f);
    EXPECT_TRUE(rifle->supportHandGripped()) << "50 degrees off the barrel";
    // The left hand is never told to release, so the angle alone has to empty it. The limit lies
    // somewhere between 50 and 75 degrees.
    turnGunHand(75.0f);
    EXPECT_FALSE(HandOf(Left).CurrentItem()) << "75 degrees off the barrel";
    stage.Run(0.5f);
    EXPECT_LT(rifle->SupportWeight(), 0.05f);

    player.Release(Right);
    stage.Step(2);
    EXPECT_FALSE(rifle->supportHandleLeft->IsGrabbable());
}

// The mirror of the test above: the gun hand is the left, so the support hand and the trigger hand
// are both named rather than left to the defaults.
TEST_F(ARifle, HeldLeftItOffersTheRightForeEnd) {
    Shoulder(Left);
    EXPECT_EQ(IKModeOfPlayer(), IKMode::RifleLeft);
    EXPECT_FALSE(rifle->supportHandleLeft->IsGrabbable());
    EXPECT_TRUE(rifle->supportHandleRight->IsGrabbable());
    Support(Right);
    EXPECT_TRUE(rifle->supportHandGripped());
    player.Pull(Left);
    EXPECT_EQ(shots, 1);
}

TEST_F(ARifle, TakesAScopeThatTheSupportHandCanTakeOffAgain) {
    Shoulder();
    Scope& scope = OnBench<Scope>("Scope");
    Bring(Left, scope, rifle->scopeAttachPoint);
    ASSERT_EQ(rifle->CurrentScope(), &scope);
    EXPECT_EQ(rifle->currentViewPoint(), rifle->viewPointScope);
    EXPECT_TRUE(scope.IsGrabbable()) << "gripping it takes it off";
    // Lets go first, so that the Grip below is a fresh one on the fitted scope.
    player.Release(Left);
    stage.Run(0.3f);

    player.Reach(Left, scope.Position());
    player.Grip(Left);
    stage.Step(2);
    EXPECT_FALSE(rifle->CurrentScope());
    EXPECT_EQ(HandOf(Left).CurrentItem(), &scope);
    stage.Run(0.2f);
    EXPECT_FALSE(rifle->CurrentScope()) << "not back on within half a second";
    // With the 0.2 s before it this makes 0.6 s since the scope was taken off, just past the half
    // second. The hand has not moved, so the scope goes back on from where it is held.
    stage.Run(0.4f);
    EXPECT_EQ(rifle->CurrentScope(), &scope) << "it was held at the point all along";
}

TEST_F(ARifle, EachRoundHurtsItsTargetOnce) {
    Target& target = stage.Add<Target>(R"({"Target": {}, "position": [-2.7, 1.4, 8], "layer": "Flesh",
        "SphereCollider": {"radius": 0.6}})");
    Shoulder();
    player.Aim(Right, target.Position());
    stage.Run(0.5f);
    for (int shot = 0; shot < 2; ++shot) {
        player.Pull(Right);
        stage.Run(0.5f);  // the recoil settles
    }
    // The whole list is matched: a miss would leave one entry, and a double hit would give three.
    EXPECT_THAT(target.damage, ElementsAre(60.0f, 60.0f));
}

// Each message is wrong in one way: the first has a real command and an unknown view id, the
// second a real id and an unknown command.
TEST_F(ARifle, ForgedOrUnknownAddOnMessagesChangeNothing) {
    const int magazine = rifle->CurrentMagazine()->netView->ViewId();
    rifle->View()->CallByName("OnRifleMessage", To::All, {int(RifleMsg::DropAddon), 987654});
    rifle->View()->CallByName("OnRifleMessage", To::All, {7, magazine});
    EXPECT_TRUE(stage.log.Contains("[Rifle] Could not handle 1 for view id 987654 | n/a"));
    EXPECT_TRUE(stage.log.Contains("[Rifle] Could not handle 7 for view id"));
    EXPECT_TRUE(rifle->CurrentMagazine());
}

TEST(ARifleInARoom, ShowsALateJoinerTheMagazineThatItHas) {
    Room room{2};
    room.On(0, [](Stage& stage) { EnterRange(stage); });
    // Waits for the rifle's first magazine, so that the spare is fitted over it and is not itself
    // replaced by one that comes late.
    ASSERT_TRUE(room.Until(0, [] { return RifleOnBench().CurrentMagazine() != nullptr; }));
    room.On(0, [] { RifleOnBench().SendRifleMessage(RifleMsg::AttachAddon, &OnBench<Magazine>("SpareMagazine")); });
    room.Run(0.5f);
    // Client 1 enters the range only after the swap has had half a second, so what it shows has to
    // reach it afterwards.
    room.On(1, [](Stage& stage) { EnterRange(stage); });
    room.Run(1.0f);
    room.Each([] {
        const Ref<Magazine> magazine = RifleOnBench().CurrentMagazine();
        ASSERT_TRUE(magazine) << "on client " << AvatarPlayer::GetLocalAvatar()->PlayerName();
        EXPECT_EQ(magazine->Name(), "SpareMagazine");
        EXPECT_TRUE(magazine->GetObject().IsWithin(RifleOnBench().GetObject()));
    });
}

/// Client 1 brings a rifle into the room and shoulders it, and client 0 watches.
class TwoAtTheLongBench : public Test {
protected:
    void SetUp() override {
        room.Each([&](Stage& stage) {
            Types::Register<Target>();
            EnterRange(stage);
            target = stage.Add<Target>(R"({"Target": {}, "position": [-2.7, 1.4, 8], "layer": "Flesh",
                "SphereCollider": {"radius": 0.6}})");
        });
        ASSERT_TRUE(room.Until([] { return AvatarBase::allAvatars.Count() == 2; }));
        // Client 1 creates this rifle and so owns it, apart from the one that lies on the bench.
        room.On(1, [&] { Network::Instantiate("Weapons/Rifle", {-2.7f, 1.2f, 0.5f}, kIdentity); });
        ASSERT_TRUE(room.Until([&] { return Own() && Own()->CurrentMagazine(); }));
        room.On(1, [&] {
            player.StepTo(kLongBench);
            TakeUp(player, *Own());
            player.Aim(Right, target->Position());
        });
        ASSERT_TRUE(room.Until([&] { return Own()->CurrentOwner() != nullptr; }));
        room.Run(0.5f);
    }
    /// The one that came through the network.
    static Ref<Rifle> Own() {
        // The bench's rifle has a scene view and is passed over. Until the new one arrives the
        // result is null, which is why SetUp tests Own() before using it.
        for (const Ref<Rifle>& rifle : Scenes::FindAll<Rifle>()) {
            if (!rifle->netView->IsSceneView()) return rifle;
        }
        return nullptr;
    }

    // Messages take 30 ms to cross, so a check on the other client needs a Run or an Until before
    // it.
    Room room{2, {.delayMs = 30}};
    Player player;
    Ref<Target> target;
};

TEST_F(TwoAtTheLongBench, BothSeeEveryRoundHitOnceAndTheEmptyMagazineFall) {
    for (int shot = 0; shot < 5; ++shot) {
        room.On(1, [&] { player.Pull(Right); });
        room.Run(0.3f);
    }
    // Gives the last round and the fall of the magazine time to show on both clients.
    room.Run(0.5f);
    room.Each([&] {
        EXPECT_THAT(target->damage, ElementsAre(60.0f, 60.0f, 60.0f, 60.0f, 60.0f));
        EXPECT_FALSE(Own()->CurrentMagazine());
        EXPECT_EQ(CountInScene<Magazine>(), 4) << "the bench's rifle and two spares, and the one that fell";
    });
}

TEST_F(TwoAtTheLongBench, BothSeeAMagazineFittedOverAnother) {
    // Sent from client 1, the rifle's owner; the next test sends from client 0 and expects no
    // change.
    room.On(1, [&] { Own()->SendRifleMessage(RifleMsg::AttachAddon, &OnBench<Magazine>("SpareMagazine")); });
    room.Run(0.5f);
    room.Each([&] {
        ASSERT_TRUE(Own()->CurrentMagazine());
        EXPECT_EQ(Own()->CurrentMagazine()->Name(), "SpareMagazine");
    });
}

TEST_F(TwoAtTheLongBench, OnlyTheRiflesOwnerFitsAndDropsItsAddOns) {
    // A real id read from the owner, so that nothing but the sender is wrong with the message.
    const int magazine = room.On(1, [&] { return Own()->CurrentMagazine()->netView->ViewId(); });
    room.On(0, [&] { Own()->netView->CallByName("OnRifleMessage", To::All, {int(RifleMsg::DropAddon), magazine}); });
    room.Run(0.3f);
    room.Each([&] { EXPECT_TRUE(Own()->CurrentMagazine()); });
}

}  // namespace
}  // namespace qh
