/*
 * Runs the flow nodes for quick matches and invites with two or three simulated users whose
 * platform answers arrive late. Picks gives a branching node links that each write a name into
 * $pick, so a test sees which way the node went, and an empty $pick means that it hasn't decided
 * yet. Start gives one user a flow, and the tests then let time pass until the picks are made.
 * Much of what is checked is timing: which node goes on at once, which waits for an answer, and
 * whether a second run asks again.
 */
#include "engine/graph/blackboard.h"
#include "game/flow/action_flow.h"
#include "game/match/game_variables_manager.h"
#include "game/platform/platform.h"
#include "support/room.h"

namespace qh {
namespace {

using testing::ElementsAre;

constexpr char kPlatformAlone[] = R"({"Platform": {"autoJoinNetworkRooms": false, "matchmakingPools": [{}]}})";

/// Sets $pick to the name of the link that its node took.
std::string Picks(const std::string& node, std::initializer_list<const char*> names) {
    // The node comes without its last closing brace, which is added at the end after the links.
    // The order of names is the order of links: with {"found", "lost"}, the first link writes
    // "found" and the second "lost".
    std::string links;
    for (const char* name : names) {
        if (!links.empty()) links += ", ";
        links += fmt::format(R"([{{"SetVar<text>": {{"variable": "$pick", "variableValue": "{}"}}}}])", name);
    }
    return node + R"(, "links": [)" + links + "]}";
}

/// Two signed-in users, whose answers take a while, each with a flow of their own to start.
class QuickMatch : public testing::Test {
protected:
    QuickMatch() {
        // Both users are signed in before a test begins, so the nodes never meet a platform that
        // is still logging in.
        users.Each([](Stage& stage) {
            stage.Add(kPlatformAlone);
            stage.Add(R"({"GameVariablesManager": {}, "Blackboard": {}})");
            EXPECT_TRUE(stage.RunUntil(Platform::IsLoggedIn));
        });
    }

    // The one member flow serves both users. It is set and read inside On, Each or Until, where it
    // stands for the flow of the user whose turn it is. No frame is stepped here, so what a flow
    // has done right after Start was done by StartActions.
    void Start(int client, const std::string& nodes) {
        users.On(client, [&](Stage& stage) {
            flow = stage.Add<ActionFlow>(R"({"ActionFlow": {"nodes": [)" + nodes + R"(]},
                "Blackboard": {"variables": {"text": {"pick": "", "saved": "", "room": "", "owner": ""},
                                             "GameModeType": {"mode": "Undefined"}}}})");
            flow->StartActions();
        });
    }
    std::string Text(int client, std::string_view name) {
        return users.On(client, [&] { return flow->GetBlackboard()->GetValue<std::string>(name); });
    }
    /// Starts the flow again and gives what it has picked after two frames, and then once it has picked.
    std::pair<std::string, std::string> Rerun(int client) {
        // The old pick has to be cleared, because restarting doesn't do it and the wait below
        // would end at once with the earlier answer. The first value returned is empty when the
        // node asks again, as two frames are too short for a delayed answer.
        users.On(client, [&] {
            flow->GetBlackboard()->SetValue<std::string>("pick", "");
            flow->RestartActions();
        });
        users.Step(2);
        const std::string early = Text(client, "pick");
        EXPECT_TRUE(users.Until(client, [&] { return !flow->GetBlackboard()->GetValue<std::string>("pick").empty(); }));
        return {early, Text(client, "pick")};
    }

    // The delay is long enough that an answer can't arrive within the few frames that the tests
    // use to catch a node still waiting.
    Room users{2, {.delayMs = 150}};
    Ref<ActionFlow> flow;
};

/// What a node has picked soon after it started, and in the end.
using Outcome = std::pair<std::string, std::string>;

// The names must stay in the order of the node's links. A swapped pair would still run, but the
// test would report the wrong mode.
const std::initializer_list<const char*> kModeLinks = {"Shootout", "Horde",      "Robbery", "QuickDraw",
                                                       "none",     "Deathmatch", "Survival"};

TEST_F(QuickMatch, PlayersWhoFindEachOtherAgreeOnTheModeAndTheOwnerWaitsForItsOwnAnswers) {
    for (const int client : {0, 1}) {
        // The users start half a second apart, so the first is already searching when the second
        // joins in.
        Start(client, Picks(R"({"JoinQuickMatch": {"gameMode": "Shootout"})", {"found", "lost"}));
        users.Run(0.5f);
    }
    EXPECT_TRUE(users.Until([&] { return !flow->GetBlackboard()->GetValue<std::string>("pick").empty(); }));
    EXPECT_THAT(users.Each([&] { return flow->GetBlackboard()->GetValue<std::string>("pick"); }),
                ElementsAre("found", "found"));
    // Which of the two owns the room is not fixed, so the test asks. The assertion makes sure that
    // there is exactly one owner before the roles are handed out.
    const std::vector<bool> owns = users.Each([] { return Platform::IsRoomOwner(); });
    ASSERT_NE(owns[0], owns[1]);
    const int owner = owns[0] ? 0 : 1;

    // The owner's flow starts first and is still the later one to pick, so the difference comes
    // from owning the room and not from the order.
    for (const int client : {owner, 1 - owner}) {
        Start(client, Picks(R"({"GetPreferredGameMode": {"saveToGameMode": "$saved"})", kModeLinks));
    }
    EXPECT_EQ(Text(1 - owner, "pick"), "Shootout") << "one who does not own the room goes on at once";
    EXPECT_EQ(Text(owner, "pick"), "") << "the owner queues the room again first";
    EXPECT_TRUE(users.Until(owner, [&] { return !flow->GetBlackboard()->GetValue<std::string>("pick").empty(); }));
    EXPECT_EQ(Text(owner, "pick"), "Shootout");
    EXPECT_EQ(Text(owner, "saved"), "shootout");
    EXPECT_TRUE(users.On(owner, [](Stage& stage) {
        return stage.log.Contains("[GetPreferredGameMode] Setting $saved to 'shootout'");
    })) << "the log names the variable";
    // The second run starts with an empty pick again: the owner waits for a new answer and doesn't
    // reuse the last one.
    EXPECT_EQ(Rerun(owner), Outcome("", "Shootout"));

    // Two links are too few for this node. It fails and is tried again: once in Start and once in
    // each of three frames, which makes the 4 lines.
    Start(owner, Picks(R"({"GetPreferredGameMode": {})", {"Shootout", "Horde"}));
    users.Step(3);
    EXPECT_EQ(users.On(owner,
                       [](Stage& stage) {
                           return stage.log.Count(
                               "[GetPreferredGameMode] this action requires connections for each multiplayer");
                       }),
              4);
}

TEST_F(QuickMatch, AnAcceptedInviteIsCheckedAnewOnEachRun) {
    // The room exists on the first user's side before its number is used in the link, so the
    // second user has a real room to ask about.
    const std::string room = users.On(0, [](Stage& stage) {
        Platform::CreateRoom2({GameModeType::Shootout}, RoomPrivacy::Public, 4, nullptr);
        stage.RunUntil([] { return Platform::CurrentRoom() != nullptr; });
        return std::to_string(Platform::CurrentRoom()->id);
    });
    // The link gets a frame to be taken in before the flow looks for an invite.
    users.On(1, [&](Stage& stage) {
        Online::SetLaunchLink("invite:" + room);
        stage.Step();
    });
    Start(1, Picks(R"({"CheckForAcceptedInvite": {"roomID": "$room"})", {"join", "stay"}));
    EXPECT_TRUE(users.Until(1, [&] { return !flow->GetBlackboard()->GetValue<std::string>("pick").empty(); }));
    EXPECT_EQ(Text(1, "pick"), "join");
    EXPECT_EQ(Text(1, "room"), room);
    EXPECT_EQ(Rerun(1), Outcome("", "join"));

    // Half a second lets the change reach the platform. The invite itself is the same as before,
    // so a different pick on the next run means that the room was looked up again.
    users.On(0, [](Stage& stage) {
        Platform::SetMatchStarted(true, nullptr);
        stage.Run(0.5f);
    });
    EXPECT_EQ(Rerun(1), Outcome("", "stay"));
    EXPECT_EQ(users.On(1, [] { return GameVariablesManager::RoomJoinError(); }),
              "The game was full or the match was already in progress.\n\nJoin another room!");
}

// Two invites come at once, and the answer about the second, which is no room at all, comes last.
TEST_F(QuickMatch, AnInviteIsTakenWhateverIsHeardOfOthersAfterIt) {
    // The room is created for Shootout and its information then says Horde. Reading Horde at the
    // end therefore shows that the mode comes from the room's information. That can be set only
    // once there is a current room, hence the wait.
    const std::vector<std::string> made = users.On(0, [](Stage& stage) {
        Platform::CreateRoom2({GameModeType::Shootout}, RoomPrivacy::Public, 4, nullptr);
        stage.RunUntil([] { return Platform::CurrentRoom() != nullptr; });
        Platform::SetCurrentRoomInfo({{"gamemode", "Horde"}}, nullptr);
        stage.Run(0.5f);
        return std::vector{std::to_string(Platform::CurrentRoom()->id), Platform::CurrentUser()->name};
    });
    ASSERT_EQ(made.size(), 2u);
    const std::string room = made[0], owner = made[1];
    // The second node runs after the wait for an invite is over, so a filled $pick is the sign to
    // look at the other variables.
    Start(1, R"({"WaitForInvite": {"roomID": "$room", "roomOwner": "$owner", "gameMode": "$mode"}},
                {"SetVar<text>": {"variable": "$pick", "variableValue": "invited"}})");
    // Both are raised after the flow has started, so that it is there to hear them, and with no
    // frame between, so that the two lookups overlap.
    users.On(1, [&] {
        Platform::OnReceivedInvite.Raise(room, false);
        Platform::OnReceivedInvite.Raise("7", false);
    });
    EXPECT_TRUE(users.Until(1, [&] { return !flow->GetBlackboard()->GetValue<std::string>("pick").empty(); }));
    EXPECT_EQ(Text(1, "room"), room);
    EXPECT_EQ(Text(1, "owner"), owner);
    EXPECT_EQ(users.On(1, [&] { return flow->GetBlackboard()->GetValue<GameModeType>("mode"); }), GameModeType::Horde);

    // The id is refused while it is read as a number. As with the links above, one try at the
    // start and three frames give 4 lines.
    Start(1, R"({"InviteFriend": {"userID": "abc"}})");
    users.Step(3);
    EXPECT_EQ(
        users.On(1,
                 [](Stage& stage) {
                     return stage.log.Count("[InviteFriend] Error inviting friend: 'abc' is not a decimal number");
                 }),
        4);
}

TEST_F(QuickMatch, AWiderSearchFindsThoseWhoLookForTheAddedMode) {
    Start(0, Picks(R"({"JoinQuickMatch": {"gameMode": "Shootout"})", {"found", "lost"}));
    // Start is about to replace this user's flow, but the search must go on and be looked at
    // later, so it is kept aside and put back once the search is widened.
    Ref<ActionFlow> search;
    users.On(0, [&] { search = flow; });
    users.Run(0.5f);
    Start(0, Picks(R"({"ExpandQuickMatchSearch": {"additionalGameMode": "Deathmatch"})", {"wider", "same"}));
    EXPECT_TRUE(users.Until(0, [&] { return !flow->GetBlackboard()->GetValue<std::string>("pick").empty(); }));
    EXPECT_EQ(Text(0, "pick"), "wider");
    users.On(0, [&] { flow = search; });

    // This user asks for Deathmatch alone, which the first user got just by widening the search. A
    // match between them therefore proves that the running search was changed.
    Start(1, Picks(R"({"JoinQuickMatch": {"gameMode": "Deathmatch"})", {"found", "lost"}));
    EXPECT_TRUE(users.Until([&] { return !flow->GetBlackboard()->GetValue<std::string>("pick").empty(); }));
    EXPECT_THAT(users.Each([&] { return flow->GetBlackboard()->GetValue<std::string>("pick"); }),
                ElementsAre("found", "found"));
    const std::vector<uint64_t> rooms = users.Each([] { return Platform::CurrentRoom()->id; });
    EXPECT_EQ(rooms[0], rooms[1]);
}

// Matched with the modes Shootout and Horde, Horde, and QuickDraw and Horde, the three agree on Horde.
TEST(QuickMatchOfThree, PlayersAgreeOnTheModeThatEachSearchedFor) {
    Room users(3, {.delayMs = 20});
    Ref<ActionFlow> flow;
    // One entry for each of the three users, by client number. Horde is the one mode found in all
    // three lists; the first user's list even begins with another mode, so taking the first entry
    // would give a different result.
    const std::vector<Platform::GameModes> searches = {{GameModeType::Shootout, GameModeType::Horde},
                                                       {GameModeType::Horde},
                                                       {GameModeType::QuickDraw, GameModeType::Horde}};
    users.Each([&](Stage& stage) {
        stage.Add(kPlatformAlone);
        EXPECT_TRUE(stage.RunUntil(Platform::IsLoggedIn));
    });
    // The searches go out one after another, 0.3 seconds apart, each well after the 20 ms answer
    // to the one before.
    for (int client = 0; client < 3; ++client) {
        users.On(client, [&](Stage& stage) {
            Platform::JoinQuickMatch2(searches[client], nullptr);
            stage.Run(0.3f);
        });
    }
    // Waits until the room lists all three, because the mode is worked out from the matched users
    // and too early a look would leave somebody's choice out.
    EXPECT_TRUE(
        users.Until([] { return Platform::CurrentRoom() && Platform::CurrentRoom()->matchedUsers.size() == 3; }));
    users.Each([&](Stage& stage) {
        flow = stage.Add<ActionFlow>(R"({"ActionFlow": {"nodes": [)" +
                                     Picks(R"({"GetPreferredGameMode": {})", kModeLinks) + R"(]},
            "Blackboard": {"variables": {"text": {"pick": ""}}}})");
        flow->StartActions();
    });
    EXPECT_TRUE(users.Until([&] { return !flow->GetBlackboard()->GetValue<std::string>("pick").empty(); }));
    // Every user runs the node separately, so three equal picks show that they reach the same mode
    // without a further exchange in this test.
    EXPECT_THAT(users.Each([&] { return flow->GetBlackboard()->GetValue<std::string>("pick"); }),
                ElementsAre("Horde", "Horde", "Horde"));
    users.On(0, [](Stage& stage) { EXPECT_EQ(stage.log.Count("   GameModeBits = 8"), 1); });
}

}  // namespace
}  // namespace qh
