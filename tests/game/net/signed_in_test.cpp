/*
 * Checks how the game room and the platform's room, friends, invites and parties work together for
 * signed-in players. The fixture brings three clients into the hub and notes their platform ids,
 * so ids[0] belongs to client 0. Tests that need a new room call StepOut first, then make platform
 * requests through Complete, where one must end before the next begins. Conditions given to Until
 * without a client are asked of every client, and those with Me() == 2 excuse the third.
 */
#include "engine/online/system_voice.h"
#include "game/net/voice/voip_manager.h"
#include "game/platform/platform.h"
#include "town.h"

namespace qh {
namespace {

using testing::ElementsAre;

/// Three signed-in players, each in the hub's default room.
class SignedIn : public testing::Test {
protected:
    SignedIn() {
        town.Arrive({0, 1, 2});
        ids = town.Each([] { return Platform::CurrentUser()->id; });
    }

    std::string PlatformRoomOf(int client) {
        // The client must be in a platform room, since the room is used without a check.
        return town.On(client, [] { return std::to_string(Platform::CurrentRoom()->id); });
    }

    Town town{3, {.delayMs = 30}};
    std::vector<uint64_t> ids;
};

TEST_F(SignedIn, PlayersKnowEachOtherByTheirPlatformIdentity) {
    const std::string name = town.On(0, [] { return Platform::CurrentUser()->name; });
    town.On(1, [&] {
        const NetPlayer& first = *Network::Client().Players().front();
        EXPECT_EQ(first.Nickname(), name);
        // The id is a number on the platform but travels as text among the player's properties.
        EXPECT_EQ(first.Property<std::string>("PlatformID"), std::to_string(ids[0]));
        EXPECT_TRUE(first.Property<std::string>("Device"));
    });
}

TEST_F(SignedIn, QuickMatchLeadsToOneRoomWithTheOwnersSettings) {
    town.StepOut();
    for (const int client : {0, 1}) town.On(client, [] { Platform::JoinQuickMatch(GameModeType::Shootout, nullptr); });
    // Client 2 did not ask for a match, so the condition holds for it at once.
    ASSERT_TRUE(town.Until([&] { return town.Me() == 2 || NetManager::GetPlayerCount() == 2; }, 20.0f));
    const std::string room = PlatformRoomOf(0);
    EXPECT_EQ(PlatformRoomOf(1), room);
    // The game room is named after the id of the platform room, which is how both players end up
    // in the same one.
    EXPECT_THAT(town.Each(NetManager::GetRoomName), ElementsAre(room, room, "*NotInRoom*"));

    town.Each([] {
        // The owner alone makes the change, and the wait below shows that it reaches the other
        // member.
        if (Platform::IsRoomOwner()) Platform::SetCurrentRoomInfo({{"levelname", "saloon"}}, nullptr);
    });
    EXPECT_TRUE(town.Until([&] {
        Bindable<std::string> level;
        return town.Me() == 2 || (Platform::GetCurrentRoomInfo("levelname", level) && level.Get() == "saloon");
    }));

    town.StepOut();
    EXPECT_TRUE(town.Until([] { return !Platform::CurrentRoom(); })) << "leaving the one room leaves the other";
}

TEST_F(SignedIn, AnInviteLeadsToTheInvitersRoom) {
    town.StepOut();
    town.On(1, [](Stage& stage) {
        // Takes up the invite as soon as it comes, so client 1 needs no further step to follow.
        Platform::OnReceivedInvite.Subscribe(&stage,
                                             [](const std::string& room, bool) { Platform::JoinRoom(room, nullptr); });
    });
    town.Complete(0, [](auto done) { Platform::CreateRoom(GameModeType::Shootout, RoomPrivacy::InviteOnly, 4, done); });
    // The friends who can be invited are fetched after the room exists and before one of them is
    // invited.
    town.Complete(0, [](auto done) { Platform::QueryFriends(Platform::QueryType::InvitableToRoom, done); });
    town.Complete(0, [&](auto done) { Platform::InviteFriend(ids[1], done); });
    EXPECT_TRUE(town.Until(1, Network::InRoom));
    const std::string room = PlatformRoomOf(0);
    EXPECT_THAT(town.Each(NetManager::GetRoomName), ElementsAre(room, room, "*NotInRoom*"));
}

// A friend's room of another level or mode would put the searcher in a room that plays something else.
TEST_F(SignedIn, ASearchFollowsAFriendOnlyIntoAGameOfWhatItSeeks) {
    town.StepOut();
    const std::string room = town.Find(0, "saloon", "Horde");
    town.On(1, [] { NetManager::EnableFriendsRoomsQuery(true, 1.0f); });
    town.Run(2.0f);
    // The friend's room differs in both level and mode, so the search has to end in another room.
    EXPECT_THAT(town.Find(1, "alpine", "Shootout"), testing::Not(testing::AnyOf(room, "failed")));
    town.On(1, [](Stage& stage) {
        NetManager::ignoreReconnectToMaster = true;
        NetManager::LeaveRoom(false);
        // The next search may not begin until the client is really out of its room and back on the
        // master server.
        EXPECT_TRUE(stage.RunUntil([] { return Network::Client().State() == ClientState::ConnectedToMasterserver; }));
        NetManager::EnableFriendsRoomsQuery(true, 1.0f);
    });
    town.Run(2.0f);
    EXPECT_EQ(town.Find(1, "saloon", "Horde"), room);
}

TEST_F(SignedIn, APartyHasTheHubToItself) {
    town.On(0, [] { Console::Run("party_join posse"); });
    town.Run(1.0f);
    // The party has one member so far, and reports the id 0 until a second one joins.
    EXPECT_EQ(town.On(0, NetManager::PlatformPartyID), 0u) << "one is no party";

    town.On(1, [] { Console::Run("party_join posse"); });
    town.Run(1.0f);
    EXPECT_THAT(town.Each([] { return Town::Notice("inactivityDetected").IsRunning(); }),
                ElementsAre(true, true, false))
        << "the hub reloads for the members";
    town.On(2, [] { Network::Client().Disconnect(); });
    town.Run(0.5f);
    town.Each([] {
        // Keeps the clients from entering a hub by themselves once connected, as the searches
        // below must start outside a room.
        NetManager::ignoreReconnectToMaster = true;
        NetManager::Reconnect();
    });
    ASSERT_TRUE(town.Until([] { return Network::Client().IsConnectedAndReady(); }));

    const std::string room = town.Find(0, "townhub", "Undefined");
    // The outsider searches before the second member does, so a party room open to strangers would
    // take it in here.
    EXPECT_THAT(town.Find(2, "townhub", "Undefined"), testing::Not(testing::AnyOf(room, "failed")));
    EXPECT_EQ(town.Find(1, "townhub", "Undefined"), room);
}

TEST_F(SignedIn, APartyTalksThroughThePlatformUnlessAMemberPrefersTheGamesVoice) {
    using enum SystemVoipStatus;
    // Every client is in a system call, so the differences below come from the party and the
    // setting alone.
    town.Each([] { SystemVoice::SimulateCall(true); });
    for (const int member : {0, 1}) town.On(member, [] { Console::Run("party_join posse"); });
    town.Run(1.0f);
    EXPECT_THAT(town.Each(SystemVoice::Status), ElementsAre(Active, Active, Suppressed));

    // The preference acts on the member who sets it; the other member's call stays active.
    town.On(1, [] { VoipManager::SetSuppressActiveSystemVoip(true); });
    EXPECT_THAT(town.Each(SystemVoice::Status), ElementsAre(Active, Suppressed, Suppressed));
}

TEST_F(SignedIn, APartyMemberFollowsALinkToAMatchButNotToAnotherHub) {
    // All three are in the party this time.
    town.Each([] { Console::Run("party_join posse"); });
    town.Run(2.5f);
    town.On(0, [](Stage& stage) {
        Online::SetLaunchLink("townhub;Undefined;square");
        stage.Run(0.5f);
        // Half a second after a link to a hub its room name has still not been taken over. The
        // link to a match that follows is accepted by the same client.
        EXPECT_EQ(GameManager::RichPresenceRoomName, "");
        Online::SetLaunchLink("saloon;Horde;den");
        EXPECT_TRUE(stage.RunUntil([] { return GameManager::RichPresenceRoomName == "den"; }));
    });
}

TEST_F(SignedIn, BothConnectionsWorkAgainOnceTheServerIsBack) {
    town.StepOut();
    town.Complete(0, [](auto done) { Platform::CreateRoom(GameModeType::Horde, RoomPrivacy::InviteOnly, 4, done); });
    std::vector<bool> searchResults;
    town.On(1, [&](Stage& stage) {
        Platform::JoinQuickMatch(GameModeType::Shootout, {&stage, [&](bool found) { searchResults.push_back(found); }});
    });
    // The search has to be under way when the server goes.
    town.Run(0.5f);
    town.KillServer();
    ASSERT_TRUE(town.Until([] { return Town::Notice("connectionLost").IsRunning(); }));
    town.Run(20.0f);
    // The interrupted search reports its failure, and does so once.
    town.On(1, [&] { EXPECT_THAT(searchResults, ElementsAre(false)); });

    town.StartServer();
    // The game connection is renewed by this call; the platform requests further down show that
    // the other connection works again too.
    town.Each(NetManager::Reconnect);
    town.Run(3.0f);
    town.Each([] {
        EXPECT_EQ(NetManager::GetRoomName(), Town::kHubRoom);
        EXPECT_EQ(Town::Figures(), 3);
        EXPECT_FALSE(Platform::CurrentRoom()) << "it went with the old server";
    });

    town.StepOut();
    town.Each([] { Platform::JoinQuickMatch(GameModeType::Shootout, nullptr); });
    EXPECT_TRUE(town.Until([] { return Platform::CurrentRoom() && NetManager::GetPlayerCount() == 3; }));
}

TEST_F(SignedIn, AFriendsPresenceLeadsToTheirRoomUnlessItIsPrivate) {
    const auto linkOfFirst = [&] {
        // Presence is published with some delay, so time passes before client 1 asks for its
        // friends anew.
        town.Run(2.5f);
        town.Complete(1, [](auto done) { Platform::QueryFriends(Platform::QueryType::LoggedIn, done); });
        return town.On(1, [&] { return Platform::FindOnlineUser(ids[0])->presenceLink; });
    };
    // Level, mode, room and the remainder, in the order that ParseDeeplinkMessage reads.
    EXPECT_EQ(linkOfFirst(), "townhub;Undefined;townhub_ZQV_8396;ZQV_8396");
    town.StepOut();
    // Outside a room there is nothing to follow, so the link is empty.
    EXPECT_EQ(linkOfFirst(), "");
    // The room is private, and the link stays empty although the player is in it.
    town.Complete(0, [](auto done) { NetManager::JoinNamedEvent("den", "townhub", 4, "Horde", true, done); });
    EXPECT_EQ(linkOfFirst(), "");
}

TEST(LaunchLink, ReachesTheGameManagerAtStartUpAndLater) {
    Town town(2);
    // Set before the client boots, so the link has to be kept until the game manager is there to
    // take it.
    town.On(0, [] { Online::SetLaunchLink("saloon;Horde;den"); });
    town.Arrive({0, 1});
    EXPECT_TRUE(town.Until(0, [] { return GameManager::RichPresenceRoomName == "den"; }));

    town.Run(2.0f);
    town.On(1, [](Stage& stage) {
        Destroy(stage.Add(R"({"template": "Game/NetManager"})"));  // a duplicate takes nothing with it
        // Lets the destruction take effect before the link is sent.
        stage.Step();
        Online::SetLaunchLink("alpine;Shootout;ridge;ZQV_8396");
        EXPECT_TRUE(stage.RunUntil([] { return GameManager::RichPresenceLoadInstanceCalled; }));
        EXPECT_EQ(GameManager::RichPresenceSceneName, "alpine");
        EXPECT_EQ(GameManager::RichPresenceGameMode, GameModeType::Shootout);
    });
}

TEST(SignIn, APlayerWhoCannotSignInStillMeetsTheOthers) {
    Town town(2);
    // A directory in the place of the identity file keeps the file from being read or written, so
    // the sign-in fails.
    town.On(1, [] { std::filesystem::create_directory(Files::DataDir() / "identity.key"); });
    town.Arrive({0});
    town.On(1, [](Stage& stage) { Town::Boot(stage); });
    ASSERT_TRUE(town.Until([] { return NetManager::GetPlayerCount() == 2; }, 40.0f));
    town.On(1, [] {
        EXPECT_FALSE(Platform::CurrentUser());
        // Without a platform user the nickname is a generated one.
        EXPECT_THAT(Network::LocalPlayer().Nickname(), testing::StartsWith("Player_"));
    });
}

}  // namespace
}  // namespace qh
