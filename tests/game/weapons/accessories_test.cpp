/*
 * Exercises three gun accessories beside a bare avatar with hands: a magazine that has a physics
 * body only while off the gun, a scope that draws its picture only on a held gun, and a crosshair
 * placed in front of what is aimed at. The tests make the calls an owner would make, then run the
 * stage where an effect needs frames or time.
 */
#include "engine/physics/rigid_body.h"
#include "engine/render/components/renderer.h"
#include "engine/render/effects/image_effects.h"
#include "game/weapons/addons/magazine.h"
#include "game/weapons/addons/scope.h"
#include "game/weapons/aiming/crosshair.h"
#include "game/weapons/damage/damageable.h"
#include "game/weapons/guns/rifle.h"
#include "support/hands.h"

namespace qh {
namespace {

class Accessories : public testing::Test {
protected:
    void SetUp() override {
        AddHands(stage);
        SpawnBareAvatar(stage);
    }

    Stage stage;
};

TEST_F(Accessories, AMagazineHasABodyOnlyOffTheGunAndGoesSixSecondsAfterItFalls) {
    const Ref<Magazine> magazine = stage.Add<Magazine>(R"({"NetView": {}, "RigidBody": {"mass": 0.4},
        "Magazine": {"bullet": "Top"}, "children": [{"name": "Top"}]})");
    magazine->OnDrop();
    stage.Run(5.0f);
    // Attaching must cancel the countdown begun by the first drop: ten seconds pass in all, beyond
    // its limit of six, and the magazine still exists.
    magazine->OnAttach(nullptr);
    EXPECT_FALSE(magazine->GetComponent<RigidBody>());
    EXPECT_FALSE(magazine->IsSyncing());
    stage.Run(5.0f);

    magazine->bullets = 0;
    magazine->OnDrop();
    // The body was removed on attaching, so the drop has to build it again with its configured
    // mass.
    EXPECT_EQ(magazine->itemRB()->Mass(), 0.4f);
    EXPECT_TRUE(magazine->IsSyncing());
    EXPECT_FALSE(magazine->CanAttach());
    EXPECT_FALSE(magazine->bullet->IsActive());
    stage.Run(5.9f);
    // The reference is tested before use because the magazine may be gone; 5.9 seconds is short of
    // the limit and 6.1 is past it.
    ASSERT_TRUE(magazine && magazine->IsGrabbable());
    stage.Run(0.2f);
    EXPECT_FALSE(magazine && magazine->IsGrabbable());
}

TEST_F(Accessories, AScopeShowsItsPictureOnAHeldGunAndBlursWhileARifleMayNotFire) {
    Types::Register<Rifle>();
    Scope& scope = stage.Add<Scope>(R"({"NetView": {}, "Scope": {"lens": "Lens", "lensRenderer": "Lens", "cam": "Eye"},
        "children": [{"name": "Lens", "MeshRenderer": {}}, {"name": "Eye", "Camera": {}, "DepthOfField": {}}]})");
    Rifle& rifle = stage.Add<Rifle>(R"({"NetView": {}, "Rifle": {"allowHolstering": false}})");
    Hand& hand = HandOf(Controller::Right);
    hand.PickupItem(rifle);
    stage.Step();
    EXPECT_FALSE(scope.lens->IsActive());

    scope.OnAttach(rifle);
    // Forcing dry fire keeps the rifle from shooting, and the depth of field on the scope's camera
    // has to follow it, while the picture shows in both cases.
    for (const bool dry : {false, true}) {
        hand.SetForceDryFire(dry);
        stage.Step();
        EXPECT_TRUE(scope.lens->IsActive());
        EXPECT_EQ(scope.cam->GetComponent<DepthOfField>()->IsEnabled(), dry);
    }
    EXPECT_EQ(scope.lensRenderer->SharedMaterial()->GetTexture(), scope.cam->target);
    scope.OnWeaponDropped();
    stage.Step();
    EXPECT_FALSE(scope.lens->IsActive());
}

TEST_F(Accessories, ACrosshairSitsBeforeItsTargetKeepsThatDistanceAndFadesOut) {
    Crosshair& cursor = stage.Add<Crosshair>(R"({"scale": 0.1, "Crosshair": {},
        "children": [{"name": "Center", "MeshRenderer": {"material": {"shader": "Transparent/Unlit"}}}]})");
    const Renderer& center = *cursor.GetComponentInChildren<Renderer>();
    EXPECT_FALSE(center.IsEnabled());

    // The cursor stops 0.1 short of the aimed point, at 49.9 of 50.
    cursor.Show(kZero, kForward, stage.Add<Damageable>(R"({"Damageable": {}})"), true, {0, 0, 50}, 6);
    EXPECT_THAT(cursor.Position(), IsNear({0, 0, 49.9f}));
    EXPECT_THAT(cursor.GetObject().LocalScale(), IsNear(Vec3(2.5f)));
    EXPECT_EQ(center.SharedMaterial()->GetColor(), kRed);
    // With nothing hit there is no point to go by, so the last distance of 49.9 is used again
    // along the new direction.
    cursor.Show(kZero, kRight, nullptr, false, kZero, 6);
    EXPECT_THAT(cursor.Position(), IsNear({49.9f, 0, 0}));
    EXPECT_EQ(center.SharedMaterial()->GetColor(), kWhite);

    cursor.Hide();
    stage.Run(0.25f);
    EXPECT_FALSE(center.IsEnabled());
    EXPECT_EQ(center.SharedMaterial()->GetColor().a, 0.0f);
}

}  // namespace
}  // namespace qh
