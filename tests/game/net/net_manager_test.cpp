/*
 * Drives NetManager inside simulated clients that talk to a server, and judges it by what each
 * client then sees: the name of its room, the player count and the figures in its scene. A Town's
 * clients arrive one after the other, so the first to arrive is master. Complete and Find step a
 * request until its callback comes and turn the outcome into a room name or "failed". A search is
 * refused inside a room, so clients leave theirs before each Find that is meant to succeed.
 */
#include "engine/scene/frame.h"
#include "game/net/voice/voip_manager.h"
#include "town.h"

namespace qh {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

TEST(NetManager, PlayersOfOneChannelMeetInTheHub) {
    Town town(3, {.delayMs = 30});
    town.Arrive({0, 1});
    // The channel brings its own trailing underscore, so the name is townhub_, qa_ and 8396
    // joined. That is another room than the first two clients share.
    town.Arrive({2}, "release_channel qa_");
    EXPECT_THAT(town.Each(NetManager::GetRoomName), ElementsAre(Town::kHubRoom, Town::kHubRoom, "townhub_qa_8396"));
    // The two in the shared hub each see both figures, while the third sees its own alone.
    EXPECT_THAT(town.Each(Town::Figures), ElementsAre(2, 2, 1));
    // Voice joins a room of its own after the game room, so it is waited for rather than checked
    // at once.
    EXPECT_TRUE(
        town.Until([] { return VoipManager::Instance()->CurrentRoom() == NetManager::GetRoomName() + "_voip"; }));

    town.StepOut();
    const auto join = [](Callback<bool> done) { NetManager::JoinNamedEvent("duel", "townhub", 4, "", false, done); };
    // All three are told the plain name "duel", so equal names prove nothing here. The player
    // counts below show that the third client is still apart.
    for (const int client : {0, 1, 2}) EXPECT_EQ(town.Complete(client, join), "duel");
    EXPECT_THAT(town.Each(NetManager::GetPlayerCount), ElementsAre(2, 2, 1)) << "nor does a room's name join them";
}

TEST(NetManager, TheDefaultRoomIsTheHubsHoweverLongItLoads) {
    Stage stage;
    // The running scene is called slow, and its flow finishes the start-up for townhub after two
    // seconds. A room named after the running scene would therefore not be the hub's.
    stage.DefineScene("slow", R"([{"Startup": {}}, {"template": "__Game__"},
        {"ActionFlow": {"autoStart": true, "nodes": [{"FinishStartupLoad": {"sceneName": "townhub", "delaySecs": 2}}]}}])");
    stage.Load("slow");
    ASSERT_TRUE(stage.RunUntil(Network::InRoom));
    EXPECT_EQ(NetManager::GetRoomName(), Town::kHubRoom);
}

TEST(NetManager, ASecondManagerLeavesEverythingToTheFirst) {
    Town town(1);
    // The refreshes are counted by their log lines, hence the verbose log.
    town.Arrive({0}, "log_verbose true");
    town.On(0, [](Stage& stage) {
        const NetManager& first = *NetManager::Instance();
        const NetManager& second = stage.Add<NetManager>(R"({"name": "Second", "NetManager": {}})");
        EXPECT_FALSE(second.IsEnabled());
        EXPECT_EQ(NetManager::Instance().Get(), &first);

        const auto refreshes = [&] { return stage.log.Count("OnPlatformPartiesGetCurrentComplete: PlatformPartyID"); };
        // Start-up may have logged the line already, so the test compares with this count instead
        // of expecting exactly two.
        const int before = refreshes();
        // Four events, of which resuming and regaining focus each cause one refresh. A second
        // manager that listened as well would double that to four.
        Application::SetPaused(true);
        Application::SetFocused(false);
        Application::SetPaused(false);
        Application::SetFocused(true);
        stage.Run(1.0f);
        EXPECT_EQ(refreshes(), before + 2) << "once on resuming and once on regaining focus";
    });
}

TEST(NetManager, ASearchFindsOnlyARoomOfItsMode) {
    Town town(3);
    town.Arrive({0, 1, 2});
    // A search made while still in the hub would end as "failed".
    town.StepOut();
    // No saloon room exists yet, so this search opens the one that the other two are measured
    // against.
    const std::string room = town.Find(0, "saloon", "Shootout");
    EXPECT_NE(room, "failed");
    // "failed" is ruled out too, since a failed search would otherwise pass for a different room.
    EXPECT_THAT(town.Find(1, "saloon", "Horde"), Not(testing::AnyOf(room, "failed")));
    EXPECT_EQ(town.Find(2, "saloon", "Shootout"), room);
}

TEST(NetManager, ASearchGoesToAFriendsRoomOnlyWhenItIsOfTheLevelAndModeSought) {
    Town town(2);
    town.Arrive({0, 1});
    town.On(1, [](Stage& stage) {
        // The same steps as in StepOut, but for this client alone, so that its friend stays behind
        // in the hub.
        NetManager::ignoreReconnectToMaster = true;
        NetManager::LeaveRoom(false);
        NetManager::EnableFriendsRoomsQuery(true, 6.0f);
        const auto friendInTheHub = [] {
            return std::ranges::any_of(NetManager::Friends(), [](const FriendInfo& one) { return one.IsInRoom(); });
        };
        // The search must start with a friend known to be in a room. Without this wait the test
        // could pass because there was nobody to follow.
        ASSERT_TRUE(stage.RunUntil(friendInTheHub, 5.0f)) << "the friend in the hub is not found";
        NetManager::EnableFriendsRoomsQuery(false, 0.0f);
    });
    const std::string found = town.Find(1, "saloon", "Shootout");
    EXPECT_THAT(found, Not(testing::AnyOf(Town::kHubRoom, "failed"))) << "the search took a friend's hub for a match";
    // Being out of the hub is not enough; the room must also carry the mode that was asked for.
    town.On(1,
            [] { EXPECT_EQ(FindProperty<std::string>(Network::Client().Room().properties, "gamemode"), "Shootout"); });

    // The friend's room of that match is where the next search goes.
    town.On(0, [] {
        NetManager::ignoreReconnectToMaster = true;
        NetManager::LeaveRoom(false);
    });
    // Gives the departure time to complete before friends are queried and the next search starts.
    town.Run(1.0f);
    town.On(0, [](Stage& stage) {
        NetManager::EnableFriendsRoomsQuery(true, 6.0f);
        // Waits for the level among the friend's room properties, not just for a friend in some
        // room, because the search compares the level.
        const auto friendInTheSaloon = [] {
            return std::ranges::any_of(NetManager::Friends(), [](const FriendInfo& one) {
                return FindProperty<std::string>(one.properties, "level") == "saloon";
            });
        };
        EXPECT_TRUE(stage.RunUntil(friendInTheSaloon, 5.0f)) << "the friend's match room is not told with its level";
    });
    EXPECT_EQ(town.Find(0, "saloon", "Shootout"), found);
}

TEST(NetManager, EverySearchEndsOnce) {
    // Complete runs on for half a second after the first result and expects exactly one, so a
    // search that reports twice fails here even when its room is right.
    Town town(2);
    town.Arrive({0, 1});
    EXPECT_EQ(town.Find(1, "saloon", "Horde"), "failed") << "refused inside a room";

    town.StepOut();
    // The room holds one player, so client 0 fills it and anyone who comes later needs another
    // answer.
    const auto joinFull = [](Callback<bool> done) {
        NetManager::JoinNamedEvent("full", "saloon", 1, "Horde", true, done);
    };
    EXPECT_EQ(town.Complete(0, joinFull), "full");
    // A client launched as part of a group is sent to the group's room first, which here has no
    // place left.
    town.On(1, [] {
        GameManager::launchedAsGroup = true;
        GameManager::roomIdForGroup = "full";
    });
    EXPECT_EQ(town.Find(1, "saloon", "Horde"), "failed") << "the launch room is full";

    // Joining the full event by name does not fail. It leads to a room of another name, which is
    // hidden from the lobby like the one asked for.
    EXPECT_THAT(town.Complete(1, joinFull), Not(testing::AnyOf("full", "failed")));
    EXPECT_FALSE(town.On(1, [] { return Network::Client().Room().visible; })) << "in place of a private room";

    town.StepOut();
    EXPECT_NE(town.Find(1, "saloon", "Horde"), "failed") << "the launch room is tried only once";
    town.KillServer();
    // The two searches differ in when the loss is noticed: this one starts while the client still
    // takes itself for connected, the next when it knows better. Both must still call back.
    EXPECT_EQ(town.Find(0, "saloon", "Horde"), "failed") << "the connection is lost on the way";
    EXPECT_EQ(town.Find(0, "saloon", "Horde"), "failed") << "there is no connection";
}

TEST(NetManager, APausingMasterHandsOffToOneWhoPlays) {
    Town town(4, {.delayMs = 100, .loss = 0.05f});
    town.Arrive({0, 1, 2, 3});
    // Clients 1 and 2 are unfit as heirs, one paused and one spectating. Client 3 sends values of
    // the wrong types, which must count as not set, so it stays fit.
    town.On(1, [] { Application::SetPaused(true); });
    town.On(2, [] { Network::Client().SetPlayerProperties({{"IsSpectator", true}}); });
    town.On(3, [] { Network::Client().SetPlayerProperties({{"Paused", "yes"}, {"IsSpectator", 1}, {"Ping", "<b>"}}); });
    town.Run(2.0f);
    town.On(0, [] {
        // Four players less the one real spectator. The integer 1 that client 3 sent as
        // IsSpectator does not make it one.
        EXPECT_EQ(NetManager::GetPlayerCount(), 3);
        std::string status;
        NetManager::LogNetworkStatus(status);
        // A ping that is not a number is shown as dashes, and the text that was sent does not
        // reach the status.
        EXPECT_THAT(status, testing::AllOf(HasSubstr("[PAUSED] | Ping"), HasSubstr("Ping: --- ms")));
        Application::SetPaused(true);
    });
    // Actor numbers start at 1 in order of arrival, so 4 is client 3, the one player neither
    // paused nor spectating.
    EXPECT_TRUE(town.Until([] { return Network::Client().MasterClient()->ActorNumber() == 4; }, 5.0f));
    // One more frame lets the old master react to the change before its log is read.
    town.Step();
    EXPECT_TRUE(town.On(0, [](Stage& stage) { return stage.log.Contains("Master client successfully transferred"); }));
}

TEST(NetManager, AHandOffNeedsAMasterAndAnHeir) {
    Town town(2);
    town.Arrive({0, 1});
    // Client 1 came second and is not master, so its attempt is refused and logged.
    town.On(1, [](Stage& stage) {
        NetManager::HandoffMasterClient();
        EXPECT_TRUE(stage.log.Contains("UNABLE to transfer host"));
        NetManager::SetPlayerPaused(true);
    });
    // The paused flag has to reach the master first, or it would still see client 1 as a possible
    // heir.
    town.Run(0.5f);
    town.On(0, NetManager::HandoffMasterClient);
    // The heir becomes available after the attempt. The master must keep its role, because a
    // failed hand-off is not retried by itself.
    town.On(1, [] { NetManager::SetPlayerPaused(false); });
    town.Run(0.5f);
    EXPECT_TRUE(town.On(0, Network::IsMasterClient));

    town.On(0, NetManager::HandoffMasterClient);
    EXPECT_TRUE(town.Until(1, Network::IsMasterClient, 1.0f)) << "the attempt without an heir left nothing pending";
}

TEST(NetManager, APeerWithAFalseIdLeavesLikeAnyOther) {
    Town town(3);
    town.Arrive({0, 1, 2});
    // One id is text that is only partly a number, the next is a number where text belongs.
    // Neither may yield a picture, nor upset the handling of the departures below.
    town.On(1, [] { NetManager::SetPlayerPlatformID("12x"); });
    town.On(2, [] { Network::Client().SetPlayerProperties({{"PlatformID", 12}, {"Device", true}}); });
    town.Run(0.5f);
    town.On(0, [] {
        for (const Ref<NetPlayer> player : Network::Client().Players())
            EXPECT_FALSE(NetManager::GetPlayerProfileImage(player));
    });
    for (const int client : {1, 2}) town.On(client, [] { NetManager::LeaveRoom(true); });
    EXPECT_TRUE(town.Until(0, [] { return Town::Figures() == 1 && NetManager::GetPlayerCount() == 1; }));
}

TEST(NetManager, ALocalServerKeepsBuildsApartByRoomName) {
    Stage stage;
    const protocol::Address server = Backend::ServerAddress();
    Town::Boot(stage,
               fmt::format("net_local_server true\nnet_server_host {}\nnet_server_port {}", server.host, server.port));
    // Set before the connection is ready, so that the client waits outside and the named room is
    // the first that it enters.
    NetManager::ignoreReconnectToMaster = true;
    ASSERT_TRUE(stage.RunUntil([] { return Network::Client().IsConnectedAndReady(); }));
    EXPECT_EQ(Network::Client().gameVersion, "Quillhaven2");
    NetManager::JoinNamedRoom("lobby1", 4, "");
    ASSERT_TRUE(stage.RunUntil(Network::InRoom));
    // The name asked for gains the suffix 8396, which separates builds here because gameVersion
    // does not.
    EXPECT_EQ(NetManager::GetRoomName(), "lobby1_8396");
}

TEST(NetManager, ReconnectsOnceTheServerIsBack) {
    Town town(2);
    town.Arrive({0, 1});
    town.KillServer();
    EXPECT_TRUE(town.Until([] { return Town::Notice("connectionLost").IsRunning(); }));
    town.Each([] {
        EXPECT_THAT(NetManager::LastError, testing::StartsWith("Connection Lost: "));
        // The notice runs until it is stopped. Stopping it here lets the check after the failed
        // attempt show that it was not raised again.
        Town::Notice("connectionLost").StopActions();
        NetManager::Reconnect();
    });
    // With the server still gone the attempt ends in ExceptionOnConnect, which is a different
    // outcome from losing a connection.
    EXPECT_TRUE(town.Until([] { return NetManager::ExceptionOnConnect; }, 20.0f));
    town.Each([] { EXPECT_FALSE(Town::Notice("connectionLost").IsRunning()); });

    town.StartServer();
    town.Each(NetManager::Reconnect);
    EXPECT_TRUE(town.Until([] { return Town::Figures() == 2 && !NetManager::ExceptionOnConnect; }));
    EXPECT_TRUE(town.Until([] { return VoipManager::Instance()->InRoom(); }));

    // A live connection ends first, a moment later, and the new one follows.
    town.Each([](Stage& stage) {
        // Earlier joins are in the log already, so a new one shows as a higher count.
        const int joins = stage.log.Count("[NetManager] Joined room");
        NetManager::Reconnect();
        EXPECT_TRUE(stage.RunUntil([&] { return stage.log.Count("[NetManager] Joined room") > joins; }));
    });
    EXPECT_TRUE(town.Until([] { return Town::Figures() == 2; }));
}

TEST(NetManager, TheGamesOwnNoticeBringsPlayersBackTogetherAfterALostConnection) {
    Town town(2);
    const auto together = [] { return NetManager::GetPlayerCount() == 2 && Town::Figures() == 2; };
    // Boots without Town::Boot, whose notices merely wait. The test never calls Reconnect, so the
    // game's own connectionLost flow has to do it.
    town.Each([](Stage& stage) { stage.Boot(); });
    ASSERT_TRUE(town.Until(together));
    town.KillServer();
    ASSERT_TRUE(town.Until([] { return Town::Notice("connectionLost").IsRunning(); }));
    town.StartServer();
    EXPECT_TRUE(town.Until([] { return !Town::Notice("connectionLost").IsRunning(); }, 30.0f));
    // The end of the notice is not yet a reunion; the clients get time to find each other's room.
    town.Run(3.0f);
    EXPECT_TRUE(town.Until(together));
}

TEST(NetManager, GoesOfflineAndComesBack) {
    Town town(2);
    town.Arrive({0, 1});
    // The offline room bears the hub's name as well, so the figures, one for each client, are what
    // tell the two rooms apart.
    EXPECT_EQ(town.Complete(1, NetManager::TakeOffline), Town::kHubRoom);
    EXPECT_THAT(town.Each(Town::Figures), ElementsAre(1, 1));
    EXPECT_FALSE(town.On(1, [] { return VoipManager::Instance()->InRoom(); })) << "an offline player talks to nobody";

    EXPECT_EQ(town.Complete(1, [](Callback<bool> done) { NetManager::TakeOnline(5.0f, done); }), Town::kHubRoom);
    EXPECT_THAT(town.Each(Town::Figures), ElementsAre(2, 2));
    // Going offline on purpose is not recorded as a lost connection.
    town.Each([] { EXPECT_EQ(NetManager::LastError, ""); });

    // The server goes while the client is offline and cannot notice, so TakeOnline has to give up
    // within its one second and say so.
    town.Complete(1, NetManager::TakeOffline);
    town.KillServer();
    EXPECT_EQ(town.Complete(1, [](Callback<bool> done) { NetManager::TakeOnline(1.0f, done); }), "failed");
}

// A first attempt that the server never answers, as when a bad line loses the handshake, is followed by another while
// there is time, as the hub does on every return from a match.
TEST(NetManager, GoingOnlineTriesAgainWhenAnAttemptGoesUnanswered) {
    Town town(1);
    town.Arrive({0});
    EXPECT_EQ(town.Complete(0, NetManager::TakeOffline), Town::kHubRoom);
    std::vector<bool> results;
    town.On(0, [&](Stage& stage) {
        // Started by hand instead of through Complete, because the server must stop and start
        // again while the request runs.
        NetManager::TakeOnline(15.0f, {&stage, [&](bool online) { results.push_back(online); }});
    });
    town.KillServer();
    ASSERT_TRUE(town.On(0, [](Stage& stage) {
        // This wait of at most 12 seconds lies within the 15 given to TakeOnline, so at least 3
        // remain for another attempt.
        return stage.RunUntil([&] { return stage.log.Contains("it does not answer"); }, 12.0f);
    })) << "the first attempt has failed";
    town.StartServer();
    ASSERT_TRUE(town.Until(0, [&] { return !results.empty(); }, 15.0f));
    // Exactly one result, and a good one: the failed first attempt is not reported to the caller.
    EXPECT_TRUE(town.On(0, [&] { return results == std::vector{true}; }));
    EXPECT_TRUE(town.Until(0, [] { return NetManager::GetRoomName() == Town::kHubRoom; }));
}

TEST(NetManager, DropsInWhatWasAskedForOrSaysThatItCouldNot) {
    Stage stage;
    Town::Boot(stage, "spectator_mode true");
    ASSERT_TRUE(stage.RunUntil(Network::InRoom));
    NetManager& manager = *NetManager::Instance();

    // The prefab name is read at each drop-in, so changing it on the running manager is enough to
    // choose another figure.
    manager.defaultSpectatorPrefabName = "Player/Player_Female";
    EXPECT_TRUE(NetManager::DropInNetworkPlayer(true, {{.position = {1, 2, 3}}}));
    const Ref<Object> figure = Scenes::FindObject("Player_Female(Clone)");
    EXPECT_THAT(figure->Position(), IsNear({1, 2, 3}));
    EXPECT_TRUE(figure->GetComponent<NetView>()->CreationData() == (Value::List{100, true, true}));
    EXPECT_TRUE(NetManager::DropInVoipPlayer());

    // No prefab has this name, and both calls must answer false.
    manager.defaultSpectatorPrefabName = manager.defaultVoipPlayerPrefabName = "Player/Nobody";
    EXPECT_FALSE(NetManager::DropInNetworkPlayer(true));
    EXPECT_FALSE(NetManager::DropInVoipPlayer());
}

TEST(NetManager, ReadsLaunchLinks) {
    Stage stage;
    using enum GameModeType;
    // Blank fields before the level, the mode or the room are skipped, and what is left after the
    // room is kept whole: ";saloon;;Horde;r;;a;b" gives saloon, Horde, r and "a;b". With nothing
    // left the last part becomes ZQV_8396. An unknown mode, a mode in the wrong case or a missing
    // room gives no destination.
    const std::pair<std::string_view, std::optional<NetManager::Destination>> kCases[] = {
        {"saloon;Horde;r;qa", {{"saloon", Horde, "r", "qa"}}},
        {"townhub;Undefined;r;", {{"townhub", Undefined, "r", "ZQV_8396"}}},
        {";saloon;;Horde;r;;a;b", {{"saloon", Horde, "r", "a;b"}}},
        {"saloon;Robbery;r", {}},
        {"saloon;horde;r", {}},
        {"saloon;Horde;;", {}},
        {";;", {}},
        {"", {}},
    };
    for (const auto& [link, expected] : kCases) EXPECT_TRUE(NetManager::ParseDeeplinkMessage(link) == expected) << link;
}

}  // namespace
}  // namespace qh
