/*
 * Checks that a network object without a view answers with neutral values, and that room callbacks
 * reach a component only while it is enabled. Each client has its own bell, found by name.
 */
#include "game/net/base_network_object.h"
#include "support/room.h"

namespace qh {
namespace {

/// Counts the players who arrive while it listens.
class Doorbell : public BaseNetworkObjectWithRoomCallbacks {
public:
    static void Describe(Type<Doorbell>& /*type*/) {}

    int rings = 0;

protected:
    void OnPlayerEnteredRoom(NetPlayer& /*newPlayer*/) override { ++rings; }
};

// Inactive objects are searched too. The bell must exist on the client that asks, since nothing
// here checks for null.
Doorbell& Bell(std::string_view name) {
    return *Scenes::FindObject(name, Inactive::Include)->GetComponent<Doorbell>();
}

TEST(BaseNetworkObject, AnObjectWithoutAViewHasNoIdAndNoOwner) {
    Room room(1);
    room.On(0, [](Stage& stage) {
        Types::Register<Doorbell>();
        const Doorbell& bell = stage.Add<Doorbell>(R"({"name": "Bell", "Doorbell": {}})");
        EXPECT_FALSE(bell.HasView());
        EXPECT_EQ(bell.ViewID(), 0);
        EXPECT_FALSE(bell.OwnerPlayer());
    });
}

TEST(BaseNetworkObject, HearsTheRoomExactlyWhileEnabled) {
    Room room(3);
    room.Each([](Stage& stage) {
        Types::Register<Doorbell>();
        stage.Add(R"({"name": "Bell", "Doorbell": {}})");
    });
    room.Join(0);
    room.On(0, [] { Bell("Bell").SetEnabled(false); });
    room.Join(1);
    room.On(0, [] {
        EXPECT_EQ(Bell("Bell").rings, 0) << "disabled";
        Bell("Bell").SetEnabled(true);
    });
    // Only this arrival counts: the one missed while disabled is not made up for, so the total is
    // 1 and not 2.
    room.Join(2);
    EXPECT_EQ(room.On(0, [] { return Bell("Bell").rings; }), 1) << "enabled again";
}

}  // namespace
}  // namespace qh
