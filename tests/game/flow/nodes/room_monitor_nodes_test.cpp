/*
 * Seats simulated players with RoomInfoUpdate and checks that the clients agree on who sits where,
 * and that RoomMonitor takes the right branch when players or their order change. A waiting room
 * holds three flows on one object: "update" seats the players once, "keep" does so every frame,
 * and "monitor" counts its looks by outcome. A change made on one client reaches the others late,
 * so the tests let the room run before they read labels, glows or counters.
 */
#include "game/flow/nodes/room_monitor_nodes.h"

#include "engine/graph/blackboard.h"
#include "engine/net/network.h"
#include "engine/render/effects/particle_system.h"
#include "engine/render/text/text_mesh.h"
#include "support/room.h"

namespace qh {
namespace {

using ActionFlowData::RoomInfoUpdate;
using testing::ElementsAre;

// Indexed by client number, so client 0, the master, is Dan. The numbers and the alphabet
// disagree, so the seating Ann, Bob, Cat, Dan cannot come from the order of the clients.
constexpr const char* kNames[] = {"Dan", "Ann", "Cat", "Bob"};

/// Seats, a flow that seats the players once, one that keeps them seated, and a room monitor that counts what
/// it sees.
std::string WaitingRoom(int seatCount = 4) {
    std::string seats, objects;
    for (int i = 0; i < seatCount; ++i) {
        if (i > 0) seats += ", ", objects += ", ";
        seats += fmt::format(R"({{"label": "/Seat{0}/Label", "profileQuad": "/Seat{0}/Quad",
                                  "playerFXObject": "/Seat{0}/Glow"}})",
                             i);
        objects += fmt::format(R"({{"name": "Seat{}", "children": [{{"name": "Label", "TextMesh": {{}}}},
            {{"name": "Quad", "MeshRenderer": {{}}, "children": [{{"name": "fx"}}, {{"name": "fx_horde"}}]}},
            {{"name": "Glow", "ParticleSystem": {{}}}}]}})",
                               i);
    }
    // Each branch adds one to its counter, waits a frame and repeats, so the monitor looks again
    // every frame and a counter tells how many looks ended there. The branches are linked in the
    // order same, teams, joined, left.
    const auto count = [](const char* name) {
        return fmt::format(R"([{{"IncrementInt": {{"variable": "${}"}}}}, "WaitOneFrame", "Repeat"])", name);
    };
    return fmt::format(R"({{
        "ActionFlow#update": {{"actionName": "update", "nodes": [{{"RoomInfoUpdate": {{"playerInfo": [{0}]}}}}]}},
        "ActionFlow#keep": {{"actionName": "keep", "nodes": [{{"RoomInfoUpdate": {{"playerInfo": [{0}]}}}},
                                                            "WaitOneFrame", "Repeat"]}},
        "ActionFlow#monitor": {{"actionName": "monitor", "nodes": [{{"RoomMonitor": {{}}, "links": [{2}, {3}, {4}, {5}]}}]}},
        "Blackboard": {{"variables": {{"int": {{"same": 0, "teams": 0, "joined": 0, "left": 0}}}}}},
        "children": [{1}]}})",
                       seats, objects, count("same"), count("teams"), count("joined"), count("left"));
}

class WaitingRoomTest : public testing::Test {
protected:
    WaitingRoomTest() {
        room.Each([&](Stage& stage) {
            Network::Client().SetNickname(kNames[room.Me()]);
            waiting = &stage.Add(WaitingRoom());
        });
        room.Join();
    }

    void Start(int client, std::string_view flow) {
        // Restarting lets a flow that has already run through, such as "update", run once more.
        room.On(client, [&] { ActionFlow::Find(waiting, flow)->RestartActions(); });
    }
    int Count(int client, std::string_view what) {
        return room.On(client,
                       [&] { return ActionFlow::Find(waiting, "monitor")->GetBlackboard()->GetValue<int>(what); });
    }
    /// Who sits where, as each client shows it: a name, or "-" for an empty seat.
    std::vector<std::string> Seating() {
        return room.Each([&] {
            std::string seating;
            for (int i = 0; i < 4; ++i) {
                const Ref<TextMesh> label = waiting->Find(fmt::format("Seat{}/Label", i))->GetComponent<TextMesh>();
                seating += (seating.empty() ? "" : " ") + (label->GetObject().IsActive() ? label->Text() : "-");
            }
            return seating;
        });
    }
    bool Glows(int client, int seat) {
        return room.On(client, [&] { return waiting->Find(fmt::format("Seat{}/Glow", seat))->IsActive(); });
    }

    Room room{4, {.delayMs = 30}};
    Ref<Object> waiting;
};

TEST_F(WaitingRoomTest, EveryoneSeatsThePlayersInTheMastersOrder) {
    Start(0, "keep");
    for (const int client : {1, 2, 3}) {
        Start(client, "monitor");
        Start(client, "update");
    }
    room.Run(0.5f);
    EXPECT_THAT(Seating(), testing::Each(testing::Eq("Ann Bob Cat Dan")));
    EXPECT_EQ(Count(1, "joined"), 1) << "the first look finds the room full";
    EXPECT_EQ(Count(1, "teams"), 0);

    room.On(0, [] { RoomInfoUpdate::ShuffleSortOrder(); });
    room.Run(0.5f);
    // Client 1 seats the players only when told to, so its monitor finds the new order different
    // from its own on one frame after another.
    EXPECT_GT(Count(1, "teams"), 1) << "until the new order has been taken over";
    for (const int client : {1, 2, 3}) Start(client, "update");
    const int teams = Count(1, "teams");
    room.Run(0.5f);
    EXPECT_EQ(Count(1, "teams"), teams);
    // In row 1 the players in alphabetical order, Ann, Bob, Cat and Dan, take seats 2, 3, 0 and 1.
    EXPECT_THAT(Seating(), testing::Each(testing::Eq("Cat Dan Ann Bob")));

    // A player's word on the order that is no row of the tables is ignored, and the master puts it right.
    room.On(1, [] { Network::Client().SetRoomProperties({{"TeamSortIndex", Value(9)}}); });
    room.Run(0.5f);
    EXPECT_EQ(Count(1, "teams"), teams);
    for (const int client : {1, 2, 3}) Start(client, "update");
    room.Run(0.5f);
    EXPECT_THAT(Seating(), testing::Each(testing::Eq("Cat Dan Ann Bob")));
    EXPECT_THAT(room.Each([] { return RoomInfoUpdate::SortIdx(); }), ElementsAre(1, 1, 1, 1));
}

// As in the hub, the seats are updated when the monitor sees a change.
TEST_F(WaitingRoomTest, ALeaversSeatFadesUnlessItIsTakenAgain) {
    Start(0, "update");
    Start(1, "monitor");
    room.Run(0.5f);
    const auto change = [&](const std::function<void()>& move) {
        move();
        // 0.3 seconds carry the move to the other clients before client 0 seats the players, since
        // "update" looks once and would otherwise still see the old room.
        room.Run(0.3f);
        Start(0, "update");
    };
    const auto leave = [&] { room.On(3, [] { Network::Client().LeaveRoom(); }); };
    const auto comeBack = [&] { room.Join(3); };

    change(leave);
    EXPECT_EQ(Count(1, "left"), 1);
    // Only client 0 has updated its seats, so one matching board is enough. The players who stay
    // close up, which leaves the last seat empty.
    EXPECT_THAT(Seating(), testing::Contains("Ann Cat Dan -"));
    // The fade starts with the update: the glow is still on after 1.0 second and gone by 1.0 + 1.2
    // = 2.2.
    room.Run(1.0f);
    EXPECT_TRUE(Glows(0, 3)) << "Bob's seat glows on while it fades";
    room.Run(1.2f);
    EXPECT_FALSE(Glows(0, 3));

    change(comeBack);
    EXPECT_TRUE(Glows(0, 3));
    EXPECT_EQ(Count(1, "joined"), 2);
    change(leave);
    // The seat is taken again 1.0 + 0.3 = 1.3 seconds into the fade, and the 2.0 seconds that
    // follow run past the time at which it would have ended.
    room.Run(1.0f);
    change(comeBack);
    room.Run(2.0f);
    EXPECT_TRUE(Glows(0, 3)) << "the fade that the last leaver began must not empty the seat";
}

// Seats beyond what the seating tables know, or fewer than they name, are left out.
TEST(WaitingRoomSeats, ALevelMayHaveMoreOrFewerSeatsThanTheTables) {
    Stage stage;
    Network::Client().SetOffline(true);
    Network::Client().SetNickname("Ann");
    Network::Client().JoinOrCreateRoom("alone");
    for (const int seats : {6, 1}) {
        Object& waiting = stage.Add(WaitingRoom(seats));
        // Set away from 1, so that the 1 expected below is the work of this round's shuffle and
        // not left from the round before.
        RoomInfoUpdate::SetSortIdx(3);
        ActionFlow::Find(&waiting, "keep")->StartActions();
        RoomInfoUpdate::ShuffleSortOrder();
        stage.Step(2);
        EXPECT_EQ(RoomInfoUpdate::SortIdx(), 1);
        EXPECT_EQ(waiting.Find("Seat0/Label")->GetComponent<TextMesh>()->Text(), "") << seats;
        EXPECT_FALSE(waiting.Find("Seat0/Label")->IsActive()) << "the player of row 1 sits on seat 2";
        if (seats == 6) {
            EXPECT_EQ(waiting.Find("Seat2/Label")->GetComponent<TextMesh>()->Text(), "Ann");
            EXPECT_FALSE(waiting.Find("Seat5/Label")->IsActive());
        }
        waiting.SetActive(false);
    }
}

}  // namespace
}  // namespace qh
