/*
 * Spawns a local player in an offline room and checks which guns it starts with, where items can
 * be given, and when guns move between hand and holster. The fixture adds the hands and defines
 * the templates first, because Spawn makes the avatar from a template's name. Settings in the
 * profile and the game manager are changed before a spawn, since the starting guns depend on them,
 * and the avatar is read after a few steps.
 */
#include "engine/net/network.h"
#include "engine/scene/loading/scenes.h"
#include "engine/scene/loading/templates.h"
#include "game/app/game_manager.h"
#include "game/app/profile/player_profile.h"
#include "game/avatar/avatar_player.h"
#include "game/avatar/avatar_recorder.h"
#include "game/hands/attach_point.h"
#include "game/weapons/weapon.h"
#include "support/hands.h"

namespace qh {
namespace {

using enum AttachPointType;

/// The local player, with six-shooters to wear, alone in an offline room.
class LocalWeapons : public testing::Test {
protected:
    void SetUp() override {
        AddHands(stage);
        // Only a right hand and a right hip are attach points here. The two starting guns go to
        // RightHolster and LeftHolster, which are not among these children, so the hip stays free
        // for the tests.
        stage.DefineTemplate("Gunslinger", R"({"NetView": {}, "AvatarPlayer": {"weaponPrefab": "@Weapons/SixShooter"},
            "children": [{"name": "Body", "AvatarBody": {}},
              {"name": "RightHand", "AttachPoint": {"pointType": "RightHandAnchor"}},
              {"name": "RightHip", "AttachPoint": {"pointType": "ThirdPersonRightHolster"}}]})");
        stage.DefineTemplate("Lamp", R"({"NetView": {}})");
        Network::Client().SetOffline(true);
        Network::Client().JoinOrCreateRoom("range", {});
    }
    AvatarPlayer& Spawn() {
        AvatarPlayer& avatar = *Network::Instantiate("Gunslinger", kZero, kIdentity)->GetComponent<AvatarPlayer>();
        stage.Step(3);
        return avatar;
    }
    // Follows the order of the weapon list, so comparing two results also checks which gun comes
    // first.
    static std::vector<AttachPointType> Holsters(const AvatarBase& avatar) {
        std::vector<AttachPointType> points;
        for (const Ref<Weapon>& weapon : avatar.Weapons()) points.push_back(weapon->PointType());
        return points;
    }

    Stage stage;
};

TEST_F(LocalWeapons, TheFirstGunGoesOnTheDominantSide) {
    for (const bool rightHanded : {true, false}) {
        GameManager::UserProfile()->rightHandDominant = rightHanded;
        AvatarPlayer& avatar = Spawn();
        ASSERT_TRUE(avatar.IsLocalPlayer());
        const std::vector<AttachPointType> expected =
            rightHanded ? std::vector{RightHolster, LeftHolster} : std::vector{LeftHolster, RightHolster};
        EXPECT_EQ(Holsters(avatar), expected) << rightHanded;
        for (const Ref<Weapon>& weapon : avatar.Weapons()) EXPECT_EQ(weapon->CurrentOwner(), &avatar);
        // The right-handed avatar has to be gone before the left-handed one is spawned, so that
        // each round has a single local player.
        Network::Destroy(&avatar.GetObject());
        stage.Step(2);
    }
}

// As a hub station does before its launch, and an avatar before it goes: guns that are in their holsters stay there.
TEST_F(LocalWeapons, HolsteringAllLeavesHolsteredGunsWhereTheyAre) {
    // Defined again under the name that Spawn uses, now with Holster components on both hips
    // instead of one plain attach point.
    stage.DefineTemplate("Gunslinger", R"({"NetView": {}, "AvatarPlayer": {"weaponPrefab": "@Weapons/SixShooter"},
        "children": [{"name": "Body", "AvatarBody": {}},
          {"name": "RightHip", "Holster": {"pointType": "ThirdPersonRightHolster"}},
          {"name": "LeftHip", "Holster": {"pointType": "ThirdPersonLeftHolster"}}]})");
    AvatarPlayer& avatar = Spawn();
    const std::vector<AttachPointType> worn = Holsters(avatar);
    avatar.AutoHolsterWeapons();
    avatar.OnPreDespawn();
    stage.Step(2);
    EXPECT_EQ(Holsters(avatar), worn);
    Network::Destroy(&avatar.GetObject());
    stage.Step(2);
    // Looked up after the avatar is destroyed, so errors logged during its removal count as well.
    EXPECT_FALSE(stage.log.Contains("[AttachPoint] ERROR"));
}

TEST_F(LocalWeapons, TheManagerLimitsTheCountForOneSpawnOnly) {
    // The limit of 5 does not raise the count above two, and after the spawn it reads -1 again.
    GameManager::Instance()->nextStartingWeaponLimit = 5;
    EXPECT_EQ(Spawn().Weapons().Count(), 2);
    EXPECT_EQ(GameManager::Instance()->nextStartingWeaponLimit, -1);

    // With the one-time limit at -1, numStartingWeapons decides: 1 gives one gun, and 3 is cut to
    // two.
    GameManager::Instance()->numStartingWeapons = 1;
    EXPECT_EQ(Spawn().Weapons().Count(), 1);
    GameManager::Instance()->numStartingWeapons = 3;
    EXPECT_EQ(Spawn().Weapons().Count(), 2) << "there are two holsters";
}

TEST_F(LocalWeapons, AttachPointsAreFoundOnceAndItemsGoOnlyWhereThereIsRoom) {
    AvatarPlayer& avatar = Spawn();
    EXPECT_FALSE(avatar.FindAttachPoint(Undefined));
    EXPECT_FALSE(avatar.FindAttachPoint(Muzzle2));
    const Ref<AttachPoint> anchor = avatar.FindAttachPoint(RightHandAnchor);
    ASSERT_TRUE(anchor);
    EXPECT_EQ(avatar.FindAttachPoint(RightHandAnchor, true), anchor);

    const Ref<Object> gun = Templates::Find("Weapons/SixShooter");
    EXPECT_FALSE(avatar.GiveItem(gun, RightHolster)) << "it holds a gun already";
    const Ref<Object> given = avatar.GiveItem(gun, RightHandAnchor);
    ASSERT_TRUE(given);
    EXPECT_EQ(avatar.GetItem(RightHandAnchor), given->GetComponent<Grabbable>());
    EXPECT_EQ(avatar.GetWeapon(RightHandAnchor), given->GetComponent<Weapon>());
    EXPECT_FALSE(avatar.GiveItem(gun, RightHandAnchor));
    // The hip is still empty, so it is the lamp that is refused: its template holds only a
    // NetView. The gun given to the same point further down fits.
    EXPECT_FALSE(avatar.GiveItem(Templates::Find("Lamp"), ThirdPersonRightHolster));
    stage.Step(2);
    EXPECT_FALSE(Scenes::FindObject("Lamp(Clone)")) << "what cannot be held does not stay behind";
    EXPECT_EQ(avatar.GetWeaponCount(), 1) << "the holstered ones hang from the camera rig";
    EXPECT_TRUE(avatar.HasWeapons());

    const Ref<Object> worn = avatar.GiveItem(gun, ThirdPersonRightHolster);
    ASSERT_TRUE(worn);
    avatar.HideHolsteredWeapons(true);
    EXPECT_TRUE(worn->IsActive()) << "the local player's guns are never hidden";
}

TEST_F(LocalWeapons, ARecordedFrameDrawsAndHolstersAGunOnlyWhileTheAvatarLives) {
    using Bits = AvatarRecorder::FrameBits;
    AvatarPlayer& avatar = Spawn();
    const Ref<Object> worn = avatar.GiveItem(Templates::Find("Weapons/SixShooter"), ThirdPersonRightHolster);
    ASSERT_TRUE(worn);
    const Ref<Grabbable> gun = worn->GetComponent<Grabbable>();
    AvatarRecorder::AvatarFrame draw, holster;
    draw.Set(Bits::RightGunGrabbed);
    holster.Set(Bits::RightGunHolstered);

    // One gun goes from hip to hand and back; the same Grabbable is found at both points, so it is
    // moved and not made anew.
    avatar.SetPlaybackFrame(&draw, true, true);
    EXPECT_EQ(avatar.GetItem(RightHandAnchor), gun);
    avatar.SetPlaybackFrame(&holster, true, true);
    EXPECT_EQ(avatar.GetItem(ThirdPersonRightHolster), gun);
    EXPECT_FALSE(avatar.GetItem(RightHandAnchor));

    avatar.KillOffPlayer();
    stage.Step();
    ASSERT_TRUE(avatar.IsDead());
    // The gun is on the hip again, so this frame would draw it if the avatar were alive.
    avatar.SetPlaybackFrame(&draw, true, true);
    EXPECT_EQ(avatar.GetItem(ThirdPersonRightHolster), gun) << "the dead draw nothing";
    EXPECT_FALSE(avatar.GetItem(RightHandAnchor));
}

}  // namespace
}  // namespace qh
