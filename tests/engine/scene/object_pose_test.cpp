#include <array>
#include <cstring>
#include <functional>

#include "engine/animation/ik/full_body_ik.h"
#include "engine/physics/rigid_body.h"
#include "engine/scene/move_watch.h"
#include "support/stage.h"

namespace qh {
namespace {

struct WorldPose {
    Mat4 matrix;
    Quat rotation;
};

/// The world pose worked out from the root down, each object anew from its local pose and scale: the affine product
/// of the parent's matrix with the local one, its sums in the order of the full product of two matrices.
WorldPose FromTheRoot(const Object& object) {
    const glm::mat3 axes = glm::mat3_cast(object.LocalRotation());
    const Vec3 scale = object.LocalScale();
    const Vec3 x = axes[0] * scale.x;
    const Vec3 y = axes[1] * scale.y;
    const Vec3 z = axes[2] * scale.z;
    if (!object.Parent()) {
        return {Mat4(Vec4(x, 0.0f), Vec4(y, 0.0f), Vec4(z, 0.0f), Vec4(object.LocalPosition(), 1.0f)),
                object.LocalRotation()};
    }
    const WorldPose above = FromTheRoot(*object.Parent());
    const Mat4& a = above.matrix;
    const auto turn = [&](Vec3 v) { return a[0] * v.x + a[1] * v.y + a[2] * v.z; };
    WorldPose pose{Mat4(turn(x), turn(y), turn(z), turn(object.LocalPosition()) + a[3]),
                   above.rotation * object.LocalRotation()};
    for (int column = 0; column < 3; ++column) pose.matrix[column].w = 0.0f;
    pose.matrix[3].w = 1.0f;
    return pose;
}

/// Which objects of the tree, after a frame, hold a world pose other than the one worked out from the root.
std::vector<std::string> Strays(const Object& root) {
    std::vector<std::string> strays;
    const auto visit = [&](const auto& self, const Object& object) -> void {
        const WorldPose expected = FromTheRoot(object);
        const Mat4 matrix = object.WorldMatrix();
        const Quat rotation = object.Rotation();
        if (std::memcmp(&matrix, &expected.matrix, sizeof(Mat4)) != 0 ||
            std::memcmp(&rotation, &expected.rotation, sizeof(Quat)) != 0) {
            strays.push_back(object.Path());
        }
        for (const Object& child : object.Children()) self(self, child);
    };
    visit(visit, root);
    return strays;
}

/// A figure posed by the full-body solver, as the living are, then scaled, then falling as the dead do: its bones are
/// set outwards from the hips, read between its turns, and shown by their bodies, so that every pose is worked out
/// after a parent's move alone as often as after its own. Each must come out to the bit as worked out from the root.
TEST(ObjectPoses, OfAFigureThatLivesAndFallsAreTheProductsOfTheirLocalPoses) {
    Stage stage;
    stage.Add(R"({"position": [0, -0.5, 0], "layer": "Ground", "BoxCollider": {"size": [60, 1, 60]}})");
    FullBodyIK& ik = stage.Add<FullBodyIK>(R"({"template": "Humanoid/Ragdoll", "FullBodyIK": {}})");
    const auto target = [](Vec3 position, Quat rotation) -> Object& {
        Object& made = Object::Create("Target");
        made.SetPose(position, rotation);
        return made;
    };
    Object& head = target({0, 1.5f, 0.05f}, Euler(10, 20, 0));
    Object& hand = target({0.15f, 1.4f, 0.4f}, LookRotation(kUp, kRight));
    ik.spine.headTarget = head;
    ik.leftArm.target = target({-0.25f, 0.95f, 0.1f}, Euler(0, 0, 90));
    ik.rightArm.target = hand;
    Object& figure = ik.GetObject();
    ASSERT_GT(figure.GetComponentsInChildren<RigidBody>().size(), 10u);

    for (int frame = 0; frame < 60; ++frame) {
        head.SetPose({0.1f * std::sin(0.1f * float(frame)), 1.5f, 0.05f}, Euler(10, 20.0f + float(frame), 0));
        hand.SetPosition({0.15f, 1.2f + 0.005f * float(frame), 0.4f});
        if (frame == 30) figure.SetLocalScale({1.1f, 0.9f, 1.0f});
        stage.Step();
        ASSERT_THAT(Strays(figure), testing::IsEmpty()) << "living, frame " << frame;
    }

    ik.SetEnabled(false);
    for (const Ref<RigidBody> body : figure.GetComponentsInChildren<RigidBody>()) {
        body->SetKinematic(false);
        body->SetVelocity(kForward * body->Position().y);
    }
    for (int frame = 0; frame < 144; ++frame) {
        stage.Step();
        ASSERT_THAT(Strays(figure), testing::IsEmpty()) << "falling, frame " << frame;
    }
}

/// Scale and turn set on an object whose world pose has been read, with no pose set after them, reach it and all
/// below it, one change at a time.
TEST(ObjectPoses, FollowEachScaleAndTurnSetAfterTheyWereRead) {
    Stage stage;
    Object& root = Object::Create("Root");
    Object& arm = Object::Create("Arm", root);
    Object& hand = Object::Create("Hand", arm);
    root.SetPose({1, 2, 3}, Euler(0, 30, 0));
    arm.SetLocalPose({0, 0.5f, 0}, Euler(20, 0, 10));
    hand.SetLocalPose({0.3f, 0, 0}, Euler(0, 0, 45));
    const auto changes = std::to_array<std::function<void()>>({
        [&] { root.SetLocalScale({2, 1, 0.5f}); },
        [&] { arm.SetLocalScale({1, 3, 1}); },
        [&] { hand.SetLocalScale({0.5f, 0.5f, 2}); },
        [&] { arm.SetLocalRotation(Euler(-40, 15, 0)); },
        [&] { root.SetLocalPosition({-2, 0, 1}); },
    });
    for (size_t change = 0; change < changes.size(); ++change) {
        ASSERT_THAT(Strays(root), testing::IsEmpty()) << "before change " << change;
        changes[change]();
        EXPECT_THAT(Strays(root), testing::IsEmpty()) << "after change " << change;
    }
}

/// Each part of a world pose (its position, its rotation, its axes) is worked out when it is first read after a move.
/// Whichever part of whichever object is read first, and whatever moves between, every part must come out to the bit
/// as the whole pose worked out from the root, the scale along the object's axes too.
TEST(ObjectPoses, ComeOutTheSameWhicheverPartIsReadFirst) {
    Stage stage;
    Object& root = Object::Create("Root");
    Object& arm = Object::Create("Arm", root);
    Object& hand = Object::Create("Hand", arm);
    Object& finger = Object::Create("Finger", hand);
    root.SetLocalScale({2, 1, 0.5f});
    finger.SetLocalPose({0.1f, 0.02f, 0}, Euler(5, 10, 0));
    const auto moves = std::to_array<std::function<void(float)>>({
        [&](float t) { root.SetPose({1, 2 + t, 3}, Euler(0, 30 + t, 0)); },
        [&](float t) { arm.SetLocalPose({0, 0.5f, t}, Euler(20 + t, 0, 10)); },
        [&](float t) { hand.SetLocalPosition({0.3f, t, 0}); },
        [&](float t) { hand.SetLocalRotation(Euler(0, t, 45)); },
        [&](float t) { finger.SetLocalRotation(Euler(5, 10, t)); },
        [&](float t) { arm.SetLocalScale({1, 1 + t, 1}); },
    });
    const auto reads = std::to_array<std::function<void(const Object&)>>({
        [](const Object& object) { (void)object.Position(); },
        [](const Object& object) { (void)object.Rotation(); },
        [](const Object& object) { (void)object.WorldMatrix(); },
        [](const Object& object) { (void)object.WorldScale(); },
    });
    const auto scaleFromTheRoot = [](const Object& object) {
        const WorldPose pose = FromTheRoot(object);
        const glm::mat3 axes = glm::mat3_cast(pose.rotation);
        return Vec3(glm::dot(axes[0], Vec3(pose.matrix[0])), glm::dot(axes[1], Vec3(pose.matrix[1])),
                    glm::dot(axes[2], Vec3(pose.matrix[2])));
    };
    float t = 0.0f;
    for (size_t first = 0; first < reads.size(); ++first) {
        for (size_t second = 0; second < reads.size(); ++second) {
            for (size_t move = 0; move < moves.size(); ++move) {
                moves[move](t += 0.25f);
                reads[first](hand);
                moves[(move + first + 1) % moves.size()](t += 0.25f);
                reads[second](finger);
                reads[first](finger);
                const Vec3 scale = finger.WorldScale();
                const Vec3 expected = scaleFromTheRoot(finger);
                EXPECT_EQ(std::memcmp(&scale, &expected, sizeof(Vec3)), 0) << first << " " << second << " " << move;
                ASSERT_THAT(Strays(root), testing::IsEmpty())
                    << "reads " << first << " and " << second << ", move " << move;
            }
        }
    }
}

struct Watched : Component {};

/// A move reaches every object below that was read since the last, and queues their watchers depth first, parents
/// first, whatever the shape of the tree: a root wider than the walk keeps on a stack of its own, a limb wider than
/// what is left of it after a sibling's twigs, and a chain deeper than it. Every pose then follows, to the bit.
TEST(ObjectPoses, MovesReachEveryWatcherBelowInTheOrderOfTheTree) {
    Types::Register<Watched>();
    Stage stage;
    Object& root = Object::Create("Root");
    const auto grow = [&](Object& parent, int index) -> Object& {
        Object& made = Object::Create(fmt::format("{}.{}", parent.Name(), index), parent);
        made.SetLocalPose({0.1f * float(index), 0.2f, -0.05f * float(index)}, Euler(3.0f * float(index), 10, 5));
        return made;
    };
    for (int branch = 0; branch < 40; ++branch) {
        Object& limb = grow(root, branch);
        const int twigs = branch == 0 ? 33 : branch == 1 ? 20 : branch % 3;
        for (int twig = 0; twig < twigs; ++twig) {
            Object& made = grow(limb, twig);
            for (int leaf = 0; leaf < (branch == 1 ? 20 : 0); ++leaf) grow(made, leaf);
        }
    }
    Object* tip = &root.Child(7);
    for (int link = 0; link < 50; ++link) tip = &grow(*tip, link);
    std::vector<Object*> tree;
    const auto visit = [&](const auto& self, Object& object) -> void {
        tree.push_back(&object);
        for (Object& child : object.Children()) self(self, child);
    };
    visit(visit, root);

    MoveWatch watch;
    for (Object* object : tree) watch.Add(object->AddComponent<Watched>());
    const auto drained = [&] {
        std::vector<Object*> order;
        watch.Drain([&](Component& component) { order.push_back(&component.GetObject()); });
        return order;
    };
    EXPECT_THAT(drained(), testing::IsEmpty());
    root.SetLocalPose({1, 2, 3}, Euler(0, 30, 0));
    EXPECT_EQ(drained(), tree) << "a move of the root, with every pose read";
    ASSERT_THAT(Strays(root), testing::IsEmpty());

    // A subtree moved first is stale when its root moves, and keeps its place in the queue.
    Object& limb = root.Child(1);
    limb.SetLocalRotation(Euler(0, 0, 20));
    root.SetLocalScale({1, 2, 0.5f});
    std::vector<Object*> expected;
    for (Object* object : tree) {
        if (object->IsWithin(limb)) expected.push_back(object);
    }
    for (Object* object : tree) {
        if (!object->IsWithin(limb)) expected.push_back(object);
    }
    EXPECT_EQ(drained(), expected) << "a move of a limb, then of the root";
    EXPECT_THAT(Strays(root), testing::IsEmpty());
}

}  // namespace
}  // namespace qh
