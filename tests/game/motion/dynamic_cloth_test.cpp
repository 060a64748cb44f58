/*
 * Tests a cloth whose particles are solved on a worker thread while the main thread refreshes its
 * mesh. The fixture's stepping waits for the worker after each frame, so results do not hang on
 * how fast the machine is, and particles are read under their lock. The tests go from the waving
 * flag through bullet holes, small grids, placed components and corners pinned to a neck to the
 * life of the worker itself, which is counted from the process's own thread list.
 */
#include "game/motion/dynamic_cloth.h"
#include <filesystem>
#include <fstream>
#include <thread>
#include "engine/base/system/stopwatch.h"
#include "engine/physics/collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/render/assets/mesh.h"
#include "engine/render/assets/texture.h"
#include "engine/window/keys.h"
#include "game/motion/cloth_thread.h"
#include "game/weapons/damage/damage_params.h"
#include "game/weapons/damage/damageable.h"
#include "support/stage.h"

namespace qh {
namespace {

/// The cloth workers now running in this process.
int ClothThreads() {
    // Each thread has a directory under /proc/self/task whose comm file holds its name. One that
    // ends between the listing and the reading leaves the name empty and is not counted.
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        count += name == "cloth";
    }
    return count;
}

class Cloth : public testing::Test {
protected:
    DynamicCloth& AddFlag() {
        Object& flag = stage.Add(R"({"template": "Props/Flag"})");
        DynamicCloth& cloth = *flag.Find("Cloth")->GetComponent<DynamicCloth>();
        // The step lets the cloth set itself up, so callers can use its particles and worker at
        // once.
        stage.Step();
        return cloth;
    }
    /// Steps the frames, and after each waits until the worker has handed its next step over.
    void Step(const DynamicCloth& cloth, int frames = 1) {
        for (int frame = 0; frame < frames; ++frame) {
            stage.Step();
            const Stopwatch waited;
            while (!cloth.clothThread->VertsReady() && waited.ElapsedSeconds() < 10.0) std::this_thread::yield();
            // A failed ASSERT returns from this helper only, so the calling test carries on after
            // it with the failure recorded.
            ASSERT_TRUE(cloth.clothThread->VertsReady()) << "the worker is stuck";
        }
    }
    static Vec3 World(const DynamicCloth& cloth, int index) {
        // The worker writes the particles, so each read takes the lock, and the cast is there
        // because locking changes the mutex of a const cloth. Two calls lock separately and may
        // see different steps unless the worker is waiting.
        const std::scoped_lock lock(const_cast<DynamicCloth&>(cloth).particleLock);
        return cloth.GetObject().TransformPoint(cloth.particles[index].pos);
    }

    Stage stage;
};

TEST_F(Cloth, TheFlagWavesFromItsAnchorsOnTheWorker) {
    DynamicCloth& cloth = AddFlag();
    ASSERT_TRUE(cloth.Simulates());
    ASSERT_EQ(cloth.particles.size(), 32u);
    // With eight particles to a row, 7 is the end of the first row and 31 the end of the fourth,
    // so both pinned corners lie on the same side.
    EXPECT_EQ(cloth.anchorList, (std::vector<int>{7, 31})) << "the corners at the pole";
    const Vec3 pinned[] = {World(cloth, 7), World(cloth, 31)};
    const Vec3 pole = cloth.GetObject().Parent()->Position();
    EXPECT_NEAR(pinned[0].x, pole.x + 0.06f, 0.01f);

    // The free end, across from the pole, is blown about: its path spreads, and the mesh follows.
    float lowest = kInfinity;
    float highest = -kInfinity;
    std::vector<Vec3> shown;
    for (int frame = 0; frame < 360; ++frame) {
        Step(cloth);
        const float y = World(cloth, 0).y;
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
    }
    EXPECT_GT(highest - lowest, 0.01f) << "it moves";
    EXPECT_THAT(World(cloth, 7), IsNear(pinned[0])) << "the anchors hold";
    EXPECT_THAT(World(cloth, 31), IsNear(pinned[1]));
    EXPECT_GT(World(cloth, 0).x, pole.x + 1.0f) << "it stands out from the pole";
    // This must be a copy, since a reference would compare the refreshed mesh with itself.
    const std::vector<Vec3> before = cloth.clothMesh->positions;
    Step(cloth, 10);
    EXPECT_NE(cloth.clothMesh->positions, before) << "the mesh is refreshed from the worker";
    // Walks the seven links of the first row and allows each to stretch by 30 percent, to about
    // 0.377 m.
    for (int i = 0; i + 1 < 8; ++i) {
        EXPECT_LT(Distance(World(cloth, i), World(cloth, i + 1)), 0.29f * 1.3f) << "it holds together";
    }
}

TEST_F(Cloth, AShotHolesTheMaskAndPushesTheCloth) {
    DynamicCloth& cloth = AddFlag();
    // Gives the cloth time to hang and its collider to follow before a ray is cast at it.
    Step(cloth, 144);
    const Vec3 middle = cloth.GetObject().TransformPoint({0, 0, 0});
    const Vec3 from = middle + Vec3(0, 0, -4);
    const std::optional<RaycastHit> hit = Physics::Raycast({from, kForward}, 10.0f);
    ASSERT_TRUE(hit);
    ASSERT_EQ(&hit->collider->GetObject(), &cloth.GetObject());
    DamageParams dmg(nullptr, WeaponType::LightGun, 10.0f, from, hit->point);
    dmg.SetHit(*hit);
    // The mask checks below sample at this point, and a zero here would mean the mask's corner and
    // not the place that was struck.
    ASSERT_NE(dmg.hitUV, Vec2(0.0f));

    const Texture& mask = *cloth.maskTexture;
    // Alpha 1 is whole cloth and 0 a hole. The product is truncated to a pixel, so a coordinate of
    // exactly 1 would land one past the last pixel and must not be passed in.
    const auto alphaAt = [&](Vec2 uv) { return mask.GetPixel(int(uv.x * mask.Width()), int(uv.y * mask.Height())).a; };
    EXPECT_EQ(alphaAt(dmg.hitUV), 1.0f);
    float pushedBefore = 0.0f;
    // The sum runs over all 32 particles, so the 0.5 asked for below is a mean shift of only about
    // 0.016 along the shot.
    for (int i = 0; i < 32; ++i) pushedBefore += World(cloth, i).z;
    ASSERT_TRUE(dmg.target);
    dmg.target->OnDamaged(dmg);
    EXPECT_EQ(alphaAt(dmg.hitUV), 0.0f) << "a hole where it hit";
    EXPECT_EQ(alphaAt({0.1f, 0.1f}), 1.0f) << "and nowhere else";
    Step(cloth, 5);
    float pushedAfter = 0.0f;
    for (int i = 0; i < 32; ++i) pushedAfter += World(cloth, i).z;
    EXPECT_GT(pushedAfter - pushedBefore, 0.5f) << "pushed along the shot";

    // The first point is clamped to the last column at half height, which is the pixel checked
    // next. The second lies past two edges at once.
    for (const Vec2 outside : {Vec2(1.5f, 0.5f), Vec2(-0.2f, 2.0f)}) cloth.addHole(outside);
    EXPECT_EQ(mask.GetPixel(mask.Width() - 1, mask.Height() / 2).a, 0.0f) << "a hole past the edge is clamped in";

    // One that overhangs the edge is cut off there and keeps the shape of what is left.
    const Texture& hole = *cloth.bulletHole.front();
    const int cx = mask.Width() - 2;
    const int cy = mask.Height() / 8;
    // The half aims at the pixel's centre, so that truncation gives the same pixel back: for a
    // mask 256 wide, 254.5 / 256 scales to 254.5 and becomes 254.
    cloth.addHole({(float(cx) + 0.5f) / float(mask.Width()), (float(cy) + 0.5f) / float(mask.Height())});
    int holed = 0;
    for (int y = 0; y < hole.Height(); ++y) {
        for (int x = 0; x < hole.Width(); ++x) {
            // The stamp's middle pixel lands on the chosen one. With a hole 16 wide and cx = 254
            // the columns run from 246 to 261, and those from 256 on fall off the mask and are
            // skipped.
            const int mx = cx - hole.Width() / 2 + x;
            const int my = cy - hole.Height() / 2 + y;
            if (mx < 0 || my < 0 || mx >= mask.Width() || my >= mask.Height()) continue;
            EXPECT_EQ(mask.GetPixel(mx, my).a, hole.GetPixel(x, y).a) << "at " << x << ", " << y << " of the hole";
            // Counts the holed pixels among those compared, since a visible part that was wholly
            // opaque would match without showing that anything was cut.
            holed += hole.GetPixel(x, y).a < 0.5f;
        }
    }
    EXPECT_GT(holed, 0) << "the cut hole shows";
}

TEST_F(Cloth, SmallGridsAndOddSettingsBuildAsTheyShould) {
    DynamicCloth& tiny = stage.Add<DynamicCloth>(R"({"DynamicCloth": {"numParticlesWide": 2, "numParticlesHigh": 2,
        "updateRate": "Undefined", "points": [[0, 1, 0], [1, 1, 0], [1, 0, 0], [0, 0, 0]]}})");
    stage.Step();
    EXPECT_EQ(tiny.particles.size(), 4u);
    EXPECT_EQ(tiny.constraints.size(), 6u) << "four edges and both diagonals";
    EXPECT_FLOAT_EQ(tiny.timeStep, 1.0f / 60.0f) << "an undefined rate runs at 60";
    EXPECT_TRUE(tiny.Simulates());
    DynamicCloth& thin = stage.Add<DynamicCloth>(R"({"DynamicCloth": {"numParticlesWide": 1}})");
    stage.Step();
    EXPECT_TRUE(stage.log.Contains("Invalid cloth parameters.  Width and height have to be > 1!"));
    EXPECT_TRUE(thin.particles.empty());
    EXPECT_FALSE(thin.Simulates());
    // This cloth was given no hole textures, so the call has to end in a logged error.
    tiny.addHole({0.5f, 0.5f});
    EXPECT_TRUE(stage.log.Contains("[Error] bullethole textures not set for"));
}

TEST_F(Cloth, UsesTheColliderAndTheMaskPlacedWithIt) {
    DynamicCloth& cloth = stage.Add<DynamicCloth>(R"({"MeshCollider": {}, "MeshRenderer": {"material": "Props/Flag"},
        "DynamicCloth": {"numParticlesWide": 3, "numParticlesHigh": 3,
        "points": [[0, 1, 0], [1, 1, 0], [1, 0, 0], [0, 0, 0]]}})");
    stage.Step();
    EXPECT_EQ(cloth.GetObject().GetComponents<MeshCollider>().size(), 1u) << "no second collider";
    EXPECT_FALSE(cloth.meshCollider) << "the placed one is not refreshed";
    // Three by three particles make four quads, and two triangles a quad take six indices, so one
    // side needs 24.
    EXPECT_EQ(cloth.clothMesh->indices.size(), 4u * 6u) << "one-sided";
    ASSERT_TRUE(cloth.maskTexture) << "the renderer's own material brings the mask";
    EXPECT_FALSE(stage.log.Contains("cloth material has no _MaskTex property!"));
}

TEST_F(Cloth, PinnedCornersFollowTheNeckAtTheirFirstOffsetsAndTheOtherMouseButtonLiftsThem) {
    Object& rig = stage.Add(R"({"children": [{"name": "Neck", "position": [0, 2, 0]}, {"name": "Tarp", "DynamicCloth": {
        "numParticlesWide": 3, "numParticlesHigh": 3, "anchors": [true, true, true, true], "neck": "../Neck",
        "windSpeed": 0, "points": [[-10, 0, 10], [10, 0, 10], [10, 0, -10], [-10, 0, -10]]}}]})");
    Object& neck = *rig.Find("Neck");
    DynamicCloth& tarp = *rig.Find("Tarp")->GetComponent<DynamicCloth>();
    stage.Step();
    const auto offsets = [&] {
        const std::scoped_lock lock(tarp.particleLock);
        std::vector<Vec3> found;
        // Particles are kept in the cloth's own units, so the neck's position is divided by the
        // scale before it is subtracted. An anchor that follows the neck keeps this offset
        // wherever the neck goes.
        for (const int index : tarp.anchorList)
            found.push_back(tarp.particles[index].pos - neck.Position() / tarp.scale);
        return found;
    };
    ASSERT_EQ(tarp.anchorList.size(), 4u);
    const std::vector<Vec3> first = offsets();
    EXPECT_TRUE(stage.log.Contains("finding distance"));
    neck.SetPosition({0.3f, 2.5f, -0.2f});
    stage.Step(2);
    const std::vector<Vec3> followed = offsets();
    for (size_t i = 0; i < first.size(); ++i) EXPECT_THAT(followed[i], IsNear(first[i])) << i;

    // The press is fed for a single step and then reset, so the later reading shows one lift.
    // Since offsets are divided by the scale, 1 / scale stands for one unit of the neck's.
    DeskInput input;
    input.Press(KeyCode::MouseRight);
    Keys::Feed(input);
    stage.Step();
    Keys::Reset();
    const std::vector<Vec3> lifted = offsets();
    for (size_t i = 0; i < first.size(); ++i) EXPECT_THAT(lifted[i], IsNear(first[i] + Vec3(1.0f / tarp.scale))) << i;
}

// Run under the thread sanitizer too.
TEST_F(Cloth, AnIdleWorkerSleepsAndNoWorkerOutlivesItsCloth) {
    stage.DefineScene("Empty", "[]");
    stage.DefineScene("Flags", R"([{"name": "A", "template": "Props/Flag"}, {"name": "B", "template": "Props/Flag"},
        {"name": "C", "template": "Props/Flag", "position": [3, 0, 0]}])");
    stage.Load("Empty");
    stage.Step(3);
    ASSERT_EQ(ClothThreads(), 0);
    // The four ways for a cloth to end: its object destroyed, the cloth's own object destroyed at
    // once, its object switched off, and nothing but the scene change.
    for (const auto& end : std::initializer_list<std::function<void()>>{
             [] { Destroy(*Scenes::FindObject("A")); },
             [] { DestroyImmediate(*Scenes::FindObject("B/Cloth")); },
             [] { Scenes::FindObject("C")->SetActive(false); },
             [] {},
         }) {
        stage.Load("Flags");
        stage.Step(5);
        for (const char* name : {"A/Cloth", "B/Cloth", "C/Cloth"}) {
            const ClothThread& worker = *Scenes::FindObject(name)->GetComponent<DynamicCloth>()->clothThread;
            // Each worker must have taken a turn before the ending is tried, or the test might
            // only cover threads that had not yet begun their work.
            const Stopwatch waited;
            while (worker.turns == 0 && waited.ElapsedSeconds() < 10.0) std::this_thread::yield();
        }
        EXPECT_EQ(ClothThreads(), 3);
        DynamicCloth& idle = *Scenes::FindObject("C/Cloth")->GetComponent<DynamicCloth>();
        idle.SetEnabled(false);
        stage.Step(100);
        // A busy machine may still be finishing the last step it was handed; it must then fall asleep.
        const Stopwatch waited;
        while (!idle.clothThread->Asleep() && waited.ElapsedSeconds() < 10.0) std::this_thread::yield();
        ASSERT_TRUE(idle.clothThread->Asleep()) << "a worker with nothing to do sleeps";
        // A worker that woke and slept again between the two checks would still look asleep, but
        // its count of turns would have moved.
        const int turns = idle.clothThread->turns;
        stage.Step(100);
        EXPECT_EQ(idle.clothThread->turns, turns) << "and stays asleep";
        // The idle cloth is switched on again first, so the ending is not tried on a sleeping
        // worker alone.
        idle.SetEnabled(true);
        end();
        stage.Step(2);
        stage.Load("Empty");
        // Counted straight after the load with no step between, so the threads must have been
        // joined by the time the load returns.
        EXPECT_EQ(ClothThreads(), 0) << "every worker is joined with its scene";
    }
}

}  // namespace
}  // namespace qh
