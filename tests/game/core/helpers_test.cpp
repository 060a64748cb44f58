/*
 * Pins down the exact results of small helpers for angles, text, shapes, byte streams, statistics
 * and threads, mostly by feeding them edge values and comparing with a worked answer. The pure
 * helpers need no setup. Those that deal with objects build a little tree from JSON on a Stage of
 * their own, and the component tests step that stage first, so that the component has had its turn
 * before the result is read.
 */
#include "engine/base/hash.h"
#include "game/core/binary_stream.h"
#include "game/core/game_utils.h"
#include "game/core/lists/list_stats.h"
#include "game/core/markers.h"
#include "game/core/orientation.h"
#include "game/core/shapes.h"
#include "game/core/threaded_job.h"
#include "support/stage.h"

namespace qh {
namespace {

TEST(GameUtils, AnglesTakeTheShortWayAndAlwaysEnd) {
    // A half turn keeps its sign: 540 gives 180 but -540 gives -180. An infinite angle has no
    // direction and counts as no turn.
    for (const auto [from, to, diff] :
         {std::array{350.0f, 10.0f, 20.0f}, {10, 350, -20}, {0, 540, 180}, {0, -540, -180}, {0, kInfinity, 0}}) {
        EXPECT_EQ(GameUtils::GetAngleDiff(from, to), diff);
    }
    // Near 1e30 neighbouring floats lie far more than 360 apart, so taking off one turn at a time
    // would change nothing and loop for ever.
    EXPECT_LE(std::abs(GameUtils::GetAngleDiff(0.0f, 1e30f)), 180.0f);
    // A target within reach is returned as given, so 0 to 350 at speed 15 lands on 350, not -10.
    // The start is brought into one turn but the result is not: -10 counts as 350 and steps to
    // 345, while 2 less 5 stays -3.
    for (const auto [from, to, speed, next] : {std::array{350.0f, 10.0f, 5.0f, 355.0f},
                                               {358, 0, 5, 0},
                                               {-10, 340, 5, 345},
                                               {0, 350, 15, 350},
                                               {2, 350, 5, -3}}) {
        EXPECT_EQ(GameUtils::UpdateHeading(from, to, speed), next);
    }
    EXPECT_FLOAT_EQ(GameUtils::GetHeading(kRight), 90.0f);
    EXPECT_FLOAT_EQ(GameUtils::SignedAngle(kForward, kRight), -90.0f);
    EXPECT_TRUE(GameUtils::IsFacing2D(kZero, {0, 10, 1}, kForward));
    EXPECT_FALSE(GameUtils::IsFacing(kZero, {0, 10, 1}, kForward));
}

TEST(GameUtils, ShapesText) {
    // Part seconds are cut off toward zero, so -0.5 still reads 00:00.
    for (const auto& [secs, text] :
         {std::pair{75.5f, "01:15"}, {5999.5f, "99:59"}, {6000.0f, "--:--"}, {-0.5f, "00:00"}, {-1.0f, "--:--"}}) {
        EXPECT_EQ(GameUtils::FormatTime(secs), text);
    }
    EXPECT_EQ(GameUtils::SecondsToHoursMinsSecs(3725), "01:02:05");
    // The limit counts letters, not bytes, and includes the dots: five letters and three dots make
    // 8.
    EXPECT_EQ(StringHelper::TruncatedString("ñandú ñandú", 8), "ñandú...");
    EXPECT_EQ(GameUtils::WordWrapText("one two three<break>x", 14), "one two\n three\nx");
    EXPECT_EQ(GameUtils::WordWrapText("a tumbleweedtumbleweed b", 5), "a\n tumbleweedtumbleweed b");
    EXPECT_EQ(GameUtils::WordWrapReaderText("a b <BREAK> c", 10), (std::vector<std::string>{"a b ", "", "c "}));
    EXPECT_EQ(GameUtils::GetRandomIndex(0, 0), 0);
}

TEST(GameUtils, FindsADirectChildBeforeADeeperOne) {
    Stage stage;
    Object& root = stage.Add(R"({"children": [
        {"name": "A", "active": false, "children": [{"name": "X", "RuntimeIdentifier": {}}]}, {"name": "X"}]})");
    EXPECT_TRUE(GameUtils::FindChild(root, "X") == root.Find("X"));
    EXPECT_TRUE(GameUtils::FindChild<Component>(root, "X"));
    EXPECT_FALSE(GameUtils::FindChild<Component>(root, "X", false, true));
    EXPECT_FALSE(GameUtils::FindChild(root, "A", true));
}

TEST(Shapes, BoundTheirParts) {
    const Bounds bounds = Capsule(kUp, 2.0f, 0.5f, Vec3(0, 5, 0)).Bounds();
    EXPECT_THAT(bounds.Min(), IsNear(Vec3(-0.5f)));
    EXPECT_THAT(bounds.Max(), IsNear({0.5f, 2.5f, 0.5f}));
    // Negating a quaternion leaves its rotation the same, so a plain sum would cancel the two
    // turns and leave only the identity.
    const Quat turn = Euler(0, 40, 0);
    EXPECT_TRUE(Approximately(CameraMathUtils::GetAverageQuaternion({kIdentity, -turn, turn}), turn));
}

TEST(BinaryStream, IsLittleEndianAndNoticesAShortBuffer) {
    struct Record : BinarySerializable {
        // One method both writes and reads, so the order of these calls is the layout: 1 byte, 4
        // bytes, then three floats, 17 in all.
        void BinarySerialize(BinaryStream& stream) override {
            stream.Serialize(flag);
            stream.Serialize(count);
            stream.Serialize(place);
        }
        bool flag = false;
        int count = 0;
        Vec3 place;
    } record;
    record.flag = true;
    record.count = -2;
    record.place = {1.5f, 1, 2};
    Bytes bytes = record.ToBuffer();
    EXPECT_EQ(ToHex(std::string(bytes.begin(), bytes.end())), "01feffffff0000c03f0000803f00000040");
    EXPECT_EQ(Record::ConstructFromBuffer<Record>(bytes)->place.z, 2.0f);
    bytes.pop_back();
    EXPECT_FALSE(Record::ConstructFromBuffer<Record>(bytes));
    bytes[0] = 2;
    bytes.push_back(0);
    EXPECT_TRUE(Record::ConstructFromBuffer<Record>(bytes)->flag) << "any byte but 0 is true";

    struct Turn : BinarySerializable {
        void BinarySerialize(BinaryStream& stream) override { stream.Serialize(rotation); }
        Quat rotation = kIdentity;
    } turn;
    EXPECT_EQ(turn.ToBuffer(), Bytes(12, 0)) << "no turn is three zero angles";
    turn.rotation = Euler(10, 200, 30);
    EXPECT_TRUE(Approximately(Turn::ConstructFromBuffer<Turn>(turn.ToBuffer())->rotation, turn.rotation));
}

TEST(GameUtils, NumbersRoundHalfToEvenAndSegmentsClamp) {
    // Halves go to the even step: 1.25 is 2.5 steps and drops to 2, 1.75 is 3.5 steps and rises to
    // 4.
    EXPECT_THAT(GameUtils::SnapToGrid({1.25f, 1.75f, 0.074f}, 0.5f), IsNear({1.0f, 2.0f, 0.0f}));
    EXPECT_THAT(GameUtils::SnapToGrid({0.074f, 0, 0}, -1.0f), IsNear({0.05f, 0, 0}));
    // The 3D form returns a fraction held within 0 to 1, the 2D form the distance along the line
    // without a limit: x = 12 gives 1 and 12.
    for (const auto& [p, fraction, along, point] : {std::tuple{Vec3(2, 5, 0), 0.2f, 2.0f, Vec3(2, 0, 0)},
                                                    {Vec3(-1, 0, 0), 0.0f, -1.0f, kZero},
                                                    {Vec3(12, 0, 0), 1.0f, 12.0f, Vec3(10, 0, 0)}}) {
        Vec3 closest;
        Vec2 flat;
        EXPECT_FLOAT_EQ(GameUtils::GetClosestPointOnLineSegment(p, kZero, {10, 0, 0}, closest), fraction);
        EXPECT_FLOAT_EQ(GameUtils::GetClosestPointOnLineSegment2D({p.x, p.z}, {0, 0}, {10, 0}, flat), along);
        EXPECT_THAT(closest, IsNear(point));
    }
    Vec3 closest;
    EXPECT_EQ(GameUtils::GetClosestPointOnLineSegment(kUp, kOne, kOne, closest), 0.0f);
    EXPECT_EQ(closest, kOne);

    const std::vector samples{4.0f, 1.0f, 3.0f, 2.0f};
    const ListStats stats(samples);
    EXPECT_TRUE(stats.SampleSize == 4 && stats.Median == 2.5f && stats.Min == 1 && stats.Max == 4);
    // The squared gaps from the mean 2.5 add up to 5 and are divided by all 4 samples, not by 3.
    EXPECT_FLOAT_EQ(stats.Variance, 1.25f);
    EXPECT_FLOAT_EQ(ListStats(std::vector{3.0f, 1.0f, 2.0f}).Variance, 2.0f / 3.0f);
    EXPECT_EQ(ListStats({}).Max, 0.0f);
}

TEST(ThreadedJob, FinishesOnTheMainThreadUnlessAborted) {
    struct Job : ThreadedJob {
        // Joins here because the members that the thread reads are gone by the time the base
        // destructor runs.
        ~Job() override { Join(); }
        void ThreadFunction() override {
            while (endless && !StopRequested()) std::this_thread::yield();
        }
        void Finished() override { ++finishes; }
        bool endless = false;
        int finishes = 0;
    } brief, endless;
    // Set before Start, as the thread reads this plain bool without a lock.
    endless.endless = true;
    brief.Start();
    endless.Start();
    while (!brief.Update()) std::this_thread::yield();
    endless.Abort();
    EXPECT_EQ(brief.finishes, 1);
    EXPECT_FALSE(endless.Update());
}

TEST(ComponentDuplicator, CopiesTheComponentsAndGoes) {
    Stage stage;
    Object& root = stage.Add(R"({"children": [{"name": "Source", "RuntimeIdentifier": {"m_HashedID": 7}},
        {"name": "Copy", "ComponentDuplicator": {"sourceObject": "../Source", "componentsToCopy": ["../Source"]}}]})");
    stage.Step();
    EXPECT_EQ(root.Find("Copy")->GetComponent<RuntimeIdentifier>()->m_HashedID, 7);
    EXPECT_FALSE(root.Find("Copy")->GetComponent<ComponentDuplicator>());
}

TEST(SyncTo, KeepsItsOffsetAsTheTargetTurns) {
    Stage stage;
    // Only the head's yaw turns the offset: at 90 degrees, 1 right and 2 forward become z -1 and x
    // 2, while the pitch leaves the height at 1.5.
    Object& root = stage.Add(R"({"children": [{"name": "Head", "rotation": [30, 90, 0]},
        {"name": "Panel", "SyncTo": {"syncToTransform": "../Head", "positionOffset": [1, 1.5, 2]}}]})");
    stage.Run(6.0f);
    EXPECT_THAT(root.Find("Panel")->Position(), IsNear({2, 1.5f, -1}, 0.01f));
}

}  // namespace
}  // namespace qh
