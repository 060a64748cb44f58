/*
 * Tests rigid bodies, contacts and triggers by building small scenes from JSON, stepping them and
 * comparing the result with values worked out by hand. AddBody and kFloor supply the usual scene,
 * and ContactLog, added to an object, records the contact callbacks that it gets. The expected
 * numbers fit physics steps of 1/90 s and frames of 1/72 s, so a frame holds one or two steps. A
 * body's settings and pushes are given before the stage is stepped.
 */
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "support/stage.h"

#include <ostream>
#include <string>

namespace qh {
namespace {

// One unit thick with its centre at -0.5, so its upper side lies at height 0 and a body rests at
// half its own thickness.
constexpr auto kFloor = R"({"name": "Floor", "position": [0, -0.5, 0], "BoxCollider": {"size": [100, 1, 100]}})";

// Keeps the order of entries and exits in one string, such as "+Plain-Plain", so that a test can
// compare the whole sequence.
struct ContactLog : Component {
    void OnTriggerEnter(Collider& other) override { text += "+" + other.Name(); }
    void OnTriggerStay(Collider&) override { ++stays; }
    void OnTriggerExit(Collider& other) override { text += "-" + other.Name(); }
    void OnCollisionEnter(const Collision& collision) override { collisions.push_back(collision); }

    std::string text;
    int stays = 0;
    std::vector<Collision> collisions;
};

// The form is put inside the object's braces, so it has to be a key with its value and no braces
// of its own. Without one the body is a box of size 1.
RigidBody& AddBody(Stage& stage, Vec3 position, std::string_view form = R"("BoxCollider": {})") {
    return stage.Add<RigidBody>(fmt::format(R"({{"name": "Body", "position": [{}, {}, {}], "RigidBody": {{}}, {}}})",
                                            position.x, position.y, position.z, form));
}

TEST(PhysicsBodies, ThrownBodiesLandAndSleepUntilTheFloorGoes) {
    Stage stage;
    Object& floor = stage.Add(kFloor);
    RigidBody& box = AddBody(stage, {0, 2, 0}, R"("BoxCollider": {"size": [0.2, 0.2, 0.2]})");
    RigidBody& stick = AddBody(stage, {5, 2, 0}, R"("CapsuleCollider": {"radius": 0.1, "height": 0.6})");
    // Damps the rolling, so that the round stick comes to sleep as well.
    stick.angularDrag = 3.0f;
    for (RigidBody* body : {&box, &stick}) {
        body->AddForce({0, 2, 4}, ForceMode::Impulse);
        body->SetAngularVelocity({5, 1, 2});
    }
    ASSERT_TRUE(stage.RunUntil([&] { return box.IsSleeping() && stick.IsSleeping(); }));
    for (RigidBody* body : {&box, &stick}) {
        // Half the box's 0.2 and the radius of the lying capsule are both 0.1, so one height
        // serves for the two.
        EXPECT_NEAR(body->Position().y, 0.1f, 0.01f);
        EXPECT_GT(body->Position().z, 3.0f);
    }
    // Removing the support has to wake both sleepers. A second of free fall is about 4.9, which
    // takes the box to roughly -4.8.
    floor.SetActive(false);
    stage.Run(1.0f);
    EXPECT_LT(box.Position().y, -4.0f);
}

/// A body that falls onto the floor or onto still bodies, each way round, since the test of a capsule against a box is
/// told which of the two comes first.
struct Landing {
    const char* name;
    const char* still;  ///< Resting on the floor, besides the floor itself.
    const char* falling;
    Quat turn;
    float height;  ///< Where the falling body's centre comes to rest.
};

// The heights add up from the floor. The capsule across the box lies at 0.4 + 0.1 = 0.5, and the
// board on two capsules of radius 0.1 at 0.2 + 0.05 = 0.25. A capsule stands upright unless a
// direction is given, so the first is turned by 90 degrees to lie.
const Landing kLandings[] = {
    {"ACapsuleLyingOnTheFloor", "", R"("CapsuleCollider": {"radius": 0.1, "height": 0.6})", Euler(0, 0, 90), 0.1f},
    {"ATiltedCapsuleWhichFallsFlat", "", R"("CapsuleCollider": {"radius": 0.1, "height": 0.6})", Euler(30, 0, 60),
     0.1f},
    {"ACapsuleAcrossABox", R"({"position": [0, 0.2, 0], "BoxCollider": {"size": [0.4, 0.4, 0.4]}})",
     R"("CapsuleCollider": {"radius": 0.1, "height": 1.2, "direction": "X"})", kIdentity, 0.5f},
    {"ABoardOnTwoCapsules",
     R"({"position": [0, 0.1, 0], "children": [
         {"position": [0, 0, 0.3], "CapsuleCollider": {"radius": 0.1, "height": 1.2, "direction": "X"}},
         {"position": [0, 0, -0.3], "CapsuleCollider": {"radius": 0.1, "height": 1.2, "direction": "X"}}]})",
     R"("BoxCollider": {"size": [1, 0.1, 1]})", Euler(0, 20, 0), 0.25f},
};

// GoogleTest finds this by its name and prints the case's name in messages instead of the bytes of
// the struct.
void PrintTo(const Landing& landing, std::ostream* out) {
    *out << landing.name;
}

class CapsulesAndBoxes : public testing::TestWithParam<Landing> {};

TEST_P(CapsulesAndBoxes, ComeToRestOnEachOtherAtTheirSurfaces) {
    const Landing& test = GetParam();
    Stage stage;
    stage.Add(kFloor);
    // An empty string means that there is nothing but the floor.
    if (*test.still) stage.Add(test.still);
    // Starts 0.3 above the resting height. The tilted capsule reaches at most 0.3 from its centre,
    // which is then at 0.4, so it does not begin inside the floor.
    RigidBody& body = AddBody(stage, {0, test.height + 0.3f, 0}, test.falling);
    body.GetObject().SetRotation(test.turn);
    ASSERT_TRUE(stage.RunUntil([&] { return body.IsSleeping(); }));
    EXPECT_NEAR(body.Position().y, test.height, 0.01f);
    // Multiplying by (1, 0, 1) drops the height, so this limits just the sideways drift.
    EXPECT_THAT(body.Position() * Vec3(1, 0, 1), IsNear(kZero, 0.15f));
}
INSTANTIATE_TEST_SUITE_P(PhysicsBodies, CapsulesAndBoxes, testing::ValuesIn(kLandings),
                         [](const testing::TestParamInfo<Landing>& info) { return std::string(info.param.name); });

TEST(PhysicsBodies, AStackSleepsAndWakesAsOne) {
    Stage stage;
    Object& floor = stage.Add(kFloor);
    // The boxes start 0.01 apart, and the middle one is set off by 0.1, so the stack has to settle
    // before it sleeps. The top one then rests at 1 + 1 + 0.5 = 2.5.
    AddBody(stage, {0, 0.5f, 0});
    AddBody(stage, {0.1f, 1.51f, 0});
    RigidBody& top = AddBody(stage, {0, 2.52f, 0});
    ASSERT_TRUE(stage.RunUntil([&] { return top.IsSleeping(); }));
    EXPECT_THAT(top.Position(), IsNear({0, 2.5f, 0}, 0.03f));
    // Lowers the floor by 1 under the sleeping stack. The boxes have to wake and follow, which
    // brings the top one from 2.5 to 1.5.
    floor.SetPosition({0, -1.5f, 0});
    stage.Run(3.0f);
    EXPECT_NEAR(top.Position().y, 1.5f, 0.03f);
}

TEST(PhysicsBodies, BodiesHungUnderBodiesFallAsleepAndStaySo) {
    // As a dead figure's limbs hang from one another: each one's rotation is made through all of theirs above it, and
    // strays further from unit length at each.
    Stage stage;
    stage.Add(kFloor);
    // The chain is built from its far end inwards: each pass wraps what exists as the child of a
    // new body.
    std::string chain = R"({"name": "Last", "RigidBody": {}, "BoxCollider": {"size": [0.2, 0.1, 0.2]}})";
    for (int i = 0; i < 5; ++i) {
        // The child's opening brace is cut off with substr, so that its position and rotation can
        // be written in front of its other keys. The turns are 23, 40, 57, 74 and 91 degrees, and
        // five wraps around the last body make six.
        chain = fmt::format(R"({{"name": "Body", "RigidBody": {{}}, "BoxCollider": {{"size": [0.2, 0.1, 0.2]}},
                                "children": [{{"position": [0.4, 0, 0], "rotation": [0, {}, 0], {}]}})",
                            17 * i + 23, chain.substr(1));
    }
    Object& first = stage.Add(chain);
    first.SetPose({0, 0.2f, 0}, Euler(2, 137, 3));
    const auto bodies = first.GetComponentsInChildren<RigidBody>();
    ASSERT_EQ(bodies.size(), 6u);
    const auto asleep = [&] { return std::ranges::all_of(bodies, &RigidBody::IsSleeping); };
    ASSERT_TRUE(stage.RunUntil(asleep, 3.0f));
    std::vector<Vec3> resting;
    for (const Ref<RigidBody> body : bodies) resting.push_back(body->Position());
    // Checks after each frame, since a body that woke and fell asleep again would pass a single
    // check at the end.
    for (int frame = 0; frame < 72; ++frame) {
        stage.Step();
        ASSERT_TRUE(asleep()) << "woken after " << frame << " frames";
    }
    for (size_t i = 0; i < bodies.size(); ++i) {
        // Compares exactly: a sleeping body must not creep, not even by a rounding error.
        EXPECT_EQ(bodies[i]->Position(), resting[i]);
        EXPECT_NEAR(resting[i].y, 0.05f, 0.01f) << "flat on the floor";
    }
}

// The item is released, pushed, detached and given its collider without a step in between, and
// none of the later changes may discard the push.
TEST(PhysicsBodies, AReleasedBodyKeepsThePushOfTheSameCall) {
    Stage stage;
    auto& body = stage.Add<RigidBody>(R"({"name": "Hand", "position": [0, 1, 0], "children": [{"name": "Item",
        "RigidBody": {"isKinematic": true, "useGravity": false, "mass": 2}, "SphereCollider": {"enabled": false}}]})");
    stage.Step(2);
    body.GetObject().Parent()->SetPosition({3, 1, 0});
    body.SetKinematic(false);
    body.AddForce({0, 0, 4}, ForceMode::Impulse);
    // A plain force acts for one physics step: 180 / 2 / 90 gives a speed of 1 upwards. The
    // impulse of 4 on a mass of 2 gives 2 along z.
    body.AddForce({0, 180, 0});
    body.GetObject().SetParent(nullptr);
    body.GetComponent<Collider>()->SetEnabled(true);
    stage.Run(1.0f);
    EXPECT_THAT(body.Velocity(), IsNear({0, 1, 2}));
    // One second at (0, 1, 2) from (3, 1, 0), where the hand had been moved just before the
    // release.
    EXPECT_THAT(body.Position(), IsNear({3, 2, 2}, 0.05f));
}

TEST(PhysicsBodies, PushesOffCentreSpinAndBadOnesAreRefused) {
    Stage stage;
    RigidBody& body = AddBody(stage, kZero);
    body.useGravity = false;
    body.AddForceAtPosition({0, 0, 1}, {0.5f, 0, 0}, ForceMode::Impulse);
    // The arm of 0.5 along x and the impulse of 1 along z give an angular impulse of -0.5 about y.
    // A unit cube of mass 1 has an inertia of 1/6, hence -3.
    EXPECT_THAT(body.AngularVelocity(), IsNear({0, -3, 0}));
    // The strength falls off with the distance to the box's surface, not to its centre. The near
    // face is 1 away out of a radius of 4, so 8 * (1 - 1/4) = 6.
    body.AddExplosionForce(8.0f, {-1.5f, 0, 0}, 4.0f, ForceMode::Impulse);
    body.AddForce(Vec3(NAN));
    body.AddTorque(Vec3(kInfinity));
    body.SetVelocity(Vec3(NAN));
    body.SetMass(0.0f);
    // One refusal each for the force, the torque, the velocity and the mass. The velocity below
    // then shows that none of them left a trace.
    EXPECT_EQ(stage.log.Count("Refused"), 4);
    stage.Step(5);
    EXPECT_THAT(body.Velocity(), IsNear({6, 0, 1}));
}

TEST(PhysicsBodies, ACollisionNamesTheColliderAndGivesTheWholeImpulse) {
    Stage stage;
    auto& floorLog = stage.Add(kFloor).AddComponent<ContactLog>();
    auto& body = stage.Add<RigidBody>(
        R"({"name": "Hammer", "position": [0, 1.51, 0], "RigidBody": {"useGravity": false, "mass": 2},
        "children": [{"name": "Head", "SphereCollider": {"material": {"bounciness": 0.5, "bounceCombine": "Maximum"}}}]})");
    auto& log = body.GetObject().AddComponent<ContactLog>();
    body.SetVelocity({0, -4, 0});
    stage.Run(1.0f);
    ASSERT_EQ(log.collisions.size(), 1u);
    const Collision& collision = log.collisions[0];
    // The callback goes to the body's object, but the collision names the child that was hit.
    EXPECT_EQ(collision.ownCollider->Name(), "Head");
    EXPECT_THAT(collision.Contacts()[0].point, IsNear(kZero, 0.05f));
    EXPECT_THAT(collision.Contacts()[0].normal, IsNear(kUp, 0.01f));
    // The other side's velocity minus the own one: 0 - (-4) = 4.
    EXPECT_THAT(collision.relativeVelocity, IsNear({0, 4, 0}));
    // The hammer turns from -4 to +2, so the impulse is its mass of 2 times 6. A value of 8 would
    // cover the stop without the bounce.
    EXPECT_THAT(collision.impulse, IsNear({0, 12, 0}, 0.1f));
    EXPECT_THAT(body.Velocity(), IsNear({0, 2, 0}, 0.05f));
    // The floor has no rigid body, yet it gets its own call, with the hammer as the body and the
    // impulse reversed.
    ASSERT_EQ(floorLog.collisions.size(), 1u);
    EXPECT_EQ(floorLog.collisions[0].body, &body);
    EXPECT_THAT(floorLog.collisions[0].impulse, IsNear(-collision.impulse));
}

TEST(PhysicsBodies, IgnoredPairsAndLayersFallThroughAndContinuousBodiesDoNot) {
    Stage stage;
    auto& floor = stage.Add<Collider>(R"({"name": "Floor", "BoxCollider": {"size": [100, 0.02, 100]}})");
    RigidBody& ignored = AddBody(stage, {0, 1, 0});
    RigidBody& casing = AddBody(stage, {3, 1, 0});
    RigidBody& fast = AddBody(stage, {6, 3.3f, 0}, R"("SphereCollider": {"radius": 0.05})");
    Physics::IgnoreCollision(floor, *ignored.GetComponent<Collider>());
    Physics::IgnoreLayerCollision(Layer::Default, Layer::BulletCasings);
    casing.GetObject().SetLayer(Layer::BulletCasings);
    // At 80 units a second a physics step covers about 0.89, so without this the small sphere
    // could pass the floor's 0.02 between two steps.
    fast.continuous = true;
    fast.SetVelocity({0, -80, 0});
    stage.Run(1.0f);
    EXPECT_LT(ignored.Position().y, -2.0f);
    EXPECT_LT(casing.Position().y, -2.0f);
    // The floor's upper side is at 0.01, to which the radius of 0.05 is added.
    EXPECT_NEAR(fast.Position().y, 0.06f, 0.01f);
}

TEST(PhysicsBodies, AnInterpolatedBodyMovesEvenlyFromFrameToFrame) {
    Stage stage;
    RigidBody& body = AddBody(stage, kZero);
    body.interpolate = true;
    // Holds the height, as gravity stays on.
    body.freezePosition = {false, true, false};
    // One unit per frame, but 0.8 per physics step. Without interpolation the body would jump by
    // 0.8 in some frames and by 1.6 in others.
    body.SetVelocity({72, 0, 0});
    stage.Step(4);
    for (int frame = 0; frame < 12; ++frame) {
        const Vec3 before = body.Position();
        stage.Step();
        EXPECT_THAT(body.Position() - before, IsNear(kRight, 0.01f));
    }
}

TEST(PhysicsTriggers, SeeMovedCollidersAndSendNoExitOnDeactivation) {
    Stage stage;
    stage.Add(kFloor);
    auto& log = stage.Add(R"({"name": "Zone", "BoxCollider": {"size": [2, 2, 2], "isTrigger": true}})")
                    .AddComponent<ContactLog>();
    Object& plain = stage.Add(R"({"name": "Plain", "position": [5, 0, 0], "BoxCollider": {}})");
    Object& hand = stage.Add(
        R"({"name": "Hand", "position": [5, 0, 0], "RigidBody": {"isKinematic": true}, "SphereCollider": {}})");
    // Moves the object, lets the triggers react for two frames, and returns the new text while
    // clearing it for the next move.
    const auto after = [&](Object& object, Vec3 position) {
        object.SetPosition(position);
        stage.Step(2);
        return std::exchange(log.text, "");
    };
    // The zone ends at 1 and the box reaches 0.5 from its centre, so they meet at 1.5: 1.55 is
    // outside and 1.45 inside. The box has no rigid body, and its moves must be noticed all the
    // same.
    EXPECT_EQ(after(plain, {1.55f, 0, 0}), "");
    EXPECT_EQ(after(plain, {1.45f, 0, 0}), "+Plain");
    EXPECT_GT(log.stays, 0);
    EXPECT_EQ(after(plain, {50, 0, 0}), "-Plain");
    // What counts is the distance of about 0.57 to the zone's edge at (1, 1), not the 0.4 along
    // either axis.
    EXPECT_EQ(after(hand, {1.4f, 1.4f, 0}), "");
    EXPECT_EQ(after(hand, kZero), "+Hand");
    // Deactivated inside the zone: neither this nor the move away afterwards may give a "-Hand".
    hand.SetActive(false);
    EXPECT_EQ(after(hand, {5, 0, 0}), "");
}

}  // namespace
}  // namespace qh
