/*
 * Checks how a station gathers players, names the room they go to and starts their launch flows.
 * One test takes a single stage through a table of group sizes; the others use three networked
 * clients, each with its own copy of the station. Players join first, then one client launches:
 * the list empties everywhere, and each client within reach is pending for a while before its flow
 * runs. Calls take time to travel, so the room must run on before the clients are compared.
 */
#include "game/match/triggers/event_launcher.h"

#include <regex>

#include "engine/net/network.h"
#include "engine/scene/time.h"
#include "game/flow/action_flow.h"
#include "support/hands.h"
#include "support/room.h"

namespace qh {
namespace {

/// The station with its walk-up panel and a launch flow that runs until it is stopped.
std::string StationJson(int maxPlayers) {
    // Doubled braces come out of fmt as single ones, so only the {} after maxPlayers is replaced.
    return fmt::format(R"({{"name": "Station", "NetView": {{}}, "EventLauncher": {{"maxPlayers": {},
        "launchActions": "#launch"}}, "UIEventState": {{"walkUpDistance": 2}},
        "ActionFlow#launch": {{"nodes": ["WaitForBool"]}}}})",
                       maxPlayers);
}

// Accepts a version 4 GUID in lower case: the third group starts with 4 and the fourth with 8, 9,
// a or b. The whole text must match, so an empty name is no GUID.
bool IsGuid(const std::string& text) {
    static const std::regex guid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    return std::regex_match(text, guid);
}

// A running total with no entry before the first call, so callers compare its value before and
// after.
int LaunchCalls() {
    const auto& counts = Network::CallCounts();
    const auto found = counts.find("OnLaunchEvent");
    return found == counts.end() ? 0 : found->second;
}

TEST(AStation, NamesTheRoomByItsPlacesAndTheJoinedAndLaunchesNobodyWhenOverFull) {
    struct Case {
        int maxPlayers;
        int joined;
        // Whether the room gets a GUID for its name; if not, the name must be empty.
        bool guid;
        // Whether OnLaunchEvent goes out as a network call: a lone player launches without it.
        bool sent;
        bool launched;
    };
    const Case cases[] = {
        {1, 1, true, false, true},   // private: always a room of its own
        {6, 1, false, false, true},  // public, alone: any room
        {6, 3, true, true, true},    // together: one new room
        {6, 7, false, false, false},
    };
    Stage stage;
    AddHands(stage);
    SpawnBareAvatar(stage);
    for (const Case& c : cases) {
        // Each case has a station of its own, so its counts start from zero although nothing
        // removes the earlier stations.
        const Ref<EventLauncher> station = &stage.Add<EventLauncher>(StationJson(c.maxPlayers));
        for (int i = 0; i < c.joined; ++i) {
            const Ref<Object> avatar = Network::Instantiate("BareAvatar", kZero, kIdentity);
            station->netView->CallByName("OnJoinEvent", To::All, {avatar->GetComponent<AvatarBase>()->ViewID(), true});
        }
        stage.Step();
        ASSERT_EQ(station->GetNumJoined(), c.joined);

        const int callsBefore = LaunchCalls();
        station->LaunchEvent();
        stage.Step(2);
        const std::string room = station->GetRoomGUID();
        EXPECT_EQ(IsGuid(room), c.guid) << c.maxPlayers << " for " << c.joined << ": '" << room << "'";
        EXPECT_EQ(room.empty(), !c.guid);
        EXPECT_EQ(LaunchCalls() - callsBefore, c.sent ? 1 : 0);
        EXPECT_EQ(station->GetNumPlayersLaunched(), c.launched ? c.joined : 0);
        // A launch empties the list, but with 7 joined for 6 places all 7 stay on it.
        EXPECT_EQ(station->GetNumJoined(), c.launched ? 0 : c.joined);
    }
}

class StationInARoom : public testing::Test {
protected:
    StationInARoom() {
        room.Each([&](Stage& stage) {
            AddHands(stage);
            station = &stage.Add<EventLauncher>(StationJson(6));
        });
        room.Join();
        room.Each([](Stage& stage) { SpawnBareAvatar(stage); });
        room.Run(0.3f);
    }

    Room room{3, {.delayMs = 50}};
    Ref<EventLauncher> station;
};

TEST_F(StationInARoom, ThreePlayersGetOneRoomNameAndStartTheirLaunchesInTurn) {
    // Joining 0.3 s apart, well over the 50 ms delay, lets each join arrive before the next one is
    // made.
    for (int client = 0; client < 3; ++client) {
        room.On(client, [&] { station->JoinEvent(AvatarPlayer::GetLocalAvatar()); });
        room.Run(0.3f);
    }
    room.Each([&] { EXPECT_EQ(station->GetNumJoined(), 3) << room.Me(); });

    // Someone else's avatar cannot be taken away.
    const int first = room.On(0, [] { return AvatarPlayer::GetLocalAvatar()->ViewID(); });
    room.On(1, [&] { station->netView->CallByName("OnJoinEvent", To::Others, {first, false}); });
    room.Run(0.3f);
    room.Each([&] { EXPECT_EQ(station->GetNumJoined(), 3) << room.Me(); });

    room.On(0, [&] { station->LaunchEvent(); });
    // Negative means not seen yet. The emptied list marks the launch reaching a client, and both
    // times are read on that client, so the wait between them leaves out the network delay.
    float arrived = -1.0f;
    float started = -1.0f;
    for (int frame = 0; frame < 72 * 4; ++frame) {
        room.Step();
        room.Each([&] {
            if (arrived < 0.0f && station->GetNumJoined() == 0) arrived = Time::Now();
            if (arrived >= 0.0f && started < 0.0f && station->launchActions->IsRunning()) started = Time::Now();
        });
    }
    const std::vector<std::string> names = room.Each([&] { return station->GetRoomGUID(); });
    EXPECT_TRUE(IsGuid(names[0])) << names[0];
    EXPECT_EQ(names, std::vector<std::string>(3, names[0]));

    const std::vector<float> waits = room.Each([&] { return started - arrived; });
    // The first client starts after 0.5 s, the second 1.75 s later and the third another 0.25 s
    // after that.
    const float expected[] = {0.5f, 2.25f, 2.5f};
    for (int client = 0; client < 3; ++client) {
        EXPECT_NEAR(waits[size_t(client)], expected[client], 0.03f) << "client " << client;
    }
    room.Each([&] {
        EXPECT_EQ(station->GetNumPlayersLaunched(), 3);
        EXPECT_EQ(station->GetNumJoined(), 0);
        EXPECT_FALSE(station->IsPendingLaunch());
    });
}

TEST_F(StationInARoom, APlayerWhoWalkedOutOfReachIsNotLaunchedButLeavesTheList) {
    for (int client = 0; client < 3; ++client) {
        room.On(client, [&] { station->JoinEvent(AvatarPlayer::GetLocalAvatar()); });
        room.Run(0.3f);
    }
    // The station stands at the origin, so 3 is beyond its walkUpDistance of 2.
    room.On(1, [] { AvatarPlayer::GetLocalAvatar()->Teleport({0, 0, 3}); });
    room.On(2, [&] { station->LaunchEvent(); });
    room.Step();
    // The client that launches is pending at once, before its call can have reached the others.
    EXPECT_TRUE(room.On(2, [&] { return station->IsPendingLaunch(); }));
    room.Run(0.5f);
    room.Each([&] { EXPECT_EQ(station->GetNumJoined(), 0) << room.Me(); });
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(room.Each([&] { return station->IsPendingLaunch(); }), (std::vector<bool>{true, false, true}));
    // Together with the 0.5 s before, this outlasts the longest wait, 2.5 s in the test above.
    room.Run(2.5f);
    EXPECT_EQ(room.Each([&] { return station->IsPendingLaunch(); }), std::vector<bool>(3, false));
    EXPECT_EQ(room.Each([&] { return station->launchActions->IsRunning(); }), (std::vector<bool>{true, false, true}))
        << "only those within reach launch";
}

}  // namespace
}  // namespace qh
