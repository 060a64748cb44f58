/*
 * Flow nodes that open, find, join, leave and inspect platform rooms and networking rooms, and
 * that take the client online or offline. The nodes that wait for an answer send their request on
 * the first OnExecute, hand over Completion(), and look for the outcome on later calls while their
 * status is running. Branching nodes then choose the out link from the result. Nodes pass data to
 * one another through bindable parameters and through shared state of GameManager, NetManager and
 * GameVariablesManager, such as the pending launch destination and the room join error. The
 * function at the end registers the node types by name with the flow system.
 */
#include <charconv>

#include "engine/base/enum.h"
#include "engine/net/network.h"
#include "engine/render/text/text_mesh.h"
#include "engine/scene/loading/scenes.h"
#include "engine/scene/time.h"
#include "game/app/game_manager.h"
#include "game/app/game_metrics.h"
#include "game/app/game_versions.h"
#include "game/avatar/avatar_player.h"
#include "game/flow/action_flow.h"
#include "game/flow/node_kinds.h"
#include "game/flow/nodes/registration.h"
#include "game/match/game_variables_manager.h"
#include "game/match/spawning/spawn_manager.h"
#include "game/match/triggers/event_launcher.h"
#include "game/net/net_manager.h"
#include "game/platform/platform.h"

namespace qh::ActionFlowData {
namespace {

using enum GameModeType;

/// The id of a platform room, or why the text is none.
std::variant<uint64_t, std::string> ParseRoomId(std::string_view text) {
    // Empty text gets its own reason, since the messages further down quote the text and would
    // show only a pair of quotes.
    if (text.empty()) return std::string("the room id is empty");
    uint64_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    // 18446744073709551615 is the largest id that passes; one more is out of range. This has to be
    // told apart before the next test, which would call such a text not a number although it is
    // all digits.
    if (error == std::errc::result_out_of_range) return fmt::format("'{}' is too large for a room id", text);
    // from_chars stops at the first character that is no digit and still reports success, so
    // "12ab" gives 12 with `end` at the "a". Comparing `end` with the end of the text refuses it.
    // A leading space, plus or minus sign fails in from_chars itself, as the type is unsigned.
    if (error != std::errc() || end != text.data() + text.size()) {
        return fmt::format("'{}' is not a decimal number", text);
    }
    return id;
}

/// A parameter that content set to no variable and that holds nothing.
bool IsNoneAndEmpty(const Bindable<std::string>& parameter) {
    // Both conditions must hold. An unset parameter that holds text passes as usable, and so does
    // a set one whose text is empty at the moment.
    return parameter.IsUnset() && parameter.Get().empty();
}

// Stricter than IsNoneAndEmpty: either condition alone is enough, so an unset parameter counts as
// having no text even when it holds some.
bool HasNoText(const Bindable<std::string>& parameter) {
    return parameter.IsUnset() || parameter.Get().empty();
}

/// Whether a launch link is waiting to take the player to this level and mode.
bool IsPendingDestination(const std::string& levelName, GameModeType mode) {
    // Level and mode must both match exactly, and a room must be named. A search for another level
    // therefore leaves the destination waiting for its own search. FindRoom and FindEvent clear
    // the data once they have used it.
    return GameManager::RichPresenceSceneName == levelName && GameManager::RichPresenceGameMode == mode &&
           !GameManager::RichPresenceRoomName.empty();
}

/// Opens a platform room for a new match. A server that never answers is told to the player once a run.
struct CreateGame : ActionBranchedCallbackNode {
    // Lists what content may set. `startTime` and `timedOut` belong to one run and are reset by
    // OnExecute.
    static void Describe(Type<CreateGame>& type) {
        QH_FIELDS(type.Base<ActionCallbackNode>(), gameMode, isPublic, maxPlayers, timeOutSecs, timeOutActions);
    }

    // The first call sends the request and later calls poll for the answer. Passing the time limit
    // does not end the node: it reports the delay, stays running, and still completes if the
    // answer comes late.
    Status OnExecute() override {
        if (IsRunning()) {
            // Tested before the time limit, so an answer that arrives in the same frame as the
            // deadline wins and no error is shown.
            if (IsFinished()) return MarkCompleted();
            CheckTimeOut();
            return status;
        }
        const GameModeType mode = gameMode.Get();
        int players = maxPlayers.Get();
        // A request for 3 players becomes 4 in Horde and Survival. Other counts stay as they are,
        // and 3 stays 3 in the other modes.
        if (players == 3 && (mode == Horde || mode == Survival)) players = 4;
        const RoomPrivacy privacy = isPublic.Get() ? RoomPrivacy::Public : RoomPrivacy::FriendsOnly;
        // Real time keeps a slowed or paused game clock from stretching the wait.
        startTime = Time::Real();
        // Cleared for each run, so that a node executed again can report a time-out again.
        timedOut = false;
        Platform::CreateRoom2({mode}, privacy, players, Completion());
        GameMetrics::MatchCreated(mode, static_cast<int>(privacy), maxPlayers.Get());
        return MarkRunning();
    }

    // Returns early when the delay was already reported, when the limit is zero or negative, which
    // turns the check off, or while the limit is not yet passed. With 20 s, nothing happens at
    // exactly 20.0 and the report comes at the first call after it.
    void CheckTimeOut() {
        if (timedOut || timeOutSecs <= 0.0f || Time::Real() - startTime <= timeOutSecs) return;
        const RoomClient& net = Network::Client();
        // Read once, so that the log, the metrics and the message to the player all describe the
        // same connection state. It decides whether the player is told to check the internet
        // connection.
        const bool ready = net.IsConnectedAndReady();
        Log::Error("[CreateGame] Timed out creating game: {}|{} Server: {}|{}", EnumName(gameMode.Get()),
                   ToText(isPublic.Get()), ToText(ready), EnumName(net.State()));
        GameMetrics::CreateGameTimeout(gameMode.Get(), ready, static_cast<int>(net.State()));
        GameVariablesManager::SetRoomJoinError(
            ready ? "Could not create game.\n\nPlease try again later!"
                  : "Could not create game.\n\nPlease check your internet connection and try again later!");
        // An optional second flow, which runs beside this one; this node goes on waiting for its
        // answer.
        if (timeOutActions) timeOutActions->StartActions();
        timedOut = true;
    }

    Bindable<GameModeType> gameMode{Shootout};
    Bindable<bool> isPublic{true};
    Bindable<int> maxPlayers{4};
    float timeOutSecs = 20.0f;
    Ref<ActionFlow> timeOutActions;

    float startTime = 0.0f;  ///< real time
    bool timedOut = false;
};

/// What FindRoom and FindEvent share: a search that completes or times out on the game clock.
struct RoomSearch : ActionBranchedCallbackNode {
    // A finished call is looked at before the deadline, so a room found in the last frame still
    // counts.
    Status WaitForRoom(std::string_view timeOutError) {
        if (IsFinished()) return MarkCompleted();
        if (Time::Now() > timeOutTime) {
            Log::Error("{}", timeOutError);
            // The node completes rather than fails, so the flow goes on; the false result is what
            // sets a time-out apart from a room that was found.
            wasSuccessful = false;
            return MarkCompleted();
        }
        return status;
    }

    /// The call's answer decides between waiting and halting the flow.
    Status Searched(bool sent) { return sent ? MarkRunning() : MarkError(); }

    // NetManager takes the mode as the name of its enum value, so both searches convert it here.
    // FindEvent may change `gameMode` first, so the text is made at the time of the call.
    std::string ModeText() const { return EnumName(gameMode.Get()); }

    Bindable<std::string> levelName;
    Bindable<GameModeType> gameMode{Undefined};
    Bindable<int> maxPlayers{4};
    Bindable<bool> findFriends{true};
    // Unlike in CreateGame, zero does not turn the limit off: the deadline is then the start time,
    // and the search gives up as soon as the game clock has moved on without an answer.
    float timeOutSecs = 20.0f;

    float timeOutTime = 0.0f;  ///< game time
};

// Expects a type whose base is already described. Each caller does that first, which lets
// FindEvent add its station field in between.
template <class T>
void DescribeSearch(Type<T>& type) {
    QH_FIELDS(type, levelName, gameMode, maxPlayers, findFriends, timeOutSecs);
}

/// Finds or makes a networking room for a level and mode.
struct FindRoom : RoomSearch {
    static void Describe(Type<FindRoom>& type) { DescribeSearch(type.Base<ActionCallbackNode>()); }

    // Sends one of two requests: a join by name when a launch link waits for this level and mode,
    // otherwise an ordinary search. Either way the first call returns running or an error, and
    // WaitForRoom handles the calls after it.
    Status OnExecute() override {
        if (IsRunning()) return WaitForRoom("[FindRoom] Timed out waiting for find room!");
        if (IsNoneAndEmpty(levelName)) {
            Log::Error("[FindRoom] Error - invalid room level");
            return MarkError();
        }
        timeOutTime = Time::Now() + timeOutSecs;
        const std::string level = levelName.Get();
        if (IsPendingDestination(level, gameMode.Get())) {
            // The room name must be read before the data is cleared below. The `false` stands
            // where FindEvent passes whether its station is private.
            const bool sent = NetManager::JoinNamedEvent(GameManager::RichPresenceRoomName, level, maxPlayers.Get(),
                                                         ModeText(), false, Completion());
            // Cleared even when the request could not be sent, so the link is used once and the
            // next search for this level is an ordinary one.
            GameManager::RichPresenceClearData();
            return Searched(sent);
        }
        return Searched(NetManager::FindRoom(level, ModeText(), maxPlayers.Get(), findFriends.Get(), Completion()));
    }
};

/// The same for a hub station, whose players go together.
struct FindEvent : RoomSearch {
    static void Describe(Type<FindEvent>& type) {
        DescribeSearch(type.Base<ActionCallbackNode>().Field("eventLauncher", &FindEvent::eventLauncher));
    }

    // The comparison is exact, including case: "Courthouse_Horde" is found and "courthouse_horde"
    // is not. A level outside the table gives nullopt, and the caller then keeps the mode that
    // content set.
    static std::optional<GameModeType> ModeOfLevel(std::string_view level) {
        // The views point at string literals, which live as long as the program, so the table can
        // be static and is built only once.
        static const std::pair<std::string_view, GameModeType> kLevels[] = {
            {"fort_shootout", Shootout},  {"forest_shootout", Shootout}, {"alpine_dm", Deathmatch},
            {"trainyard_dm", Deathmatch}, {"distillery_dm", Deathmatch}, {"spooky_dm", Deathmatch},
            {"mines_dm", Deathmatch},     {"canyon_dm", Deathmatch},     {"Courthouse_Horde", Horde},
            {"saloon_horde", Horde},      {"theater_horde", Horde},      {"spookytown_horde", Horde},
            {"fort_survival", Survival},  {"canyon_survival", Survival}, {"alpine_survival", Survival},
        };
        for (const auto& [name, mode] : kLevels) {
            if (name == level) return mode;
        }
        return std::nullopt;
    }

    // Chooses between a named room and a search. A waiting launch link or a group launch leads to
    // a named room, so that everyone concerned arrives in the same one; a player who launched
    // alone from a public station is matched through FindRoom.
    Status OnExecute() override {
        if (IsRunning()) return WaitForRoom("[FindEvent] Timed out waiting for find room!");
        if (!eventLauncher) {
            Log::Error("[FindEvent] Error - invalid event launcher");
            return MarkError();
        }
        if (IsNoneAndEmpty(levelName)) {
            Log::Error("[FindEvent] Error - invalid room level");
            return MarkError();
        }
        const std::string level = levelName.Get();
        // The level decides the mode where it is known: "alpine_dm" gives Deathmatch even if
        // content says Shootout. This must come before the destination check and the requests
        // below, which all read `gameMode`.
        if (const auto mode = ModeOfLevel(level)) gameMode.Set(*mode);
        timeOutTime = Time::Now() + timeOutSecs;

        // A destination chosen outside the game names its room, whoever the station launched last.
        const bool pending = IsPendingDestination(level, gameMode.Get());
        if (!eventLauncher->LaunchesTogether() && !pending) {
            return Searched(NetManager::FindRoom(level, ModeText(), maxPlayers.Get(), findFriends.Get(), Completion()));
        }
        // A copy, so clearing the launch data further down does not touch the name in use. The
        // launch link takes precedence over the station's own room id.
        const std::string room = pending ? GameManager::RichPresenceRoomName : eventLauncher->GetRoomGUID();
        const bool sent = NetManager::JoinNamedEvent(room, level, maxPlayers.Get(), ModeText(),
                                                     eventLauncher->IsPrivate(), Completion());
        // Only a destination that was used is cleared. One that names another level or mode stays
        // for the search it belongs to.
        if (pending) GameManager::RichPresenceClearData();
        return Searched(sent);
    }

    Ref<EventLauncher> eventLauncher;
};

/// Joins a platform room by its id, such as that of an accepted invite. It goes on whether or not that worked.
struct JoinGame : ActionCallbackNode {
    static void Describe(Type<JoinGame>& type) { QH_FIELDS(type.Base<ActionCallbackNode>(), roomID, joinFromInvite); }

    // Text that is no valid id fails the node before anything is sent. After that, both a joined
    // and a refused room end in the same completion.
    Status OnExecute() override {
        if (IsRunning()) return CompleteIfFinished();
        const auto id = ParseRoomId(roomID.Get());
        if (const auto* reason = std::get_if<std::string>(&id))
            return FailWith("[JoinGame] Error joining game/room: {}", *reason);
        Platform::JoinRoom(std::get<uint64_t>(id), Completion());
        // Counted when the request goes out, not when the join succeeds. The node has no mode of
        // its own to report, hence Undefined.
        if (joinFromInvite) GameMetrics::InviteJoined(Undefined);
        return MarkRunning();
    }

    Bindable<std::string> roomID;
    bool joinFromInvite = true;
};

/// Asks after a platform room before the player sets out for it, so that a room that would refuse them (another
/// build, full, or its match under way) costs them nothing: link 0 when it may be joined, link 1 with the reason in
/// the room join error. Gives up after 10 s of real time without an answer.
struct CheckRoomJoinable : ActionBranchedCallbackNode {
    static void Describe(Type<CheckRoomJoinable>& type) { QH_FIELDS(type.Base<ActionCallbackNode>(), roomID); }

    // Two things can end the wait: the platform's reply through OnRoom, or the deadline through
    // Refuse. Both write the reason before they call the same completion.
    Status OnExecute() override {
        if (IsRunning()) {
            // An answer that is already in is left alone, so the time-out text cannot replace the
            // platform's reason. Refuse runs the completion with false, which lets the next line
            // end the node.
            if (!IsFinished() && Time::Real() > timeOutTime) Refuse(answer, "Could not find the game.");
            return CompleteIfFinished();
        }
        const auto id = ParseRoomId(roomID.Get());
        if (const auto* reason = std::get_if<std::string>(&id)) {
            return FailWith("[CheckRoomJoinable] Error checking game/room: {}", *reason);
        }
        timeOutTime = Time::Real() + 10.0f;
        // Kept in a member because the deadline check on a later call needs the very callback that
        // the reply uses.
        answer = Completion();
        // The lambda holds its own copy of the callback and does not read the member, so a run
        // that replaces `answer` does not change where this reply goes.
        Platform::GetJoinableRoomInfo(
            std::get<uint64_t>(id), {this, [done = answer](const Platform::RoomReply& reply) { OnRoom(reply, done); }});
        return MarkRunning();
    }

    // An error or an empty reply means the room is gone. Otherwise JoinRefusal gives a reason or
    // nothing, and having no reason is what makes the room joinable.
    static void OnRoom(const Platform::RoomReply& reply, const Callback<bool>& done) {
        if (reply.IsError() || !reply.payload) return Refuse(done, "That game is over.");
        const auto refusal = Platform::JoinRefusal(*reply.payload);
        // The refusal is shown as it comes, without the advice that Refuse adds. It is set before
        // `done`, so that the text is there when the flow follows link 1.
        if (refusal) GameVariablesManager::SetRoomJoinError(*refusal);
        done(!refusal);
    }

    // Sets the message, then answers false. "That game is over." becomes that sentence, an empty
    // line and "Join another room!".
    static void Refuse(const Callback<bool>& done, std::string_view why) {
        GameVariablesManager::SetRoomJoinError(fmt::format("{}\n\nJoin another room!", why));
        done(false);
    }

    Bindable<std::string> roomID;

    Callback<bool> answer;
    float timeOutTime = 0.0f;  ///< real time
};

/// Joins or makes a named networking room, and goes on at once.
struct JoinRoom : ActionNode {
    static void Describe(Type<JoinRoom>& type) { QH_FIELDS(type.Base<ActionNode>(), roomName, maxPlayers); }

    // The name has to come from a parameter that is set, as HasNoText refuses an unset one even if
    // it holds text.
    Status OnExecute() override {
        if (HasNoText(roomName)) return FailWith("[JoinRoom] Error - invalid room name");
        // No completion is passed, so this node does not learn whether the join worked. A flow
        // that depends on being in the room must check that in a later node.
        NetManager::JoinNamedRoom(roomName.Get(), maxPlayers.Get(), "");
        return MarkCompleted();
    }

    Bindable<std::string> roomName;
    Bindable<int> maxPlayers{4};
};

/// What the three station nodes share: the station, which content must name.
struct StationNode : ActionNode {
    Ref<EventLauncher> eventLauncher;

    // Fails before `act` runs when no station is named. What `act` did is not reported: the node
    // completes even if the action found nothing to do.
    Status Drive(std::string_view missingError, const std::function<void(EventLauncher&)>& act) {
        if (!eventLauncher) return FailWith("{}", missingError);
        act(*eventLauncher);
        return MarkCompleted();
    }
};

// Describes the inherited station field for the nodes derived from StationNode. The `template`
// keyword is required because the type of `type` depends on T.
template <class T>
void DescribeStation(Type<T>& type) {
    QH_FIELDS(type.template Base<ActionNode>(), eventLauncher);
}

// Puts the local player's avatar into the station's event. Without a local avatar nobody joins,
// and the flow still goes on.
struct JoinEvent : StationNode {
    static void Describe(Type<JoinEvent>& type) { DescribeStation(type); }

    Status OnExecute() override {
        return Drive("[JoinEvent] EventLauncher not specified!", [](EventLauncher& station) {
            if (const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar()) station.JoinEvent(local);
        });
    }
};

// The counterpart of JoinEvent, with the same rule: without a local avatar it does nothing and
// completes.
struct LeaveEvent : StationNode {
    static void Describe(Type<LeaveEvent>& type) { DescribeStation(type); }

    Status OnExecute() override {
        return Drive("[LeaveEvent] EventLauncher not specified!", [](EventLauncher& station) {
            if (const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar()) station.LeaveEvent(local);
        });
    }
};

struct LaunchEvent : StationNode {
    static void Describe(Type<LaunchEvent>& type) { DescribeStation(type); }

    Status OnExecute() override {
        return Drive("[LaunchEvent] EventLauncher not specified!", [](EventLauncher& station) {
            // A station that cannot launch yet is passed over without an error, and the node
            // completes all the same. The flow cannot tell from this node whether a launch took
            // place.
            if (station.CanLaunch()) station.LaunchEvent();
        });
    }
};

/// Link 0 when the station's last launch goes to a room of its own (several stood at it together, or it is private),
/// link 1 when it took one player alone from a public station.
struct CheckLaunchedTogether : ActionBranchedNode {
    static void Describe(Type<CheckLaunchedTogether>& type) { QH_FIELDS(type.Base<ActionNode>(), eventLauncher); }

    Status OnExecute() override {
        if (!eventLauncher) return FailWith("[CheckLaunchedTogether] EventLauncher not specified!");
        return Branch(eventLauncher->LaunchesTogether());
    }

    Ref<EventLauncher> eventLauncher;
};

/// Makes the spawn points under a parent those of a station's event.
struct PrepTownEvent : ActionNode {
    static void Describe(Type<PrepTownEvent>& type) {
        QH_FIELDS(type.Base<ActionNode>(), startingEventSpawnGroup, eventSpawnPointParent);
    }

    Status OnExecute() override {
        // A missing parent stops here, so the spawn points set earlier are not replaced by none.
        if (!eventSpawnPointParent) return FailWith("[PrepTownEvent] eventSpawnPointParent not specified!");
        SpawnManager::SetEventSpawns(startingEventSpawnGroup, eventSpawnPointParent);
        return MarkCompleted();
    }

    SpawnGroup startingEventSpawnGroup = SpawnGroup::Spectator;
    Ref<Object> eventSpawnPointParent;
};

/// Reads the platform room's mode, in lower case.
struct QueryGameMode : ActionNode {
    static void Describe(Type<QueryGameMode>& type) { QH_FIELDS(type.Base<ActionNode>(), gameMode); }

    Status OnExecute() override {
        const GameModeType mode = Platform::GetRoomGameMode(Platform::CurrentRoom().get());
        // Written only for a known mode; with Undefined the variable keeps its former text. Lower
        // case matters to whatever compares it: Horde is written as "horde".
        if (mode != Undefined) gameMode.Set(ToLower(EnumName(mode)));
        return MarkCompleted();
    }

    Bindable<std::string> gameMode;
};

/// Writes the level that the networking room plays into `levelName`, once it has gone on from the level it was made
/// for; otherwise leaves it as it is.
struct GetRoomLevel : ActionNode {
    static void Describe(Type<GetRoomLevel>& type) { QH_FIELDS(type.Base<ActionNode>(), levelName); }

    // Being outside a room, having no level property and naming an unknown scene all complete
    // without touching `levelName`, so the caller can fill it with a default beforehand.
    Status OnExecute() override {
        if (!Network::InRoom()) return MarkCompleted();
        const std::optional<std::string> level =
            FindProperty<std::string>(Network::Client().Room().properties, NetManager::LEVEL_PROP);
        // The property comes from the room, so the name is checked against the scenes this client
        // has before a later node tries to load it.
        if (level && Scenes::Exists(*level)) levelName.Set(*level);
        return MarkCompleted();
    }

    Bindable<std::string> levelName;
};

// Leaves the platform room and waits for the answer; LeaveRoom below acts on the networking room
// instead. Success and failure lead on the same way.
struct LeaveGame : ActionCallbackNode {
    Status OnExecute() override {
        if (IsRunning()) return CompleteIfFinished();
        Platform::LeaveRoom(Completion());
        return MarkRunning();
    }
};

// Leaves the networking room and, if a scene is named, starts loading it. It completes in the same
// call without waiting for the leave to be confirmed; LeaveTown is the node that waits.
struct LeaveRoom : ActionNode {
    static void Describe(Type<LeaveRoom>& type) { QH_FIELDS(type.Base<ActionNode>(), disconnect, sceneName); }

    Status OnExecute() override {
        NetManager::LeaveRoom(disconnect);
        if (const std::string scene = sceneName.Get(); !scene.empty()) {
            Log::Info("---------------------------------------------------\n[LoadScene] = {}", scene);
            GameManager::LoadLevel(scene);
        }
        return MarkCompleted();
    }

    bool disconnect = false;
    Bindable<std::string> sceneName;
};

/// Leaves the hub's room once, and goes on when the client is back on the master server.
struct LeaveTown : ActionNode {
    // Without this reset, a second run of the flow would find the flag still set, never ask to
    // leave, and wait in the room for good.
    void OnGraphStarted() override { leftRoom = false; }

    // Passes through up to three states over repeated calls: in the room, where the leave is sent
    // once; out of it but not yet ready, where it waits; and ready, where it completes. A client
    // that was in no room to begin with skips the first and leaves the flags alone.
    Status OnExecute() override {
        if (Network::InRoom()) {
            // exchange sets the flag and returns its old value, so only the first call in the room
            // gets inside although the node runs repeatedly.
            if (!std::exchange(leftRoom, true)) {
                // Both flags are set before the leave request, so that they already hold when the
                // client reacts to it.
                NetManager::ignoreReconnectToMaster = NetManager::ignoreJoinedRoom = true;
                Network::Client().LeaveRoom();
                GameManager::IsLoadingFromTown = true;
            }
            return MarkWaiting();
        }
        return Network::Client().IsConnectedAndReady() ? MarkCompleted() : MarkWaiting();
    }

    bool leftRoom = false;
};

struct LockRoom : ActionCallbackNode {
    static void Describe(Type<LockRoom>& type) { QH_FIELDS(type.Base<ActionCallbackNode>(), currentGameMode, locked); }

    Status OnExecute() override {
        if (IsRunning()) return CompleteIfFinished();
        // QuickDraw rooms are left as they are: the node completes at once and sends no request,
        // whatever `locked` says.
        if (currentGameMode.Get() == QuickDraw) return MarkCompleted();
        Platform::SetRoomLockStatus2(locked, Completion());
        return MarkRunning();
    }

    Bindable<GameModeType> currentGameMode{Shootout};
    bool locked = true;
};

// Changes the platform room's privacy and waits for the answer; being a branched callback node, it
// lets the flow tell success from failure.
struct ChangeGamePrivacy : ActionBranchedCallbackNode {
    static void Describe(Type<ChangeGamePrivacy>& type) { QH_FIELDS(type.Base<ActionCallbackNode>(), privacy); }

    Status OnExecute() override {
        if (IsRunning()) return CompleteIfFinished();
        Platform::SetRoomPrivacyMode(privacy.Get(), Completion());
        return MarkRunning();
    }

    Bindable<RoomPrivacy> privacy{RoomPrivacy::Public};
};

// Answers at once, without a callback. It builds on the callback node for the branching, by
// writing `wasSuccessful` itself. Having no current room counts as not being the owner.
struct IsRoomOwner : ActionBranchedCallbackNode {
    Status OnExecute() override {
        wasSuccessful = Platform::CurrentRoom() && Platform::IsRoomOwner();
        return MarkCompleted();
    }
};

/// Link 0 when the room is full, link 1 when it is not.
struct CheckRoomFull : ActionNode {
    static void Describe(Type<CheckRoomFull>& type) { QH_FIELDS(type.Base<ActionNode>(), currentGameMode); }

    Status OnExecute() override {
        const GameModeType mode = currentGameMode.Get();
        // These modes count as full from the second player on: 1 player is not full, 2 are. The
        // other modes go by the networking room's own limit.
        const bool fewSeats = mode == QuickDraw || mode == Horde || mode == Survival;
        isFull = fewSeats ? NetManager::GetPlayerCount() > 1 : NetManager::IsRoomFull();
        Log::Warning("[CheckRoomFull] Room: {} IsFull = {}", NetManager::GetRoomName(), ToText(isFull));
        return MarkCompleted();
    }

    void EnumerateExecutableConnections(NodeList& nodes) override {
        // Exactly two links are needed, because the result is used as a link index. With any other
        // number the node fails and follows none.
        if (OutLinks().size() != 2) {
            status = Status::Failure;
            return;
        }
        FollowLink(isFull ? 0 : 1, nodes);
    }

    Bindable<GameModeType> currentGameMode{Shootout};
    bool isFull = false;
};

struct CheckPlayerCount : ActionBranchedNode {
    static void Describe(Type<CheckPlayerCount>& type) { QH_FIELDS(type.Base<ActionNode>(), minPlayerCount); }

    // The room is tested first, so outside one the answer is link 1 and the count is not asked
    // for. With the default of 2, one player takes link 1 and two take link 0.
    Status OnExecute() override { return Branch(Network::InRoom() && NetManager::GetPlayerCount() >= minPlayerCount); }

    int minPlayerCount = 2;
};

/// Waits until every player of the room has an avatar here, or has spawned.
struct WaitForPlayers : ActionNode {
    static void Describe(Type<WaitForPlayers>& type) { QH_FIELDS(type.Base<ActionNode>(), waitUntilSpawned); }

    Status OnExecute() override {
        // The first call only starts the wait, so the counts are first compared on the second
        // call, even if everyone is already there.
        if (!IsRunning()) return MarkRunning();
        const int count = waitUntilSpawned ? AvatarPlayer::GetNumPlayersSpawned() : AvatarPlayer::GetNumPlayers();
        // "At least" rather than "equal" keeps the flow from hanging when there are more avatars
        // than players: 3 avatars for 2 players completes.
        return count >= NetManager::GetPlayerCount() ? MarkCompleted() : status;
    }

    bool waitUntilSpawned = false;
};

/// Tried again each frame until the avatar is made.
struct DropInPlayer : ActionNode {
    Status OnExecute() override { return CompleteIf(NetManager::DropInNetworkPlayer(false)); }
};

// Asked for once and not tried again, unlike DropInPlayer, as the call gives no result that this
// node looks at.
struct DropInVoipPlayer : ActionNode {
    Status OnExecute() override {
        NetManager::DropInVoipPlayer();
        return MarkCompleted();
    }
};

/// Link 0 once online, link 1 when that timed out.
struct TakeNetworkOnline : ActionBranchedCallbackNode {
    static void Describe(Type<TakeNetworkOnline>& type) { QH_FIELDS(type.Base<ActionCallbackNode>(), timeOutSecs); }

    // The limit is handed to TakeOnline, which answers through the completion; the node keeps no
    // deadline of its own.
    Status OnExecute() override {
        if (IsRunning()) return CompleteIfFinished();
        NetManager::TakeOnline(timeOutSecs, Completion());
        return MarkRunning();
    }

    float timeOutSecs = 15.0f;
};

struct TakeNetworkOffline : ActionCallbackNode {
    static void Describe(Type<TakeNetworkOffline>& type) {
        QH_FIELDS(type.Base<ActionCallbackNode>(), timeOutSecs, disconnect);
    }

    Status OnExecute() override {
        if (IsRunning()) return CompleteIfFinished();
        NetManager::TakeOffline(Completion());
        return MarkRunning();
    }

    float timeOutSecs = 15.0f;  ///< not needed: going offline answers at once
    bool disconnect = false;    ///< going offline always ends the connection
};

// Serves both ways: content places one node with `paused` on and another with it off.
struct PauseNetwork : ActionNode {
    static void Describe(Type<PauseNetwork>& type) { QH_FIELDS(type.Base<ActionNode>(), paused); }

    Status OnExecute() override {
        NetManager::PauseNetworking(paused);
        return MarkCompleted();
    }

    bool paused = true;
};

struct EnableNetworkFriends : ActionNode {
    static void Describe(Type<EnableNetworkFriends>& type) { QH_FIELDS(type.Base<ActionNode>(), enabled, delaySecs); }

    Status OnExecute() override {
        NetManager::EnableFriendsRoomsQuery(enabled, delaySecs);
        return MarkCompleted();
    }

    bool enabled = true;
    float delaySecs = 6.0f;
};

struct EnablePingUpdates : ActionNode {
    static void Describe(Type<EnablePingUpdates>& type) { QH_FIELDS(type.Base<ActionNode>(), enabled); }

    Status OnExecute() override {
        // A setting shared by the whole client. It outlasts this flow and holds until something
        // sets it again.
        NetManager::EnablePingUpdates = enabled;
        return MarkCompleted();
    }

    bool enabled = true;
};

struct SetGameVersion : ActionNode {
    static void Describe(Type<SetGameVersion>& type) { QH_FIELDS(type.Base<ActionNode>(), textMesh); }

    Status OnExecute() override {
        if (const Ref<TextMesh> text = textMesh.Get()) {
            text->SetText(GameVersions::GetVersionInfo());
        } else {
            // A missing text object is logged but does not stop the flow, since only the version
            // display depends on it.
            Log::Error("[SetGameVersion] No text object is assigned on {}", Agent().Name());
        }
        return MarkCompleted();
    }

    Bindable<Ref<TextMesh>> textMesh;
};

}  // namespace

// A node struct must be listed here to be registered; declaring it above is not enough. RoomSearch
// and StationNode are left out because they only serve as bases.
void RegisterConnectionNodes() {
    RegisterNodes<CreateGame, FindRoom, FindEvent, JoinGame, CheckRoomJoinable, JoinRoom, JoinEvent, LeaveEvent,
                  LaunchEvent, CheckLaunchedTogether, PrepTownEvent, QueryGameMode, GetRoomLevel, LeaveGame, LeaveRoom,
                  LeaveTown, LockRoom, ChangeGamePrivacy, IsRoomOwner, CheckRoomFull, CheckPlayerCount, WaitForPlayers,
                  DropInPlayer, DropInVoipPlayer, TakeNetworkOnline, TakeNetworkOffline, PauseNetwork,
                  EnableNetworkFriends, EnablePingUpdates, SetGameVersion>();
}

}  // namespace qh::ActionFlowData
