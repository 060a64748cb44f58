/*
 * Flow nodes for finding a match: searching by mode, agreeing on one mode with the matched
 * players, and following invites into rooms. Platform requests are answered through callbacks, so
 * a node typically sends its request on the first execution, stays running, and is completed by a
 * later execution that sees what the callback recorded. Nodes that handle replies themselves count
 * their runs in `run` and ignore an answer that carries an older number. The search nodes also
 * share the modes being searched for, which JoinQuickMatch sets and the cancel, expand and
 * preferred-mode nodes read.
 */
#include <charconv>

#include "engine/base/enum.h"
#include "engine/base/text/text.h"
#include "engine/scene/time.h"
#include "game/app/game_manager.h"
#include "game/app/game_metrics.h"
#include "game/flow/node_kinds.h"
#include "game/flow/nodes/registration.h"
#include "game/match/game_variables_manager.h"
#include "game/platform/platform.h"

namespace qh::ActionFlowData {
namespace {

using enum GameModeType;

/// A platform user's id, or why the text is none.
std::variant<uint64_t, std::string> ParseUserId(std::string_view text) {
    // Caught apart so that the message says what is wrong; from_chars would report an empty text
    // only as not being a number.
    if (text.empty()) return std::string("the user id is empty");
    uint64_t id = 0;
    // Reads plain digits: no leading space, no plus or minus sign, no prefix. "123" gives 123,
    // while " 123" and "-5" are errors.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    // Tested before the general error, which would otherwise describe a number as not being one.
    // The largest id that fits is 18446744073709551615, and one more ends here.
    if (error == std::errc::result_out_of_range) return fmt::format("'{}' is too large for a user id", text);
    // The second half catches trailing text: for "12a" from_chars succeeds with 12 but stops at
    // the "a", short of the end.
    if (error != std::errc() || end != text.data() + text.size()) {
        return fmt::format("'{}' is not a decimal number", text);
    }
    return id;
}

/// A room reply that belongs to the present run of its node. An answer to an earlier run, which may come long after
/// that run gave up, is dropped.
template <class Node>
Platform::RoomHandler ForThisRun(Node* node, void (Node::*handler)(const Platform::RoomReply&)) {
    // `run` is copied when the request is made and compared when the answer comes. This works only
    // if the node raises its counter at every start and reset, before asking. The lambda holds the
    // node as a plain pointer, and the node is also passed beside it.
    return {node, [node, handler, run = node->run](const Platform::RoomReply& reply) {
                if (run == node->run) (node->*handler)(reply);
            }};
}

/// Starts a quick-match search for one mode.
struct JoinQuickMatch : ActionBranchedCallbackNode {
    static void Describe(Type<JoinQuickMatch>& type) { QH_FIELDS(type.Base<ActionCallbackNode>(), gameMode); }

    Status OnExecute() override {
        if (IsRunning()) {
            // Still waiting: the status is returned unchanged and no second search is started.
            if (!IsFinished()) return status;
            GameMetrics::QuickMatchJoined(gameMode.Get());
            return MarkCompleted();
        }
        const GameModeType mode = gameMode.Get();
        // Modes that an earlier search gained through ExpandQuickMatchSearch must not carry over
        // into this one.
        currentSearchModes.Clear();
        // The shared state is written before the platform is asked, so it already describes this
        // search when an answer arrives.
        currentSearchMode = mode;
        currentSearchModes.Add(mode);
        Platform::JoinQuickMatch2({mode}, Completion());
        GameMetrics::QuickMatchStarted(mode);
        return MarkRunning();
    }

    Bindable<GameModeType> gameMode{Shootout};

    /// What every node of the search shares, for the whole process.
    static inline GameModeType currentSearchMode = Shootout;
    // Holds all modes of the search, while currentSearchMode stays at the one it began with;
    // expanding adds only to this list.
    static inline FastList<GameModeType> currentSearchModes;
};

struct CancelQuickMatchSearch : ActionCallbackNode {
    Status OnExecute() override {
        if (IsRunning()) return CompleteIfFinished();
        Platform::CancelQuickMatchSearch(Completion(), true);
        // Reported under the mode that the search was started with, even if others have been added
        // since.
        GameMetrics::QuickMatchCancelled(JoinQuickMatch::currentSearchMode);
        return MarkRunning();
    }
};

/// Adds a mode to the running search, which must be cancelled and queued again for that.
struct ExpandQuickMatchSearch : ActionBranchedCallbackNode {
    static void Describe(Type<ExpandQuickMatchSearch>& type) {
        QH_FIELDS(type.Base<ActionCallbackNode>(), additionalGameMode);
    }

    Status OnExecute() override {
        if (IsRunning()) return CompleteIfFinished();
        // The first of two requests. Completion() is kept for the second one, so the node goes on
        // running after the cancel is answered. The answer's bool is ignored: the search is queued
        // again in either case.
        Platform::CancelQuickMatchSearch({this, [this, asked = ++run](bool) { OnCancelled(asked); }}, false);
        return MarkRunning();
    }

    void OnCancelled(int asked) {
        // The cancel may be answered after a reset or a new start; queueing then would begin a
        // search that nobody waits for.
        if (asked != run || !IsRunning()) return;
        const GameModeType added = additionalGameMode.Get();
        FastList<GameModeType>& modes = JoinQuickMatch::currentSearchModes;
        // Adding Horde to a search for Shootout gives both. A mode that is already in the list
        // changes nothing there, but the search must still be queued again, because it has just
        // been cancelled.
        modes.AddUnique(added);
        Platform::ExpandQuickMatchSearch({modes.Items().begin(), modes.Items().end()}, Completion());
        GameMetrics::QuickMatchExpanded(added);
    }

    void OnReset() override {
        // The base has its own state to reset; the raised counter then makes a pending cancel
        // answer stale.
        ActionCallbackNode::OnReset();
        ++run;
    }

    Bindable<GameModeType> additionalGameMode{Shootout};

    int run = 0;
};

/// After a match has formed, follows the link of the mode that the players agree on: Shootout, Horde, Robbery,
/// QuickDraw, none (the failure link), Deathmatch, Survival. The room's owner queues the room again for it.
struct GetPreferredGameMode : ActionNode {
    // The position is the link's number, so reordering this array would reroute the stored flows.
    // Undefined holds place 4 for the failure link.
    static constexpr GameModeType kLinkModes[] = {Shootout, Horde, Robbery, QuickDraw, Undefined, Deathmatch, Survival};

    static void Describe(Type<GetPreferredGameMode>& type) {
        QH_FIELDS(type.Base<ActionNode>(), saveToGameMode, timeOutSecs);
    }

    Status OnExecute() override {
        if (IsRunning()) {
            if (finished) return MarkCompleted();
            // Running out of time is no failure: the mode has been chosen already, and only the
            // new queueing is unanswered, so the flow goes on with that mode.
            if (Time::Now() > timeOutTime) {
                Log::Error("[GetPreferredGameMode] Timed out waiting for re-enqueue.. starting with: {}",
                           EnumName(preferredMode));
                return MarkCompleted();
            }
            return status;
        }
        // Seven links are needed, numbered 0 to 6, to match kLinkModes.
        if (OutLinks().size() <= 6)
            return FailWith(
                "[GetPreferredGameMode] this action requires connections for each multiplayer game mode + one "
                "failure node");
        ++run;
        finished = false;
        timeOutTime = Time::Now() + timeOutSecs;
        // The fallback for when there are no matched users or they have no mode in common.
        preferredMode = JoinQuickMatch::currentSearchMode;
        if (const Platform::RoomPtr room = Platform::CurrentRoom()) {
            if (!room->matchedUsers.empty()) ChooseAgreedMode(room->matchedUsers);
            // Only the owner queues the room again and has to wait for it. The other players
            // complete in this same execution.
            if (Platform::IsRoomOwner()) {
                Platform::CancelQuickMatchSearch(
                    {this, [this, asked = run](bool success) { OnCancelled(asked, success); }}, true);
                MarkRunning();
            } else {
                MarkCompleted();
            }
        }
        // The mode is final at this point, as the callbacks only set `finished`, so it can be
        // given out before the queueing is answered.
        SaveMode();
        // Without a room the node stays where it is, and starts again next frame.
        return Platform::CurrentRoom() ? status : status = Status::Resting;
    }

    /// The first mode, in the order of the bits, that every matched player searched for. A player without modes, or
    /// a set that has nothing in common with the players before, starts the agreement afresh.
    void ChooseAgreedMode(const std::vector<Online::MatchedUser>& users) {
        // One bit for each mode, as found in the matched user's "game_mode" entry. The values have
        // to stay in step with what the players' searches send.
        static constexpr std::pair<GameModeType, int> kBits[] = {{Shootout, 1}, {Robbery, 2},     {QuickDraw, 4},
                                                                 {Horde, 8},    {Deathmatch, 16}, {Survival, 32}};
        int combined = 0;
        for (const Online::MatchedUser& user : users) {
            const auto entry = user.data.find("game_mode");
            const int bits = entry == user.data.end() ? 0 : entry->second;
            // Users with 9 (Shootout and Horde) and 10 (Robbery and Horde) leave 8, which is
            // Horde. With 1, then 2, then 4, the first two leave 0 and the third starts again,
            // giving 4.
            combined = combined == 0 ? bits : combined & bits;
            std::string modes;
            for (const auto& [mode, bit] : kBits) {
                if (bits & bit) modes += " " + EnumName(mode);
            }
            Log::Error("   User: {} GameModes: {} Bits: {}", user.user.name, modes, bits);
        }
        Log::Error("   GameModeBits = {}", combined);
        // The order of this list settles a tie: a combined value of 12, QuickDraw's 4 and Horde's
        // 8, gives Horde. If no bit is left, preferredMode keeps its fallback.
        for (const GameModeType mode : {Shootout, Robbery, Horde, QuickDraw, Deathmatch, Survival}) {
            // The result is used without a check for the end, so each mode listed in the loop must
            // have an entry in kBits.
            const int bit = std::ranges::find(kBits, mode, &std::pair<GameModeType, int>::first)->second;
            if (combined & bit) {
                preferredMode = mode;
                break;
            }
        }
        Log::Error("[GetPreferredGameMode] Preferred game mode = {}", EnumName(preferredMode));
    }

    void OnCancelled(int asked, bool success) {
        if (asked != run) return;
        // When the cancel failed, or the ownership passed to someone else in the meantime, nothing
        // is queued and the flow goes on with the chosen mode.
        if (!success || !Platform::IsRoomOwner()) {
            finished = true;
            return;
        }
        // Finishes whether or not the queueing worked. The run is compared again because the node
        // may have been reset between the two answers.
        Platform::ReEnqueueQuickMatchSearch({preferredMode}, {this, [this, asked](bool) {
                                                                  if (asked == run) finished = true;
                                                              }});
    }

    void SaveMode() {
        // The output is optional; the links tell the mode as well.
        if (saveToGameMode.IsUnset()) return;
        // The variable gets the enum's name in lower case, so flows that compare it must use that
        // spelling.
        const std::string name = ToLower(EnumName(preferredMode));
        saveToGameMode.Set(name);
        Log::Info("[GetPreferredGameMode] Setting {} to '{}'", saveToGameMode.IsBound() ? saveToGameMode.Text() : name,
                  name);
    }

    void EnumerateExecutableConnections(NodeList& nodes) override {
        // Robbery gives link 2, for example. A mode that is not in the array follows no link at
        // all.
        const auto* link = std::ranges::find(kLinkModes, preferredMode);
        if (link != std::end(kLinkModes)) FollowLink(link - kLinkModes, nodes);
    }

    // Makes the answers to cancel and queueing requests that are still under way stale.
    void OnReset() override { ++run; }

    Bindable<std::string> saveToGameMode{"undefined"};
    float timeOutSecs = 20.0f;

    GameModeType preferredMode = JoinQuickMatch::currentSearchMode;
    bool finished = false;
    float timeOutTime = 0.0f;  ///< game time
    int run = 0;
};

/// Whether the game was launched from an accepted invite to a room that can still be joined.
struct CheckForAcceptedInvite : ActionBranchedNode {
    static void Describe(Type<CheckForAcceptedInvite>& type) {
        QH_FIELDS(type.Base<ActionNode>(), roomID, checkIntroCompleted);
    }

    Status OnExecute() override {
        if (IsRunning()) {
            if (finished) return MarkCompleted();
            if (Time::Real() > timeOutTime) {
                // Answer only records the result, so the status returned below is still running
                // and the node completes on its next execution. Because `finished` is now set,
                // OnRoom drops a reply that comes after all.
                GameVariablesManager::SetRoomJoinError(
                    "The game of the invite did not answer.\n\nPlease check your internet connection!");
                Answer(false);
            }
            return status;
        }
        ++run;
        finished = false;
        const Online::InviteNotification invite = Platform::CheckForAcceptedLaunchInvite();
        // No accepted invite is the ordinary case of a normal launch, so it takes the false branch
        // without setting an error text.
        if (!invite.accepted) return Branch(false);
        // Set before the room has been looked up, so the variable can hold a room that turns out
        // not to be joinable. The branch, not the variable, tells whether to join.
        roomID.Set(invite.roomId);
        timeOutTime = Time::Real() + 10.0f;
        // A false result means that no request is under way, so no reply will come and the node
        // must answer by itself at once.
        if (!Platform::GetJoinableRoomInfo(invite.roomId, ForThisRun(this, &CheckForAcceptedInvite::OnRoom))) {
            GameVariablesManager::SetRoomJoinError("The invite names no game.\n\nAsk your friend for another!");
            return Branch(false);
        }
        return MarkRunning();
    }

    // Each way that an accepted invite leads nowhere is said, for the flow to show.
    void OnRoom(const Platform::RoomReply& reply) {
        // The reply can belong to this very run and still be too late, after the time-out has
        // answered.
        if (finished) return;
        if (reply.IsError() || !reply.payload) {
            GameVariablesManager::SetRoomJoinError("The game of the invite is over.\n\nAsk your friend for another!");
            return Answer(false);
        }
        // A room that exists may still refuse the player; the refusal's own text is then shown.
        if (const auto refusal = Platform::JoinRefusal(*reply.payload)) {
            GameVariablesManager::SetRoomJoinError(*refusal);
            return Answer(false);
        }
        Answer(true);
    }

    void Answer(bool success) {
        // Called from callbacks as well as from OnExecute, so it leaves the status alone; the next
        // execution does the completing.
        wasSuccessful = success;
        finished = true;
    }

    void OnReset() override { ++run; }

    Bindable<std::string> roomID;
    bool checkIntroCompleted = true;

    bool finished = false;
    float timeOutTime = 0.0f;  ///< real time
    int run = 0;
};

/// Joins the room of an invite that is waiting; link 1 when there is none or the join failed, which then says why.
struct CheckForLaunchInvite : ActionBranchedCallbackNode {
    Status OnExecute() override {
        if (IsRunning()) {
            // The text is set once, in the execution that completes the node. A successful join
            // leaves the error text alone.
            if (IsFinished() && !wasSuccessful) GameVariablesManager::SetRoomJoinError(Platform::JoinFailureText());
            return CompleteIfFinished();
        }
        if (!Platform::CheckForGameLaunchingInvite(Completion())) {
            GameVariablesManager::SetRoomJoinError("The invite names no game.\n\nAsk your friend for another!");
            // Set by hand, because the member may still hold the result of an earlier run and
            // would then lead to the wrong link.
            wasSuccessful = false;
            return MarkCompleted();
        }
        return MarkRunning();
    }
};

struct CheckIfLaunchedAsGroup : ActionBranchedNode {
    // Answers at once from a flag of the game manager, without any waiting.
    Status OnExecute() override { return Branch(GameManager::launchedAsGroup); }
};

struct InviteFriend : ActionCallbackNode {
    static void Describe(Type<InviteFriend>& type) { QH_FIELDS(type.Base<ActionCallbackNode>(), userID); }

    Status OnExecute() override {
        if (IsRunning()) return CompleteIfFinished();
        // Parsed only when starting. The id comes as text from the graph, and a bad one fails with
        // its reason before a request is made.
        const auto id = ParseUserId(userID.Get());
        if (const auto* reason = std::get_if<std::string>(&id))
            return FailWith("[InviteFriend] Error inviting friend: {}", *reason);
        Platform::InviteFriend(std::get<uint64_t>(id), Completion());
        return MarkRunning();
    }

    Bindable<std::string> userID;
};

/// Waits for an invite to a room of this game that somebody is in.
struct WaitForInvite : ActionNode {
    static void Describe(Type<WaitForInvite>& type) {
        QH_FIELDS(type.Base<ActionNode>(), roomID, gameMode, roomOwner, delayBetweenQueries);
    }

    void OnGraphStarted() override { receivedInvite = false; }
    // The subscription outlives the node's executions, so it has to be ended when the graph stops,
    // or invites would go on reaching a node that is no longer waiting.
    void OnGraphStoped() override { Unsubscribe(); }
    void OnReset() override { ++run; }

    Status OnExecute() override {
        if (IsRunning()) {
            if (receivedInvite) return MarkCompleted();
            // nextCheckTime is not set at the start, so the first running execution normally asks
            // at once. A restarted node still keeps the distance from the last query of its
            // earlier run.
            if (Time::Now() > nextCheckTime) {
                Platform::CheckForInviteNotifications();
                nextCheckTime = Time::Now() + delayBetweenQueries;
            }
            return status;
        }
        ++run;
        receivedInvite = false;
        // A node that is started again before an invite came is still subscribed; without this it
        // would be subscribed twice.
        Unsubscribe();
        Platform::OnReceivedInvite.Subscribe(this, &WaitForInvite::OnInvite);
        subscribed = true;
        return MarkRunning();
    }

    void OnInvite(const std::string& roomId, bool /*accepted*/) {
        if (receivedInvite) return;
        roomID.Set(roomId);
        // Several invites may be looked up at the same time; the first whose room passes the
        // checks in OnRoom is taken.
        Platform::GetJoinableRoomInfo(roomId, ForThisRun(this, &WaitForInvite::OnRoom));
    }

    void OnRoom(const Platform::RoomReply& reply) {
        // Once one invite has been taken, answers about others change nothing.
        if (receivedInvite || reply.IsError() || !reply.payload) return;
        const Online::Room& room = *reply.payload;
        // Invites to rooms of other applications arrive here as well and are passed over while the
        // wait goes on.
        if (room.applicationId != Platform::AppID()) return;
        // An old invite can point to a room that everybody has left. The owner check also protects
        // the uses of its name below.
        if (!room.owner || room.users.empty()) {
            Log::Error("[WaitForInvite] IGNORING OLD INVITE:  UserCount = {} Owner: {}", room.users.size(),
                       room.owner ? room.owner->name : "N/A");
            return;
        }
        // Replaces the id that OnInvite wrote, which by now may come from a later invite than the
        // one whose room has been answered.
        roomID.Set(std::to_string(room.id));
        roomOwner.Set(room.owner->name);
        gameMode.Set(Platform::GetRoomGameMode(&room));
        Log::Info("[WaitForInvite] Invite received from {} | {} | {}", room.owner->name, room.id,
                  EnumName(gameMode.Get()));
        GameMetrics::InviteReceived(gameMode.Get(), static_cast<int>(room.maxUsers));
        // Ends the wait: further invites and replies are ignored, and the next execution completes
        // the node.
        receivedInvite = true;
        Unsubscribe();
    }

    void Unsubscribe() {
        // The flag is cleared and tested in one step, so this may be called at any time and any
        // number of times.
        if (std::exchange(subscribed, false)) Platform::OnReceivedInvite.Unsubscribe(this, &WaitForInvite::OnInvite);
    }

    Bindable<std::string> roomID;
    Bindable<GameModeType> gameMode{Shootout};
    Bindable<std::string> roomOwner;
    float delayBetweenQueries = 5.0f;

    bool subscribed = false;
    bool receivedInvite = false;
    float nextCheckTime = 0.0f;  ///< game time
    int run = 0;
};

/// Link 0 once a user is signed in, link 1 when none is after the time-out.
struct WaitForPlatformInit : ActionBranchedNode {
    static void Describe(Type<WaitForPlatformInit>& type) { QH_FIELDS(type.Base<ActionNode>(), timeOutSecs); }

    Status OnExecute() override {
        if (!IsRunning()) {
            // The first execution only starts the clock; the user is looked for from the second
            // one on, even if already signed in.
            startTime = Time::Real();
            return MarkRunning();
        }
        // Asked before the time, so a user who signs in just as the time runs out still counts as
        // signed in.
        if (Platform::CurrentUser()) return Branch(true);
        if (Time::Real() - startTime >= timeOutSecs) return Branch(false);
        return status;
    }

    float timeOutSecs = 10.0f;

    float startTime = 0.0f;  ///< real time
};

}  // namespace

void RegisterQuickMatchNodes() {
    // As the types are hidden in the unnamed namespace, a new node has to be added to this list to
    // be registered.
    RegisterNodes<JoinQuickMatch, CancelQuickMatchSearch, ExpandQuickMatchSearch, GetPreferredGameMode,
                  CheckForAcceptedInvite, CheckForLaunchInvite, CheckIfLaunchedAsGroup, InviteFriend, WaitForInvite,
                  WaitForPlatformInit>();
}

}  // namespace qh::ActionFlowData
