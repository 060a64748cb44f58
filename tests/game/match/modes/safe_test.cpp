/*
 * Drives a safe by the events of its dial and handle and checks the state it reaches. Turn feeds
 * in one number at a time with a frame after each, so the safe can tell which way the dial went.
 * From Locked, three finds in alternating directions lead to ThirdTurnUnlocked, where the dial
 * locks and the handle comes free to open the door. The last test uses two clients to see whose
 * calls take effect.
 */
#include "game/match/modes/safe.h"

#include "engine/net/network.h"
#include "engine/scene/object.h"
#include "game/hands/handles/rotating_handle.h"
#include "support/room.h"
#include "support/stage.h"

namespace qh {
namespace {

using State = Safe::State;
using Dir = Safe::Dir;

std::vector<int> Numbers(const FastList<int>& list) {
    std::vector<int> numbers;
    for (const int number : list) numbers.push_back(number);
    return numbers;
}

RotatingHandle& Part(Safe& safe, std::string_view path) {
    return *safe.GetObject().Find(path)->GetComponent<RotatingHandle>();
}

/// The express company's safe as the level places it, in a room of this client alone. Its dial snaps to eight
/// numbers, 45 degrees apart.
class ASafe : public testing::Test {
protected:
    ASafe() {
        // The room is open before the safe is added, and the step after it gives the safe a first
        // frame before a test touches it.
        Network::Client().SetOffline(true);
        Network::Client().CreateRoom("safe");
        safe = &stage.Add<Safe>(R"({"template": "Props/Safe", "name": "Safe"})");
        stage.Step();
    }

    RotatingHandle& Dial() { return Part(*safe, "pivot/door/knob/dial"); }
    RotatingHandle& Handle() { return Part(*safe, "pivot/door/handle_object"); }

    /// The dial snaps to each number in turn, as a hand turning it reports them.
    void Turn(std::initializer_list<int> numbers) {
        for (const int number : numbers) {
            // Number 1 sits at 0 degrees, so 5 is reported as (5 - 1) * 45 = 180 and 8 as 315.
            RotatingHandle::OnHandleSnapTurned.Raise(Dial(), float(number - 1) * 45.0f);
            stage.Step();
        }
    }

    Vec3 DoorAngles() { return EulerAngles(safe->GetObject().Find("pivot/door")->LocalRotation()); }

    Stage stage;
    Ref<Safe> safe;
};

// Right to the first number, left to the second (below it), right to the third; then the handle.
TEST_F(ASafe, TakesItsNumbersInTurnAndItsHandleOnlyOnceTheDialIsLocked) {
    safe->SetCombination(5, 2, 7);
    stage.Step();
    EXPECT_EQ(Numbers(safe->GetCombination()), (std::vector<int>{5, 2, 7}));
    EXPECT_TRUE(Handle().locked);

    Turn({1, 2, 3, 4});
    EXPECT_EQ(safe->GetState(), State::Locked) << "the numbers below the first only miss";
    Turn({5});
    EXPECT_EQ(safe->GetState(), State::FirstTurnUnlocked);
    EXPECT_EQ(safe->NextComboDir(), Dir::CounterClockwise);
    // The dial climbed to 5, so the search for 2 runs downwards and passes 4 and 3 without harm.
    Turn({4, 3});
    EXPECT_EQ(safe->GetState(), State::FirstTurnUnlocked) << "a wrong number in the right direction keeps its place";
    Turn({2});
    EXPECT_EQ(safe->GetState(), State::SecondTurnUnlocked);
    EXPECT_EQ(safe->NextComboDir(), Dir::Clockwise);
    Turn({3, 4, 5, 6, 7});
    EXPECT_EQ(safe->GetState(), State::ThirdTurnUnlocked);
    EXPECT_TRUE(Dial().locked);
    EXPECT_FALSE(Handle().locked);

    // Both handles raise the same static event, so the safe has to tell them apart by the
    // argument.
    RotatingHandle::OnHandleCompleted.Raise(Dial());
    stage.Step();
    EXPECT_EQ(safe->GetState(), State::ThirdTurnUnlocked) << "the dial is not the handle";
    RotatingHandle::OnHandleCompleted.Raise(Handle());
    stage.Run(1.2f);
    EXPECT_EQ(safe->GetState(), State::Opened);
    EXPECT_TRUE(Handle().locked);
    EXPECT_THAT(DoorAngles(), IsNear(Vec3(0.0f, 130.0f, 0.0f), 0.5f)) << "the door swings open";
}

TEST_F(ASafe, FixesTheSecondDirectionByTheFirstFindAndResetsWhenTurnedTheWrongWay) {
    safe->SetCombination(5, 2, 7);
    Turn({8, 7, 6, 5});  // down to the first number: both ways will do while locked
    ASSERT_EQ(safe->GetState(), State::FirstTurnUnlocked);
    EXPECT_EQ(safe->NextComboDir(), Dir::Clockwise);

    // Equal numbers give no direction, so a repeat is neither a find nor a wrong turn.
    Turn({5});
    EXPECT_EQ(safe->GetState(), State::FirstTurnUnlocked) << "the same snap again changes nothing";
    EXPECT_EQ(safe->ComboIndex(), 1);

    // From 5 to 4 is downwards again while the safe now wants upwards, so the index falls from 1
    // to 0.
    Turn({4});
    EXPECT_EQ(safe->GetState(), State::Locked) << "back the way it came";
    EXPECT_EQ(safe->ComboIndex(), 0);
    EXPECT_EQ(safe->NextComboDir(), Dir::Either);
    EXPECT_TRUE(Handle().locked);
    EXPECT_FALSE(Dial().locked);

    Turn({5});
    EXPECT_EQ(safe->GetState(), State::FirstTurnUnlocked) << "it starts again";
}

TEST_F(ASafe, TurnsBackwardsPastItsLowestNumberToItsHighest) {
    safe->SetCombination(2, 7, 8);
    Turn({1, 2});
    ASSERT_EQ(safe->GetState(), State::FirstTurnUnlocked);
    // After 2 the dial must go down: to 1, over the edge to 8, then 7. Compared as plain numbers,
    // 1 to 8 would look like a climb and reset the safe.
    Turn({1, 8, 7});
    EXPECT_EQ(safe->GetState(), State::SecondTurnUnlocked) << "from 1 back to 8 is no turn the other way";
    Turn({8});
    EXPECT_EQ(safe->GetState(), State::ThirdTurnUnlocked);
}

TEST_F(ASafe, DrawsItsNumbersInItsRangeAndCanDissolveItsDoorInPlace) {
    FastList<int> drawn;
    for (int i = 0; i < 20; ++i) {
        // The same list is passed in each round and still ends with three numbers, so a draw
        // replaces the one before.
        safe->GenerateCombination(drawn, true);
        stage.Step();
        ASSERT_EQ(drawn.Count(), 3);
        for (const int number : drawn) EXPECT_TRUE(number >= 1 && number <= 8) << number;
        EXPECT_EQ(Numbers(safe->GetCombination()), Numbers(drawn));
    }
    safe->openWithDissolve = true;
    // Jumps to the end without dial or handle, then waits as long as the swinging door was given,
    // so a door that moved would show.
    safe->AdvanceState(State::Opened);
    stage.Run(1.2f);
    EXPECT_EQ(safe->GetState(), State::Opened);
    EXPECT_THAT(DoorAngles(), IsNear(kZero, 0.5f)) << "a dissolving door stays shut";
}

/// Two clients: the combination is the master's to set, while anyone may turn the dial on.
TEST(ASafeInARoom, TakesTheCombinationFromTheMasterOnlyAndEveryonesTurns) {
    Room room{2};
    room.Each([](Stage& stage) { stage.Add(R"({"template": "Props/Safe", "name": "Safe"})"); });
    room.Join();
    room.Run(0.3f);
    // Client 1 is not the master, so its numbers are dropped and client 0 still reads those the
    // safe began with.
    room.On(1, [] { Scenes::Find<Safe>()->SetCombination(1, 1, 1); });
    room.Run(0.3f);
    room.On(0, [] { EXPECT_EQ(Numbers(Scenes::Find<Safe>()->GetCombination()), (std::vector<int>{3, 6, 2})); });
    room.On(0, [] { Scenes::Find<Safe>()->SetCombination(4, 5, 6); });
    room.Run(0.3f);
    room.Each([] { EXPECT_EQ(Numbers(Scenes::Find<Safe>()->GetCombination()), (std::vector<int>{4, 5, 6})); });

    // AutoAdvance moves on from the present state, here from Locked to FirstTurnUnlocked, and both
    // clients must agree although client 1 asked.
    room.On(1, [] { Scenes::Find<Safe>()->AdvanceState(State::AutoAdvance); });
    room.Run(0.3f);
    room.Each([] { EXPECT_EQ(Scenes::Find<Safe>()->GetState(), State::FirstTurnUnlocked); });
}

}  // namespace
}  // namespace qh
