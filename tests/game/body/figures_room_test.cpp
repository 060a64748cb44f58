#include "body.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/components/camera.h"
#include "engine/render/components/renderer.h"
#include "engine/render/render.h"
#include "engine/xr/simulated_devices.h"
#include "engine/xr/tracked_rig.h"
#include "game/app/game_manager.h"
#include "game/app/profile/player_profile.h"
#include "game/avatar/avatar_player.h"
#include "game/weapons/damage/damage_params.h"
#include "game/weapons/weapon.h"
#include "support/player.h"
#include "support/room.h"

namespace qh {
namespace {

using enum Controller;
using enum AttachPointType;
using Character = PlayerProfile::Character;

/// A yard with three places to stand, facing the same way.
constexpr std::string_view kYard = R"([{"template": "__Game__"}, {"template": "Town/Dusk"}, {"template": "Town/Desert"},
    {"template": "Player/DefaultPlayerCamera"},
    {"name": "Pools", "ScenePool": {}},
    {"name": "SpawnManager", "NetView": {}, "SpawnManager": {"defaultSpawnGroup": "Team"}},
    {"name": "SpawnPoints", "children": [
      {"template": "Match/SpawnPoint", "name": "West", "position": [-2, 0, 0]},
      {"template": "Match/SpawnPoint", "name": "Middle", "position": [0, 0, 0]},
      {"template": "Match/SpawnPoint", "name": "East", "position": [2, 0, 0]}]}])";

/// Where a client's player has their head and hands, in the world.
struct Pose {
    Vec3 eye, left, right;
};

/// Players in the yard as the game makes them: each client goes there, joins the room and drops its player in, and
/// then sees everyone's figure.
class Figures : public testing::Test {
protected:
    /// `dress` gives each client's player the character and variation that they chose.
    void Arrive(std::initializer_list<int> clients,
                const std::function<std::pair<Character, CharacterVariation>(int)>& dress = {}) {
        for (const int client : clients) {
            room.On(client, [&](Stage& stage) {
                stage.DefineScene("yard", kYard);
                stage.Load("yard");
                if (!dress) return;
                stage.Step();  // the game manager reads the saved profile at its start
                const auto [character, variation] = dress(client);
                PlayerProfile& profile = *GameManager::UserProfile();
                ASSERT_TRUE(profile.SetSelectedCharacter(character));
                ASSERT_TRUE(profile.SetCharacterVariation(character, variation));
            });
            // In the room, the game drops the player in.
            room.Join(client);
        }
        arrived += int(clients.size());
        ASSERT_TRUE(room.Until([&] { return room.Me() >= arrived || AllSpawned(arrived); }, 15.0f));
        room.Run(1.0f);
    }

    /// Every client has every player's figure, and each has spawned.
    static bool AllSpawned(int count) {
        int spawned = 0;
        for (const Ref<AvatarBase>& avatar : AvatarBase::allAvatars) {
            spawned += avatar->Body() && avatar->Body()->spawned;
        }
        return spawned == count;
    }

    /// The figure of a client's player, on the client that runs this.
    static AvatarBody& FigureOf(int client) {
        for (const Ref<AvatarBase>& avatar : AvatarBase::allAvatars) {
            if (avatar->OwnerPlayer() && avatar->OwnerPlayer()->ActorNumber() == client + 1) return *avatar->Body();
        }
        ADD_FAILURE() << "no figure of client " << client;
        throw std::runtime_error("no figure");
    }

    /// What the client's own headset shows of its player.
    Pose Headset(int client) {
        const std::vector<Vec3> at = room.On(client, [] {
            const TrackedRig& rig = *TrackedRig::Current();
            return std::vector{rig.centerEyeAnchor->Position(), rig.leftHandAnchor->Position(),
                               rig.rightHandAnchor->Position()};
        });
        return {at.at(0), at.at(1), at.at(2)};
    }

    /// Moves the player's head in the play area, at walking pace, along `by` (in the play area's axes).
    void MoveHead(int client, Vec3 by, float secs) {
        room.On(client, [&](Stage& stage) {
            TrackedPose& head = SimulatedDevices::Get().state.head;
            const Vec3 from = head.position;
            const int frames = CeilToInt(secs / Time::kFrameStep);
            for (int frame = 1; frame <= frames; ++frame) {
                head.position = Lerp(from, from + by, float(frame) / float(frames));
                stage.Step();
            }
        });
    }

    /// Both guns hang at the figure's hips, one on each side.
    static void ExpectGunsAtTheHips(const AvatarBody& figure) {
        const AvatarBase& avatar = *figure.GetComponent<AvatarBase>();
        const Object& hips = BoneOf(figure, HumanoidBone::Hips);
        for (const auto [holster, side] : {std::pair{ThirdPersonLeftHolster, -1.0f}, {ThirdPersonRightHolster, 1.0f}}) {
            const Ref<Weapon> gun = avatar.GetWeapon(holster);
            ASSERT_TRUE(gun) << EnumName(holster);
            EXPECT_TRUE(gun->GetObject().IsActive());
            const Vec3 off = gun->Position() - hips.Position();
            EXPECT_LT(Length(off), 0.4f) << EnumName(holster);
            EXPECT_GT(side * Dot(off, figure.GetObject().Right()), 0.1f) << EnumName(holster);
        }
    }

    /// What a client sees of another's figure, in the order of `Part`.
    static std::vector<Vec3> Seen(const AvatarBody& figure) {
        const auto at = [&](HumanoidBone bone) { return BoneOf(figure, bone).Position(); };
        return {figure.centerEyeProxy->Position(),
                BoneOf(figure, HumanoidBone::LeftHand).Find("LeftHandAnchor")->Position(),
                BoneOf(figure, HumanoidBone::RightHand).Find("RightHandAnchor")->Position(),
                at(HumanoidBone::Head),
                at(HumanoidBone::LeftFoot),
                at(HumanoidBone::RightFoot),
                at(HumanoidBone::Hips)};
    }

    Room room{3, {.delayMs = 60, .loss = 0.05f}};
    int arrived = 0;
};

enum Part { kEye, kLeftAnchor, kRightAnchor, kHead, kLeftFoot, kRightFoot, kHips };

TEST_F(Figures, EachSeesTheOthersHeadHandsFingersLegsAndGunsAndOnlyTheirOwnArms) {
    Arrive({0, 1});

    for (const int me : {0, 1})
        room.On(me, [&] {
            for (const int client : {0, 1}) {
                const AvatarBody& figure = FigureOf(client);
                const bool mine = client == me;
                EXPECT_EQ(figure.IsLocal(), mine);
                EXPECT_EQ(figure.Model()->IsActive(), !mine) << "the others' whole figure, never one's own";
                EXPECT_EQ(bool(figure.body), mine) << "first-person arms for one's own player alone";
                if (mine) {
                    EXPECT_TRUE(figure.body->IsActive());
                    EXPECT_EQ(figure.body->Parent(), &TrackedRig::Current()->GetObject());
                    continue;
                }
                ExpectGunsAtTheHips(figure);
            }
        });

    // Each player leans, raises the right hand and makes a fist with the left; the other sees it all.
    const auto seenBy = [&](int viewer, int owner) { return room.On(viewer, [&] { return Seen(FigureOf(owner)); }); };
    const auto fingers = [&](int viewer, int owner) {
        return room.On(viewer, [&] {
            const AvatarBody& figure = FigureOf(owner);
            return Distance(BoneOf(figure, HumanoidBone::LeftHand).Position(),
                            BoneOf(figure, HumanoidBone::LeftMiddleDistal).Position());
        });
    };
    const std::array before{seenBy(1, 0), seenBy(0, 1)};
    const std::array openFingers{fingers(1, 0), fingers(0, 1)};
    for (const int client : {0, 1}) {
        room.On(client, [&](Stage& stage) {
            Player player([&] { stage.Step(); });
            const Vec3 at = TrackedRig::Current()->centerEyeAnchor->Position();
            player.Reach(Right, at + Vec3(0.25f, 0.1f, 0.45f));
            player.Grip(Left);
        });
        MoveHead(client, {0.25f, -0.1f, 0.0f}, 0.5f);
    }
    room.Run(0.5f);
    for (const int owner : {0, 1}) {
        const int viewer = 1 - owner;
        const Pose tracked = Headset(owner);
        const std::vector<Vec3> after = seenBy(viewer, owner);
        const std::vector<Vec3>& earlier = before[size_t(owner)];
        EXPECT_THAT(after[kEye], IsNear(tracked.eye, 0.03f)) << owner;
        EXPECT_LT(Distance(after[kHead], tracked.eye), 0.15f) << "the head below the eyes";
        EXPECT_GT(Distance(after[kHead], earlier[kHead]), 0.2f) << "and it leant with them";
        EXPECT_THAT(after[kRightAnchor], IsNear(tracked.right, 0.08f)) << "the hand holds where the controller is";
        EXPECT_THAT(after[kLeftAnchor], IsNear(tracked.left, 0.08f)) << owner;
        EXPECT_GT(Distance(after[kRightAnchor], earlier[kRightAnchor]), 0.3f) << owner;
        EXPECT_LT(fingers(viewer, owner), 0.7f * openFingers[size_t(owner)]) << "the fingers curl into a fist";
    }

    // Client 1's player walks a metre and a half forward; client 0 sees the legs take turns.
    const std::vector<Vec3> standing = seenBy(0, 1);
    float leftAhead = 0.0f, rightAhead = 0.0f;
    bool moving = false;
    for (int frame = 1; frame <= 144; ++frame) {
        room.On(1, [&] {
            TrackedPose& head = SimulatedDevices::Get().state.head;
            head.position += Vec3(0.0f, 0.0f, 1.5f / 144.0f);
        });
        room.Step();
        room.On(0, [&] {
            const AvatarBody& figure = FigureOf(1);
            const float ahead = Dot(
                BoneOf(figure, HumanoidBone::LeftFoot).Position() - BoneOf(figure, HumanoidBone::RightFoot).Position(),
                figure.Forward());
            leftAhead = std::max(leftAhead, ahead);
            rightAhead = std::max(rightAhead, -ahead);
            moving = moving || figure.animator->GetBool(AnimatorId("Body_IsMoving"));
        });
    }
    room.Run(1.0f);
    const std::vector<Vec3> walked = seenBy(0, 1);
    const Pose walker = Headset(1);
    room.On(0, [&] {
        EXPECT_TRUE(moving);
        EXPECT_GT(leftAhead, 0.1f) << "the left foot led";
        EXPECT_GT(rightAhead, 0.1f) << "and the right";
    });
    for (const int foot : {kLeftFoot, kRightFoot}) {
        EXPECT_GT(Distance(walked[foot], standing[foot]), 1.2f) << "both feet came along";
        const Vec3 under = walked[foot] - walker.eye;
        EXPECT_LT(Length(Vec2(under.x, under.z)), 0.4f) << "and stand under the head";
        EXPECT_LT(walked[foot].y, 0.2f) << "on the ground";
    }
}

TEST_F(Figures, ALateJoinerSeesEveryoneWhereTheyStand) {
    Arrive({0, 1});
    MoveHead(0, {0.6f, 0.0f, 0.8f}, 1.5f);
    MoveHead(1, {-0.4f, -0.5f, 0.3f}, 1.0f);
    room.Run(1.0f);
    Arrive({2});

    for (const int owner : {0, 1}) {
        const Pose tracked = Headset(owner);
        const std::vector<Vec3> seen = room.On(2, [&] {
            const AvatarBody& figure = FigureOf(owner);
            EXPECT_TRUE(figure.IsVisible());
            EXPECT_FALSE(figure.body);
            ExpectGunsAtTheHips(figure);
            return Seen(figure);
        });
        EXPECT_LT(Distance(seen[kHead], tracked.eye), 0.15f) << "client " << owner;
        EXPECT_THAT(seen[kRightAnchor], IsNear(tracked.right, 0.08f)) << "client " << owner;
        for (const int foot : {kLeftFoot, kRightFoot}) {
            const Vec3 under = seen[foot] - tracked.eye;
            EXPECT_LT(Length(Vec2(under.x, under.z)), 0.4f) << "client " << owner;
        }
    }
    room.On(1, [&] {
        const AvatarBody& newcomer = FigureOf(2);
        EXPECT_TRUE(newcomer.IsVisible());
    });
}

TEST_F(Figures, ALethalHitLeavesARagdollOnTheGroundEverywhere) {
    Arrive({0, 1, 2});
    const Vec3 standing = room.On(2, [] { return BoneOf(FigureOf(1), HumanoidBone::Hips).Position(); });

    // What a bullet of client 0 does on every client: the same hit on each one's copy of client 1's player.
    room.Each([&] {
        AvatarBase& shooter = *FigureOf(0).GetComponent<AvatarBase>();
        AvatarBase& target = *FigureOf(1).GetComponent<AvatarBase>();
        DamageParams hit(&shooter, WeaponType::Hellfire, 200.0f, shooter.Position(), target.Position() + kUp);
        hit.bulletVector = Normalized(target.Position() - shooter.Position()) * 10.0f;
        target.OnDamaged(hit);
    });
    ASSERT_TRUE(room.Until([] { return !FigureOf(1).isAlive; }, 3.0f));
    room.Run(2.0f);

    room.Each([&] {
        const AvatarBody& figure = FigureOf(1);
        EXPECT_TRUE(figure.IsVisible()) << "the victim too sees their body fall";
        EXPECT_FALSE(figure.Model()->Parent()) << "the body lies where it fell";
        for (const Ref<RigidBody>& body : figure.rigidbodies) EXPECT_FALSE(body->IsKinematic());
        const Object& hips = BoneOf(figure, HumanoidBone::Hips);
        EXPECT_LT(hips.Position().y, 0.45f) << "on the ground";
        EXPECT_GT(hips.Position().y, -0.1f) << "not through it";
        EXPECT_LT(Distance(Vec2(hips.Position().x, hips.Position().z), Vec2(standing.x, standing.z)), 1.5f);
        if (room.Me() == 1) EXPECT_FALSE(figure.body->IsActive()) << "no first-person arms for the dead";
        EXPECT_TRUE(FigureOf(0).isAlive);
    });
    // Each client lets its own copy fall, from where the streams had it (some 14 cm apart here), and a tumbling body
    // makes more of that: from the same start the bodies come to lie up to half a metre apart, as messages happen to
    // arrive.
    const std::vector<Vec3> lying = room.Each([] { return BoneOf(FigureOf(1), HumanoidBone::Hips).Position(); });
    for (const Vec3& hips : lying) EXPECT_THAT(hips, IsNear(lying.front(), 0.75f)) << "it falls alike everywhere";
}

/// The onlooker's view, drawn as their headset shows it.
struct Onlooker {
    /// Stands the player's head at a point of the world, turned to that heading, with the hands low at the sides.
    static void StandAt(Vec3 eye, float yaw) {
        const TrackedRig& rig = *TrackedRig::Current();
        const Quat space = rig.centerEyeAnchor->Parent()->Rotation();
        DeviceState& state = SimulatedDevices::Get().state;
        // The rig goes there, as the stick would walk it: a head stepped out of the room would see the room's edge
        // darken the picture.
        Object& body = *rig.centerEyeAnchor->Parent()->Parent();
        body.SetPosition(body.Position() + eye - rig.centerEyeAnchor->Position());
        state.head.rotation = glm::conjugate(space) * Euler(0.0f, yaw, 0.0f);
        state[Left].pose = state.head * TrackedPose{{-0.25f, -0.8f, 0.1f}, kIdentity};
        state[Right].pose = state.head * TrackedPose{{0.25f, -0.8f, 0.1f}, kIdentity};
    }

    /// How far the colour at each point changes when the figures' own renderers are drawn, from 0 to about 1.7.
    static std::vector<float> Cover(const std::vector<Ref<AvatarBody>>& figures, const std::vector<Vec3>& points) {
        const auto draw = [&](bool figuresShown) {
            for (const Ref<AvatarBody>& figure : figures)
                for (const Ref<Renderer>& renderer : figure->Model()->GetComponentsInChildren<Renderer>())
                    renderer->SetEnabled(figuresShown);
            return Render::Capture(kWidth, kHeight);
        };
        const Texture without = draw(false), with = draw(true);
        const Camera& eyes = *Camera::Main();
        std::vector<float> cover;
        for (const Vec3& point : points) {
            const Vec3 at = eyes.WorldToViewport(point);
            const int x = ToInt(at.x * kWidth), y = ToInt(at.y * kHeight);
            cover.push_back(Distance(Vec3(with.GetPixel(x, y).ToVec4()), Vec3(without.GetPixel(x, y).ToVec4())));
        }
        return cover;
    }

    /// With QUILLHAVEN_PICTURE=FILE.png, keeps the view as FILE-VIEW.png.
    static void Keep(std::string_view view) {
        const char* file = std::getenv("QUILLHAVEN_PICTURE");
        if (!file) return;
        std::filesystem::path path(file);
        Render::SaveScreenshot(
            path.replace_filename(fmt::format("{}-{}{}", path.stem().string(), view, path.extension().string())));
    }

    static constexpr int kWidth = 320, kHeight = 180;
};

TEST_F(Figures, AnOnlookerSeesEachPlayerAsAWholeFigureFromTheFrontAndTheSide) {
    // A man, a woman, and one who looks at them.
    Arrive({0, 1, 2}, [](int client) {
        constexpr std::array<std::pair<Character, CharacterVariation>, 3> chosen{
            {{Character::Outlaw, CharacterVariation::Outlaw_03},
             {Character::Widow, CharacterVariation::Widow_02},
             {Character::Gunsmith, CharacterVariation::Gunsmith_01}}};
        return chosen.at(size_t(client));
    });
    const auto look = [&](std::string_view view) {
        return room.On(2, [&](Stage& stage) {
            const std::vector<Ref<AvatarBody>> figures{&FigureOf(0), &FigureOf(1)};
            Vec3 middle = kZero;
            for (const Ref<AvatarBody>& figure : figures) middle += figure->Position() / 2.0f;
            Onlooker::StandAt(middle + Vec3(0.0f, 1.6f, 3.4f), 180.0f);
            stage.Run(0.5f);
            const Vec3 aside = 0.75f * Camera::Main()->GetObject().Right() + Vec3(0.0f, 0.1f, 0.0f);
            // Each figure covers its head, chest, hips, hands and feet, and the hat above; beside it is the yard.
            std::vector<Vec3> points;
            for (const Ref<AvatarBody>& figure : figures) {
                for (const HumanoidBone bone :
                     {HumanoidBone::Head, HumanoidBone::Chest, HumanoidBone::Hips, HumanoidBone::LeftHand,
                      HumanoidBone::RightHand, HumanoidBone::LeftLowerLeg, HumanoidBone::RightLowerLeg})
                    points.push_back(BoneOf(*figure, bone).Position());
                points.push_back(BoneOf(*figure, HumanoidBone::Head).Position() + Vec3(0.0f, 0.2f, 0.0f));
                points.push_back(BoneOf(*figure, HumanoidBone::Chest).Position() + aside);
            }
            Onlooker::Keep(view);
            return Onlooker::Cover(figures, points);
        });
    };
    const std::vector<std::string> parts{"head",      "chest",      "hips", "left hand", "right hand",
                                         "left shin", "right shin", "hat",  "beside"};
    const auto expectWhole = [&](const std::vector<float>& cover, std::string_view view) {
        ASSERT_EQ(cover.size(), 2 * parts.size()) << view;
        for (size_t i = 0; i < cover.size(); ++i) {
            const std::string& part = parts[i % parts.size()];
            if (part == "beside") {
                EXPECT_LT(cover[i], 0.02f) << view << ": nothing floats beside figure " << i / parts.size();
            } else {
                EXPECT_GT(cover[i], 0.05f) << view << ": the " << part << " of figure " << i / parts.size();
            }
        }
    };
    room.Run(2.0f);  // past the fade from black
    ASSERT_TRUE(room.On(2, [] { return Render::StartOffScreen(); }));
    expectWhole(look("front"), "from the front");

    // Both turn to their right; their legs follow, and the onlooker sees them side on.
    for (const int client : {0, 1}) {
        room.On(client, [] {
            TrackedPose& head = SimulatedDevices::Get().state.head;
            head.rotation = Euler(0.0f, 90.0f, 0.0f) * head.rotation;
        });
    }
    room.Run(2.0f);
    room.On(2, [] {
        for (const int client : {0, 1}) {
            // The legs turn until the head is within their dead zone of 36 degrees.
            EXPECT_GT(Dot(FigureOf(client).Model()->Forward(), kRight), 0.5f) << "the figure turned after the head";
        }
    });
    expectWhole(look("side"), "from the side");
    room.On(2, [] { Render::Stop(); });
}

}  // namespace
}  // namespace qh
