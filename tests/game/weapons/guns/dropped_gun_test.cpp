#include "engine/net/network.h"
#include "engine/physics/rigid_body.h"
#include "game/weapons/weapon.h"
#include "support/stage.h"

namespace qh {
namespace {

struct Drop {
    std::string_view gun;
    Vec3 angles;  ///< as it leaves the hand
};

void PrintTo(const Drop& drop, std::ostream* out) {
    *out << drop.gun << " at " << fmt::format("{}", drop.angles);
}

/// A gun let go at hand height over bare ground, at rest as it leaves the hand, the muzzle down or about level and
/// never quite upright: it falls over, and lies on the flat of its side as a dropped gun lies.
class ADroppedGun : public testing::TestWithParam<Drop> {};

TEST_P(ADroppedGun, ComesToLieOnItsSide) {
    Stage stage;
    Network::Client().SetOffline(true);
    Network::Client().CreateRoom("drops");
    stage.Add(R"({"name": "Ground", "layer": "Ground",
                  "BoxCollider": {"size": [30, 1, 30], "center": [0, -0.5, 0], "walkable": true}})");
    Object& gun = stage.Add(fmt::format(R"({{"template": "Weapons/{}"}})", GetParam().gun));
    gun.SetPose(Vec3(0.0f, 1.2f, 0.0f), Euler(GetParam().angles));
    const Ref<RigidBody> body = gun.GetComponent<RigidBody>();
    ASSERT_TRUE(body);
    body->SetKinematic(false);
    stage.Run(5.0f);
    EXPECT_TRUE(body->IsSleeping()) << "still moving at " << fmt::format("{}", body->Velocity());
    EXPECT_LT(gun.Position().y, 0.5f);
    EXPECT_LT(std::abs(gun.Forward().y), 0.35f) << "it stands with its muzzle at " << fmt::format("{}", gun.Forward());
    EXPECT_GT(std::abs(gun.Right().y), 0.8f) << "it does not lie on its side: " << fmt::format("{}", gun.Right());
}

/// Every gun that may be dropped, muzzle down and about level.
std::vector<Drop> EveryDrop() {
    std::vector<Drop> drops;
    for (const std::string_view gun : {"SixShooter", "Rifle", "Blaster", "Bow", "OneShot", "Punisher", "TriShot",
                                       "GrenadeLauncher", "GhostSkullLauncher", "LightningCannon"}) {
        drops.push_back({gun, {84, 20, 3}});
        drops.push_back({gun, {-4, 0, 5}});
    }
    return drops;
}

INSTANTIATE_TEST_SUITE_P(Guns, ADroppedGun, testing::ValuesIn(EveryDrop()),
                         [](const testing::TestParamInfo<Drop>& info) {
                             return fmt::format("{}{}", info.param.gun, info.index);
                         });

}  // namespace
}  // namespace qh
