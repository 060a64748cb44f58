#include "engine/animation/animator.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/components/renderer.h"
#include "engine/scene/frame.h"
#include "engine/xr/simulated_devices.h"
#include "engine/xr/tracked_rig.h"
#include "game/avatar/avatar_player.h"
#include "game/hands/grabbable.h"
#include "game/net/net_manager.h"
#include "support/stage.h"

namespace qh {
namespace {

// What stands in the way of a person's body: anything between the top of a porch step and the crown of the head.
constexpr float kStepHeight = 0.3f;
constexpr float kCrown = 1.95f;
// How deep the player may press into a surface before it counts as inside it: the physics' own slop and the
// smoothing of the rig's motion.
constexpr float kGive = 0.06f;
constexpr float kBodyRadius = 0.25f;
constexpr float kHeadRadius = 0.12f;
constexpr float kWalkingStick = 0.35f;  // as the desk's keys walk before they run
constexpr float kRunningStick = 1.0f;

bool IsSomeone(const Object& object) {
    const Ref<TrackedRig> rig = TrackedRig::Current();
    return (rig && object.IsWithin(rig->GetObject())) || object.GetComponentInParent<AvatarBase>() ||
           object.GetComponentInParent<Animator>();
}

bool IsLoose(const Collider& collider) {
    const Ref<RigidBody> body = collider.AttachedBody();
    return body && !body->IsKinematic();
}

bool InTheWay(const Bounds& bounds) {
    return bounds.Max().y > kStepHeight && bounds.Min().y < kCrown &&
           std::max({bounds.Size().x, bounds.Size().y, bounds.Size().z}) >= 0.1f;
}

/// Every wall, prop and board of the hub that a walking person could meet, grouped into what stands closer together
/// than a body is wide, so that each group is walked into as one.
struct Obstacle {
    std::vector<Ref<Collider>> parts;
    Bounds bounds;
    std::string Name() const { return parts.front()->GetObject().Path(); }
};

std::vector<Ref<Collider>> Solids() {
    std::vector<Ref<Collider>> solids;
    for (const Ref<Collider>& collider : Scenes::FindAll<Collider>()) {
        if (collider->IsTrigger() || !collider->IsActiveAndEnabled() || IsSomeone(collider->GetObject()) ||
            IsLoose(*collider) || collider->GetObject().GetLayer() == Layer::UI) {
            continue;
        }
        if (InTheWay(collider->GetBounds())) solids.push_back(collider);
    }
    return solids;
}

Bounds Grown(const Bounds& bounds, float by) {
    return {bounds.center, bounds.extents + Vec3(by)};
}

std::vector<Obstacle> Obstacles(const std::vector<Ref<Collider>>& solids) {
    std::vector<Obstacle> groups;
    for (const Ref<Collider>& solid : solids) {
        const Bounds bounds = solid->GetBounds();
        std::vector<Obstacle> merged{{{solid}, bounds}};
        for (Obstacle& group : groups) {
            const bool near = std::ranges::any_of(group.parts, [&](const Ref<Collider>& part) {
                return Grown(part->GetBounds(), kBodyRadius).Intersects(bounds);
            });
            if (near) {
                merged.front().parts.insert(merged.front().parts.end(), group.parts.begin(), group.parts.end());
                merged.front().bounds = Bounds::FromMinMax(glm::min(merged.front().bounds.Min(), group.bounds.Min()),
                                                           glm::max(merged.front().bounds.Max(), group.bounds.Max()));
            } else {
                merged.push_back(std::move(group));
            }
        }
        groups = std::move(merged);
    }
    return groups;
}

/// How far the sphere at the point reaches into the nearest solid, and which.
std::pair<float, Ref<Collider>> Depth(const std::vector<Ref<Collider>>& solids, Vec3 point, float radius) {
    std::pair<float, Ref<Collider>> deepest{0.0f, nullptr};
    for (const Ref<Collider>& solid : solids) {
        const Vec3 surface = solid->ClosestPoint(point);
        const float depth = surface == point ? radius + 1.0f : radius - Distance(surface, point);
        if (depth > deepest.first) deepest = {depth, solid};
    }
    return deepest;
}

/// The player in the hub, walked with the left stick from place to place.
class TheHubsWalls : public testing::Test {
protected:
    TheHubsWalls() {
        stage.Load("townhub");
        NetManager::TakeOffline();
        stage.Run(4.5f);
    }

    static Object& Rig() { return TrackedRig::Current()->GetObject(); }
    static Object& Eye() { return *TrackedRig::Current()->centerEyeAnchor; }
    static Vec3 Feet() { return AvatarPlayer::GetLocalAvatar()->Position(); }

    /// Puts the player there, facing that way, standing still.
    void Place(Vec3 feet, Vec3 way) {
        const float turn = DeltaAngle(EulerAngles(Eye().Rotation()).y, EulerAngles(LookRotation(way)).y);
        Rig().SetRotation(Euler(0.0f, turn, 0.0f) * Rig().Rotation());
        AvatarPlayer::GetLocalAvatar()->Teleport(feet);
        stage.Run(0.2f);
    }

    /// What is wrong at this moment: the head or the body inside a solid.
    std::string Inside(const std::vector<Ref<Collider>>& solids) {
        const auto [headDepth, head] = Depth(solids, Eye().Position(), kHeadRadius);
        if (headDepth > kGive)
            return fmt::format("the head is {:.2f} m inside {}", headDepth, head->GetObject().Path());
        const Bounds body = Rig().GetComponent<CapsuleCollider>()->GetBounds();
        for (const float height : {0.2f, 0.5f, 0.8f}) {
            const Vec3 point(body.center.x, body.Min().y + kBodyRadius + height * (body.Size().y - 2 * kBodyRadius),
                             body.center.z);
            const auto [bodyDepth, wall] = Depth(solids, point, kBodyRadius);
            if (bodyDepth > kGive) {
                return fmt::format("the body is {:.2f} m inside {}", bodyDepth, wall->GetObject().Path());
            }
        }
        return {};
    }

    Stage stage;
};

// What is built to stand in the street, a wall, a prop or a board, has a collider on the ground layer where it is seen:
// the rig meets nothing else. People and what a hand can carry off are not among them.
TEST_F(TheHubsWalls, HaveAColliderThatStopsThePlayerWhereverTheyAreSeen) {
    std::vector<Ref<Collider>> stoppers;
    for (const Ref<Collider>& solid : Solids()) {
        if (solid->Layers().Has(Layer::Walkable)) stoppers.push_back(solid);
    }
    int seen = 0;
    for (const Ref<MeshRenderer>& shown : Scenes::FindAll<MeshRenderer>()) {
        const Object& object = shown->GetObject();
        const Bounds bounds = shown->WorldBounds();
        if (!InTheWay(bounds) || IsSomeone(object) || object.GetComponentInParent<Grabbable>()) continue;
        ++seen;
        const bool stopped = std::ranges::any_of(stoppers, [&](const Ref<Collider>& stopper) {
            return Grown(stopper->GetBounds(), kGive).Intersects(bounds);
        });
        EXPECT_TRUE(stopped) << object.Path() << " has nothing that stops the player";
    }
    EXPECT_GE(seen, 20);
}

/// The same, on frames of a given length: the rig's short fixed frame, and the tenth of a second that a software
/// renderer gives a desk.
class TheHubsWallsOnFramesOf : public TheHubsWalls, public testing::WithParamInterface<float> {
protected:
    void Step() { Frame::Step(GetParam()); }
    void Run(float secs) {
        for (const float end = Time::Now() + secs; Time::Now() < end;) Step();
    }
};

INSTANTIATE_TEST_SUITE_P(Lengths, TheHubsWallsOnFramesOf, testing::Values(Time::kFrameStep, 0.1f),
                         [](const auto& info) { return info.param < 0.05f ? "TheRigs" : "ATenthOfASecond"; });

// Walking or running with the stick, the player stops against every wall, prop and board of the hub and slides along
// it; neither the head nor the body ever goes into one, from whichever side it is come at.
TEST_P(TheHubsWallsOnFramesOf, StopThePlayerWalkingOrRunningIntoThemFromEverySide) {
    ASSERT_TRUE(AvatarPlayer::GetLocalAvatar());
    const std::vector<Ref<Collider>> solids = Solids();
    const std::vector<Obstacle> obstacles = Obstacles(solids);
    ASSERT_GE(obstacles.size(), 20u);

    for (const Obstacle& obstacle : obstacles) {
        int approaches = 0;
        for (int octant = 0; octant < 8; ++octant) {
            const Vec3 way = Euler(0.0f, 45.0f * float(octant), 0.0f) * kForward;
            const Vec3 centre(obstacle.bounds.center.x, 0.0f, obstacle.bounds.center.z);
            const float reach =
                std::abs(way.x) * obstacle.bounds.extents.x + std::abs(way.z) * obstacle.bounds.extents.z;
            const Vec3 start = centre - way * (reach + kBodyRadius + 1.2f);
            // Only from where a player can stand: on the ground, clear of everything.
            const auto ground = Physics::Raycast({start + Vec3(0.0f, 1.0f, 0.0f), kDown}, 1.2f, Layer::Walkable);
            if (!ground || ground->point.y > kStepHeight) continue;
            bool clear = true;
            for (const float height : {0.5f, 1.0f, 1.6f}) {
                clear = clear && Depth(solids, start + Vec3(0.0f, height, 0.0f), kBodyRadius + 0.3f).first <= 0.0f;
            }
            if (!clear) continue;
            ++approaches;
            for (const float stick : {kWalkingStick, kRunningStick}) {
                Place(start, way);
                const float speed = stick * AvatarPlayer::moveSpeed;
                SimulatedDevices::Get().state[Controller::Left].stick = Vec2(0.0f, stick);
                std::string fault;
                for (const float end = Time::Now() + 1.5f / speed + 0.6f; Time::Now() < end && fault.empty();) {
                    Step();
                    fault = Inside(solids);
                }
                SimulatedDevices::Get().state[Controller::Left].stick = {};
                Step();
                EXPECT_EQ(fault, "") << (stick == kRunningStick ? "running into " : "walking into ") << obstacle.Name()
                                     << " at " << 45.0f * float(octant) << " degrees";
            }
        }
        EXPECT_GE(approaches, 2) << obstacle.Name() << " stands where no player can come at it";
    }
}

// A player who runs into the front of a building at a slant does not stick to it, but slides along it at the speed of
// the stick's share along the wall.
TEST_P(TheHubsWallsOnFramesOf, LetThePlayerSlideAlongThemAtASlant) {
    const Object& store = *Scenes::FindObject("Street/Store");
    const Bounds wall = store.GetComponent<BoxCollider>()->GetBounds();
    const Vec3 along = store.Right();
    Place(Vec3(wall.Max().x + 1.0f, 0.0f, store.Position().z) - along * 2.0f, Normalized(along + store.Forward()));
    SimulatedDevices::Get().state[Controller::Left].stick = Vec2(0.0f, kRunningStick);
    Run(0.6f);
    const Vec3 before = Feet();
    Run(0.5f);
    SimulatedDevices::Get().state[Controller::Left].stick = {};
    const float slid = Dot(Feet() - before, along) / 0.5f;
    EXPECT_GT(slid, 0.8f * AvatarPlayer::moveSpeed * std::sqrt(0.5f)) << "metres a second along the wall";
    EXPECT_LT(Feet().x - wall.Max().x, kBodyRadius + 0.05f) << "the player has not come up against the wall";
}

}  // namespace
}  // namespace qh
