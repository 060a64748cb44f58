/*
 * Tests the player that plays by itself: it should turn the view and both hands to the nearest
 * monster and fire the two guns by turns. The fixture builds a camera rig with hands and switches
 * the auto player on through the console. Tests then add guns and monsters, let time pass, and
 * judge by the directions of the anchors and by where new bullets appear.
 */
#include "game/avatar/auto_player.h"
#include "engine/console/console.h"
#include "engine/xr/tracked_rig.h"
#include "game/ai/monsters/monster_base.h"
#include "game/presentation/camera/scene_camera.h"
#include "game/weapons/bullets/bullet.h"
#include "game/weapons/weapon.h"
#include "support/hands.h"

namespace qh {
namespace {

/// The camera rig with a gun in each hand, told by the console to play by itself.
class AutoPlaying : public testing::Test {
protected:
    void SetUp() override {
        AddHands(stage);
        rig = &SceneCamera::FindCameraRig(CameraType::Main)->GetObject();
        rig->SetName("DefaultPlayerCamera");  // as a scene names it after its template
        stage.Step();
        // The command has to leave an enabled AutoPlayer on the rig. If it does not, the failed
        // ASSERT in SetUp keeps the test's body from running.
        ASSERT_TRUE(Console::Run("enable_auto_player on"));
        autoPlayer = rig->GetComponent<AutoPlayer>();
        ASSERT_TRUE(autoPlayer && autoPlayer->IsEnabled());
    }
    // Hangs a gun under each hand with its local pose kept, so that it follows the hand as the
    // auto player aims. A test may call this late, to see what happens without guns first.
    void Arm() {
        for (auto [hand, gun] : {std::pair{"RightHandAnchor", &right}, {"LeftHandAnchor", &left}}) {
            *gun = &stage.Add<Weapon>(R"({"template": "Weapons/SixShooter"})");
            (*gun)->GetObject().SetParent(rig->FindDescendant(hand), Keep::LocalPose);
        }
    }
    static MonsterBase& Monster(Vec3 at) {
        Object& object = Object::Create("Monster");
        object.SetPosition(at);
        return object.AddComponent<MonsterBase>();
    }
    /// Which gun each shot leaves, over `secs`: a bullet is seen at its muzzle only in the frame that fires it.
    std::string Shots(float secs) {
        // One letter per shot in order of firing, such as "RLRLR". Call Arm first, since both
        // muzzles are read as soon as a bullet exists.
        std::string guns;
        for (float t = 0.0f; t < secs; t += Time::kFrameStep) {
            stage.Step();
            for (const Ref<Bullet>& bullet : Scenes::FindAll<Bullet>()) {
                for (const auto& [name, gun] : {std::pair{'R', right}, {'L', left}}) {
                    // The bound of 0.3 has to stay below the way a bullet flies in a frame, or a
                    // shot would be counted twice.
                    if (Distance(bullet->Position(), gun->MuzzlePosition()) < 0.3f) guns += name;
                }
            }
        }
        return guns;
    }
    Object& Eye() const { return *rig->FindDescendant("CenterEyeAnchor"); }

    Stage stage;
    Ref<Object> rig;
    Ref<AutoPlayer> autoPlayer;
    Ref<Weapon> right;
    Ref<Weapon> left;
};

TEST_F(AutoPlaying, TurnsToTheNearestLiveMonsterAndFiresEachGunInTurn) {
    Arm();
    const Quat facing = Eye().Rotation();
    EXPECT_EQ(Shots(1.0f), "") << "no monster, no shot";
    EXPECT_LT(Angle(Eye().Rotation(), facing), 0.1f) << "and no turn";

    // This one stands about 67 m away and the next about 22 m, so the later monster must win by
    // distance, not by order of creation.
    Monster({30.0f, 0.0f, 60.0f});
    const MonsterBase& near = Monster({-20.0f, 0.0f, 10.0f});
    stage.Run(2.0f);
    EXPECT_EQ(autoPlayer->AimTarget(), &near);
    // The aim goes one metre above the monster's position, not at its feet.
    const Vec3 aimPoint = near.Position() + Vec3(0.0f, 1.0f, 0.0f);
    EXPECT_LT(Angle(Eye().Forward(), aimPoint - Eye().Position()), 2.0f) << "the view looks at it";
    for (const char* hand : {"RightHandAnchor", "LeftHandAnchor"}) {
        // Each hand is measured from its own place, since the two hands and the eye need slightly
        // different directions to meet at one point.
        const Object& anchor = *rig->FindDescendant(hand);
        EXPECT_LT(Angle(anchor.Forward(), aimPoint - anchor.Position()), 2.0f) << hand;
    }
    // A shot every 0.4 s, the guns taking turns.
    const std::string guns = Shots(2.0f);
    // Two seconds at 0.4 s a shot make five.
    EXPECT_EQ(guns.size(), 5u) << guns;
    for (size_t i = 1; i < guns.size(); ++i) EXPECT_NE(guns[i], guns[i - 1]) << guns;
}

TEST_F(AutoPlaying, WithoutAGunFireSwitchesOffForGoodButAimingGoesOn) {
    const MonsterBase& monster = Monster({10.0f, 0.0f, 10.0f});
    stage.Run(1.0f);
    // One second with empty hands is enough to clear autoFire, and the guns that come afterwards
    // do not set it again.
    EXPECT_FALSE(autoPlayer->autoFire);
    Arm();
    EXPECT_EQ(Shots(1.0f), "");
    EXPECT_EQ(autoPlayer->AimTarget(), &monster);
    EXPECT_LT(Angle(Eye().Forward(), monster.Position() + Vec3(0, 1, 0) - Eye().Position()), 2.0f);
}

}  // namespace
}  // namespace qh
