/*
 * Shoots the props of the range scene and checks how each one answers, first with two networked
 * clients and then on a single stage. A test enters the range, takes a gun from the bench, finds
 * its prop by type and fires at it; the gun has to be in the right hand before the first shot.
 * Game time moves on with every shot, so expectations about fading, hiding and regrowing depend on
 * how many shots and waits come before them.
 */
#include "engine/physics/collider.h"
#include "engine/render/components/renderer.h"
#include "game/weapons/props/breakable.h"
#include "game/weapons/props/destructible_cover.h"
#include "game/weapons/props/dissolve.h"
#include "game/weapons/props/explodable.h"
#include "game/weapons/props/reactive_props.h"
#include "game/weapons/props/reactive_surfaces.h"
#include "game/weapons/props/shootable_popup.h"
#include "game/weapons/props/shootable_target.h"
#include "game/weapons/props/shootable_trigger.h"
#include "range.h"
#include "support/room.h"

namespace qh {
namespace {

using enum Controller;

/// The first of exactly that type.
template <class T>
Ref<T> Exhibit() {
    // typeid on a reference to a polymorphic object gives its dynamic type, so a prop whose class
    // derives from T is passed over even when the search returns it.
    for (const Ref<T>& each : Scenes::FindAll<T>()) {
        const T& exhibit = *each;
        if (typeid(exhibit) == typeid(T)) return each;
    }
    ThrowFault("the range has no {}", typeid(T).name());
}

/// Fires the gun in the right hand, and waits for the bullet to arrive.
void Shoot(Player& player, Vec3 target) {
    // Leaves the caller 0.6 seconds past the trigger pull. A reaction shorter than that is over
    // before the next check can see it, and times measured after a shot start late by the same
    // wait.
    player.Aim(Right, target);
    player.Wait(0.2f);
    player.Pull(Right);
    player.Wait(0.6f);
}

TEST(RangeProps, ABulletFromTheSixShooterBreaksAPropForBothClients) {
    Room room(2, {.delayMs = 30});
    Player player;
    Ref<Explodable> keg;
    Ref<ShootableProp> jug;
    room.Each([&](Stage& stage) {
        EnterRange(stage);
        keg = Exhibit<Explodable>();
        jug = Exhibit<ShootableProp>();
    });
    // Both avatars must be present before client 1 takes the gun, so the shots are fired with the
    // two clients joined.
    ASSERT_TRUE(room.Until([] { return AvatarBase::allAvatars.Count() == 2; }));
    room.On(1, [&] { TakeUp(player, GunOnBench()); });

    // Each client breaks its own jug, and the master removes the keg for both.
    room.On(1, [&] { Shoot(player, jug->Position()); });
    // A broken jug stays in the scene with its own renderer off and childParent switched on. The
    // keg is still there on both clients, so the first shot removed nothing but the jug's looks.
    room.Each([&] {
        EXPECT_TRUE(jug->childParent->IsActive() && !jug->GetComponent<Renderer>()->IsEnabled());
        EXPECT_TRUE(keg);
    });
    room.On(1, [&] { Shoot(player, keg->Position() + kUp * 0.6f); });
    // The removal has to cross a connection with a 30 ms delay, so it is waited for instead of
    // being checked at once.
    EXPECT_TRUE(room.Until([&] { return !keg; }, 1.0f));
}

TEST(RangeProps, TheTargetsAnswerBullets) {
    Stage stage;
    Player player;
    EnterRange(stage);
    TakeUp(player, GunOnBench());
    stage.Run(2.0f);

    const Ref<ShootablePopup> outlaw = Exhibit<ShootablePopup>();
    // The popup starts flat, with its up axis 90 degrees from the world's. The trigger stands it
    // upright at 0 degrees, and a hit on the popup itself lays it down again.
    EXPECT_NEAR(Angle(outlaw->GetObject().Up(), kUp), 90.0f, 1.0f);
    Shoot(player, Exhibit<ShootableTrigger>()->Position());
    EXPECT_NEAR(Angle(outlaw->GetObject().Up(), kUp), 0.0f, 1.0f);
    Shoot(player, outlaw->Position());
    EXPECT_NEAR(Angle(outlaw->GetObject().Up(), kUp), 90.0f, 1.0f);

    const Ref<Renderer> pane = Exhibit<FXTargetFlash>()->GetComponent<Renderer>();
    EXPECT_FALSE(pane->IsEnabled());
    Shoot(player, pane->Position());
    // The flash is still visible 0.6 seconds after the pull, with alpha above 0.3. The last check
    // of this test finds its renderer off again.
    EXPECT_TRUE(pane->IsEnabled() && pane->SharedMaterial()->GetColor().a > 0.3f);

    const Ref<ShootableTarget> crow = Exhibit<ShootableTarget>();
    EXPECT_EQ(Dissolve::Of(*crow->GetComponent<Renderer>()->SharedMaterial()), 0.0f);
    // The crow takes two hits: the first leaves it alive, the second kills it.
    for (const bool dead : {false, true}) {
        Shoot(player, crow->Position());
        EXPECT_EQ(crow->IsDead(), dead);
    }
    // The crow is not gone at the moment it dies, so it gets two more seconds to disappear.
    stage.Run(2.0f);
    EXPECT_FALSE(crow || pane->IsEnabled());
}

TEST(RangeProps, TheCansFallAsASetAndThePlateLightsTheLamp) {
    Stage stage;
    Player player;
    EnterRange(stage);
    TakeUp(player, GunOnBench());
    stage.Run(1.0f);

    const Ref<ShootableGroup> stand = Exhibit<ShootableGroup>();
    const Object& pennant = *stand->GetObject().Find("Pennant");
    const auto cans = stand->GetComponentsInChildren<Breakable>();
    ASSERT_EQ(cans.size(), 3u);
    // The pennant is checked before each shot, so one or two fallen cans must not raise it. It
    // shows after the third and hides itself within 3 seconds.
    for (const Ref<Breakable>& can : cans) {
        EXPECT_FALSE(pennant.IsActive());
        Shoot(player, can->Position() + kUp * 0.08f);
    }
    EXPECT_TRUE(pennant.IsActive());
    stage.Run(3.0f);
    EXPECT_FALSE(pennant.IsActive());

    const Ref<ShootableHighlight> plate = Exhibit<ShootableHighlight>();
    // The lamp hangs beside the plate, not under it, so the search starts from the plate's parent.
    const Object& flame = *plate->GetObject().Parent()->Find("Lamp/Flame");
    Shoot(player, plate->Position());
    EXPECT_TRUE(flame.IsActive());
}

TEST(RangeProps, TheCoverGivesWayToNineShotsAndRegrowsAfterALull) {
    Stage stage;
    Player player;
    EnterRange(stage);
    TakeUp(player, GunOnBench("Thrower"));
    const Ref<DestructibleCover> cover = Exhibit<DestructibleCover>();
    const Ref<Collider> collider = cover->GetComponent<Collider>();
    const Ref<Renderer> renderer = cover->GetComponent<Renderer>();
    const Vec3 face = collider->GetBounds().center;
    int destroyed = 0;
    DestructibleCover::OnDestructibleCoverDestroyed.Subscribe(&stage, [&](DestructibleCover&) { ++destroyed; });

    int shots = 0;
    // Each shot takes 35 of 300 health. Eight leave 20, and the ninth would give -15, which is
    // held at 0. The limit of 12 ends the loop if the cover never dies.
    while (!cover->IsDead() && shots < 12) {
        Shoot(player, face);
        ++shots;
        EXPECT_EQ(cover->health, std::max(300.0f - 35.0f * float(shots), 0.0f)) << shots;
    }
    EXPECT_EQ(shots, 9);
    EXPECT_EQ(destroyed, 1);
    const float brokeAt = Time::Now();

    // Used up, it lets shots through and shows itself dissolving.
    stage.Run(0.5f);
    EXPECT_FALSE(collider->IsEnabled());
    // Holding the pointer keeps this material alive, so the later comparison cannot match a new
    // material placed at the same address.
    const std::shared_ptr<Material> look = renderer->SharedMaterial();
    EXPECT_TRUE(look->HasProperty("_Dissolve"));
    EXPECT_GT(Dissolve::Of(*look), 0.6f);
    // A shot at the used-up cover must not announce its destruction a second time.
    Shoot(player, face);
    EXPECT_EQ(destroyed, 1);

    ASSERT_TRUE(stage.RunUntil([&] { return collider->IsEnabled(); }));
    // The collider comes back before the health is full, but not before it has passed 90 of 300.
    EXPECT_GT(cover->health, 90.0f);
    ASSERT_TRUE(stage.RunUntil([&] { return cover->health == 300.0f; }));
    // The clock was read after the wait that ends the ninth shot, when the cover had already been
    // broken for a while. Hence 0.5 is taken off the 6 seconds, and 4.7 to 6.3 passes.
    EXPECT_NEAR(Time::Now() - brokeAt, 3.0f + 3.0f - 0.5f, 0.8f) << "regrown";
    EXPECT_NE(renderer->SharedMaterial(), look) << "whole again";
    stage.Run(1.0f);
    Shoot(player, face);
    EXPECT_EQ(cover->health, 265.0f);
}

}  // namespace
}  // namespace qh
