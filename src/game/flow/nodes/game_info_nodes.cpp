/*
 * Moves match settings between flow graphs, the platform room and the shared game variables. The
 * Set nodes share GameInfoWriter, by which the room owner sends text entries to the room; the Get
 * nodes share GameInfoReader, which reads entries under the same keys back on each client.
 * SettingOf decides for both which extra setting a mode carries, so the two sides stay in step.
 * The remaining nodes mark or test a started match, sync preferences from the master, step the
 * next map panel, and pick up the players' choice of next map when a level starts.
 */
#include "engine/base/enum.h"
#include "engine/base/math/random.h"
#include "engine/base/text/format.h"
#include "engine/base/text/text.h"
#include "engine/net/network.h"
#include "game/app/game_metrics.h"
#include "game/flow/node_kinds.h"
#include "game/flow/nodes/registration.h"
#include "game/match/game_variables_manager.h"
#include "game/platform/platform.h"
#include "game/ui/match/ui_next_map.h"

namespace qh::ActionFlowData {
namespace {

using enum GameModeType;

/// The one setting of a mode that travels besides the time limit and the level.
enum class ModeSetting { None, KillCount, FriendlyFire, KillsPerArea };

// Used by the writer, the reader and CheckNextMapEnabled, so a mode added here changes what is
// sent and what is read together. Horde gives FriendlyFire, so its room entries include
// "friendlyfire" and "timelimit". A mode not named here gives None, which also leaves out the time
// limit.
ModeSetting SettingOf(GameModeType mode) {
    switch (mode) {
        case Shootout:
        case Deathmatch: return ModeSetting::KillCount;
        case Horde:
        case Survival: return ModeSetting::FriendlyFire;
        case Robbery: return ModeSetting::KillsPerArea;
        default: return ModeSetting::None;
    }
}

/// The room owner writes the match's settings into the platform room; everyone else goes on at once.
struct GameInfoWriter : ActionBranchedCallbackNode {
    GameInfoWriter(GameModeType mode, std::string level) : gameMode(mode), levelName(std::move(level)) {}

    Status OnExecute() override {
        // The first call starts the write and returns running; later calls end here and only ask
        // whether it has finished. Without this test each call would send the entries again and
        // might draw another random level.
        if (IsRunning()) return CompleteIfFinished();
        if (!Platform::CurrentRoom() || !Platform::IsRoomOwner()) {
            // No request is sent on this path, so no callback will report a result, and success
            // has to be set by hand.
            wasSuccessful = true;
            return MarkCompleted();
        }
        // Drawn once and kept, because the room entry and the game variable must name the same
        // level; a second draw could give a different one.
        const std::string level = ChooseLevel();
        Online::DataStore entries{{"gamemode", EnumName(gameMode.Get())}, {"levelname", level}};
        // The owner's own game variables are set straight away here and below, without waiting for
        // the platform's answer to the write.
        GameVariablesManager::SetLevelName(level);
        // The time limit goes along only with modes that have an extra setting. For None the room
        // gets just the mode and the level.
        if (setting != ModeSetting::None) {
            entries["timelimit"] = ToText(timeLimit.Get());
            GameVariablesManager::SetDefaultRoundTimeOut(timeLimit.Get());
        }
        switch (setting) {
            case ModeSetting::None: break;
            case ModeSetting::KillCount:
                // Values travel as text: a kill count of 25 is sent as "killcount" = "25". The key
                // must match the one GameInfoReader asks for, and the same holds for the other
                // cases.
                entries["killcount"] = std::to_string(killCount.Get());
                GameVariablesManager::SetKillCount(killCount.Get());
                break;
            case ModeSetting::FriendlyFire:
                entries["friendlyfire"] = ToText(friendlyFire.Get());
                GameVariablesManager::SetFriendlyFire(friendlyFire.Get());
                break;
            case ModeSetting::KillsPerArea:
                entries["killsperarea"] = std::to_string(killsPerArea.Get());
                GameVariablesManager::SetKillsPerArea(killsPerArea.Get());
                break;
        }
        // The entries are given away here and must not be used afterwards. Completion() supplies
        // the callback whose result CompleteIfFinished picks up on a later call.
        Platform::SetCurrentRoomInfo(std::move(entries), Completion());
        return MarkRunning();
    }

    /// With no names to choose from, the one level.
    std::string ChooseLevel() const {
        // The empty test has to come before the draw, since an empty list has no element to index.
        if (!randomLevel || levelNames.empty()) return levelName.Get();
        return levelNames[Random::Range(0, static_cast<int>(levelNames.size()))];
    }

    // Parameters for all the modes live in this shared base; each derived node lists in Describe
    // just those that its mode uses.
    Bindable<GameModeType> gameMode;
    Bindable<int> killCount{25};
    Bindable<bool> friendlyFire{false};
    Bindable<int> killsPerArea{4};
    Bindable<float> timeLimit{480.0f};
    bool randomLevel = false;
    Bindable<std::string> levelName;
    std::vector<std::string> levelNames;

protected:
    // Must stay below gameMode, because members are initialised in the order they are declared and
    // this one reads the mode. It is worked out once, at construction, from the mode the derived
    // node passes in.
    ModeSetting setting = SettingOf(gameMode.Get());
};

// `setting` points to the one mode-specific member to list, a whole number or a flag, and F takes
// its type from it. The other modes' settings are not listed for the node.
template <class T, class F>
void DescribeWriter(Type<T>& type, std::string_view settingName, F GameInfoWriter::* setting) {
    // The `template` keyword is needed because the type depends on T; without it the compiler
    // would read the `<` as "less than".
    type.template Base<ActionCallbackNode>()
        .Field("gameMode", &T::gameMode)
        .Field(settingName, setting)
        .Field("timeLimit", &T::timeLimit)
        .Field("randomLevel", &T::randomLevel)
        .Field("levelName", &T::levelName)
        .Field("levelNames", &T::levelNames);
}

// With its defaults this node sends four entries: the mode, level "saloon", the time limit and a
// kill count of 25.
struct SetShootoutGameInfo : GameInfoWriter {
    SetShootoutGameInfo() : GameInfoWriter(Shootout, "saloon") {}
    static void Describe(Type<SetShootoutGameInfo>& type) {
        DescribeWriter(type, "killCount", &GameInfoWriter::killCount);
    }
};

struct SetDeathmatchGameInfo : GameInfoWriter {
    SetDeathmatchGameInfo() : GameInfoWriter(Deathmatch, "saloon") {}
    static void Describe(Type<SetDeathmatchGameInfo>& type) {
        DescribeWriter(type, "killCount", &GameInfoWriter::killCount);
    }
};

// The extra entry is the friendly fire flag instead of a kill count, following SettingOf.
struct SetHordeGameInfo : GameInfoWriter {
    SetHordeGameInfo() : GameInfoWriter(Horde, "saloon_horde") {}
    static void Describe(Type<SetHordeGameInfo>& type) {
        DescribeWriter(type, "friendlyFire", &GameInfoWriter::friendlyFire);
    }
};

struct SetSurvivalGameInfo : GameInfoWriter {
    SetSurvivalGameInfo() : GameInfoWriter(Survival, "saloon_survival") {}
    static void Describe(Type<SetSurvivalGameInfo>& type) {
        DescribeWriter(type, "friendlyFire", &GameInfoWriter::friendlyFire);
    }
};

// The extra entry is "killsperarea", which is "4" unless the parameter is changed.
struct SetRobberyGameInfo : GameInfoWriter {
    SetRobberyGameInfo() : GameInfoWriter(Robbery, "trainheist") {}
    static void Describe(Type<SetRobberyGameInfo>& type) {
        DescribeWriter(type, "killsPerArea", &GameInfoWriter::killsPerArea);
    }
};

/// Writes only the mode and the level.
struct SetQuickDrawGameInfo : GameInfoWriter {
    // randomLevel and levelNames are not listed below, so randomLevel keeps its default of false
    // and ChooseLevel returns levelName.
    SetQuickDrawGameInfo() : GameInfoWriter(QuickDraw, "streets") {}
    static void Describe(Type<SetQuickDrawGameInfo>& type) {
        QH_FIELDS(type.Base<ActionCallbackNode>(), gameMode, levelName);
    }
};

/// Every client copies the platform room's settings into its parameters and the shared game variables. An entry that
/// the room lacks leaves its parameter as it was.
struct GameInfoReader : ActionNode {
    explicit GameInfoReader(GameModeType mode) : gameMode(mode) {}

    // Works in two passes: first the room's entries go into the parameters, then the parameters go
    // into the game variables. There is no test for the room owner, so the owner reads its own
    // entries back as well.
    Status OnExecute() override {
        Platform::GetCurrentRoomInfo("gamemode", gameMode);
        switch (setting) {
            case ModeSetting::None: break;
            case ModeSetting::KillCount: Platform::GetCurrentRoomInfo("killcount", killCount); break;
            case ModeSetting::FriendlyFire: Platform::GetCurrentRoomInfo("friendlyfire", friendlyFire); break;
            case ModeSetting::KillsPerArea: Platform::GetCurrentRoomInfo("killsperarea", killsPerArea); break;
        }
        // Asked for under the same condition as the one on which the writer sends it.
        if (setting != ModeSetting::None) Platform::GetCurrentRoomInfo("timelimit", timeLimit);
        Platform::GetCurrentRoomInfo("levelname", levelName);
        // Goes into the parameter only; no game variable is set from it, and GameInfoWriter does
        // not send this key.
        Platform::GetCurrentRoomInfo("playercount", playerCount);

        // Publishes whatever the parameters hold now, including values the room did not supply. If
        // "killcount" is missing on a first run with defaults, the kill count is set to 25.
        switch (setting) {
            case ModeSetting::None: break;
            case ModeSetting::KillCount: GameVariablesManager::SetKillCount(killCount.Get()); break;
            case ModeSetting::FriendlyFire: GameVariablesManager::SetFriendlyFire(friendlyFire.Get()); break;
            case ModeSetting::KillsPerArea: GameVariablesManager::SetKillsPerArea(killsPerArea.Get()); break;
        }
        if (setting != ModeSetting::None) GameVariablesManager::SetDefaultRoundTimeOut(timeLimit.Get());
        GameVariablesManager::SetLevelName(levelName.Get());
        return MarkCompleted();
    }

    Bindable<GameModeType> gameMode;
    Bindable<int> killCount{25};
    Bindable<bool> friendlyFire{false};
    Bindable<int> killsPerArea{4};
    Bindable<float> timeLimit{480.0f};
    Bindable<std::string> levelName;
    Bindable<int> playerCount{4};

protected:
    // Must stay below gameMode, which it reads during construction. It is not worked out again
    // after the room's mode has been read: a node built for Shootout asks for "killcount"
    // whichever mode comes back.
    ModeSetting setting = SettingOf(gameMode.Get());
};

// The reader's counterpart to DescribeWriter. It lists the player count in place of the random
// level choice, which has already been made by the time the room holds a level.
template <class T, class F>
void DescribeReader(Type<T>& type, std::string_view settingName, F GameInfoReader::* setting) {
    type.template Base<ActionNode>()
        .Field("gameMode", &T::gameMode)
        .Field(settingName, setting)
        .Field("timeLimit", &T::timeLimit)
        .Field("levelName", &T::levelName)
        .Field("playerCount", &T::playerCount);
}

struct GetShootoutGameInfo : GameInfoReader {
    GetShootoutGameInfo() : GameInfoReader(Shootout) {}
    static void Describe(Type<GetShootoutGameInfo>& type) {
        DescribeReader(type, "killCount", &GameInfoReader::killCount);
    }
};

struct GetDeathmatchGameInfo : GameInfoReader {
    GetDeathmatchGameInfo() : GameInfoReader(Deathmatch) {}
    static void Describe(Type<GetDeathmatchGameInfo>& type) {
        DescribeReader(type, "killCount", &GameInfoReader::killCount);
    }
};

struct GetHordeGameInfo : GameInfoReader {
    GetHordeGameInfo() : GameInfoReader(Horde) {}
    static void Describe(Type<GetHordeGameInfo>& type) {
        DescribeReader(type, "friendlyFire", &GameInfoReader::friendlyFire);
    }
};

struct GetSurvivalGameInfo : GameInfoReader {
    GetSurvivalGameInfo() : GameInfoReader(Survival) {}
    static void Describe(Type<GetSurvivalGameInfo>& type) {
        DescribeReader(type, "friendlyFire", &GameInfoReader::friendlyFire);
    }
};

struct GetRobberyGameInfo : GameInfoReader {
    GetRobberyGameInfo() : GameInfoReader(Robbery) {}
    static void Describe(Type<GetRobberyGameInfo>& type) {
        DescribeReader(type, "killsPerArea", &GameInfoReader::killsPerArea);
    }
};

// Lists neither a time limit nor an extra setting, because SettingOf gives None for this mode and
// OnExecute then skips both.
struct GetQuickDrawGameInfo : GameInfoReader {
    GetQuickDrawGameInfo() : GameInfoReader(QuickDraw) {}
    static void Describe(Type<GetQuickDrawGameInfo>& type) {
        QH_FIELDS(type.Base<ActionNode>(), gameMode, levelName, playerCount);
    }
};

struct SetMatchStarted : ActionCallbackNode {
    static void Describe(Type<SetMatchStarted>& type) { QH_FIELDS(type.Base<ActionCallbackNode>(), matchStarted); }

    Status OnExecute() override {
        // The same two-step pattern as in GameInfoWriter: the first call sends the request, and
        // later calls only wait for its completion.
        if (IsRunning()) return CompleteIfFinished();
        Platform::SetMatchStarted(matchStarted, Completion());
        return MarkRunning();
    }

    bool matchStarted = true;
};

/// Tried again each frame until there is a platform room.
struct IsMatchStarted : ActionBranchedNode {
    static void Describe(Type<IsMatchStarted>& type) { QH_FIELDS(type.Base<ActionNode>(), gameMode); }

    Status OnExecute() override {
        const Platform::RoomPtr room = Platform::CurrentRoom();
        if (!room) return MarkFailure();
        // Both parts must hold. A match that has started in another mode takes the false branch,
        // just like one in the right mode that has not started.
        return Branch(Platform::GetRoomGameMode(room.get()) == gameMode.Get() && Platform::GetCurrentMatchStarted());
    }

    Bindable<GameModeType> gameMode{QuickDraw};
};

struct CheckValidGameInfo : ActionBranchedCallbackNode {
    static void Describe(Type<CheckValidGameInfo>& type) { QH_FIELDS(type.Base<ActionCallbackNode>(), keyName); }

    Status OnExecute() override {
        wasSuccessful = Platform::IsRoomInfoValid("gamemode");
        return MarkCompleted();
    }

    std::string keyName = "gamemode";
};

/// The master hands its game preferences to everyone.
struct SyncGamePrefs : ActionNode {
    // Each name must match a variable known to GameVariablesManager; one that does not is logged
    // as an error at run time and left out.
    static constexpr std::string_view defaultVarNames[] = {"EnableFastPath", "EnableCheats", "DefaultPlayerHeight"};

    static void Describe(Type<SyncGamePrefs>& type) { QH_FIELDS(type.Base<ActionNode>(), gameMode); }

    Status OnExecute() override {
        // The other clients complete without sending anything.
        if (!Network::IsMasterClient()) return MarkCompleted();
        std::vector<Ref<Variable>> vars;
        for (const std::string_view name : defaultVarNames) {
            // One missing variable does not stop the rest: it is logged and skipped, and those
            // that were found are still synced.
            if (const Ref<Variable> variable = GameVariablesManager::GetVariable(name)) {
                vars.push_back(variable);
            } else {
                Log::Error("[SyncGamePrefs] ERROR missing variable named: {}", name);
            }
        }
        GameVariablesManager::SyncGameVariables(vars);
        return MarkCompleted();
    }

    GameModeType gameMode = Shootout;
};

/// What the three that step the panel share: only the master steps it, and every client goes on.
struct NextMapStep : ActionNode {
    // `step` is a plain function pointer, so the lambdas passed in cannot capture anything. The
    // node is handed over as the second argument for those that need its parameters.
    Status Step(std::string_view missingError, void (*step)(UINextMap&, const NextMapStep&)) {
        // Tested before the master check, so a missing panel fails the node on each client and not
        // just on the master.
        if (!nextMap) return FailWith("{}", missingError);
        if (Network::IsMasterClient()) step(*nextMap, *this);
        return MarkCompleted();
    }

    Ref<UINextMap> nextMap;
};

struct CycleNextMap : NextMapStep {
    static void Describe(Type<CycleNextMap>& type) { QH_FIELDS(type.Base<ActionNode>(), nextMap); }

    Status OnExecute() override {
        return Step("[CycleNextMap] Missing reference to UINextMap!",
                    [](UINextMap& panel, const NextMapStep&) { panel.CycleNextMap(); });
    }
};

struct CycleNextMode : NextMapStep {
    static void Describe(Type<CycleNextMode>& type) { QH_FIELDS(type.Base<ActionNode>(), nextMap); }

    Status OnExecute() override {
        return Step("[CycleNextMode] Missing reference to UINextMap!",
                    [](UINextMap& panel, const NextMapStep&) { panel.CycleNextMode(); });
    }
};

struct RandomizeNextMap : NextMapStep {
    static void Describe(Type<RandomizeNextMap>& type) {
        QH_FIELDS(type.Base<ActionNode>(), nextMap, randomizeGameMode);
    }

    Status OnExecute() override {
        return Step("[RandomizeNextMap] Missing reference to UINextMap!",
                    [](UINextMap& panel, const NextMapStep& node) {
                        // The cast is valid because Step passes on the node it was called on, and
                        // this lambda is given to Step only by RandomizeNextMap. The parameter is
                        // read just when the step is taken, so only on the master.
                        panel.RandomizeNextMap(static_cast<const RandomizeNextMap&>(node).randomizeGameMode.Get());
                    });
    }

    Bindable<bool> randomizeGameMode{true};
};

struct EnableNextMap : ActionNode {
    static void Describe(Type<EnableNextMap>& type) { QH_FIELDS(type.Base<ActionNode>(), nextMapUI, enabled); }

    Status OnExecute() override {
        // There is no master check here, unlike in the stepping nodes: each client that runs this
        // node sets its own panel.
        if (!nextMapUI) return FailWith("[EnableNextMap] Missing nextMapUI!");
        nextMapUI->SetEnableNextMap(enabled.Get());
        return MarkCompleted();
    }

    Ref<UINextMap> nextMapUI;
    Bindable<bool> enabled{true};
};

/// At a level's start: whether the players chose to go on with the next map, and with which settings. The choice is
/// used once.
struct CheckNextMapEnabled : ActionBranchedCallbackNode {
    static void Describe(Type<CheckNextMapEnabled>& type) {
        QH_FIELDS(type.Base<ActionCallbackNode>(), gameMode, gameModeStr, levelSelectedText, infoLevelName, killCount,
                  timeLimit, killsPerArea);
    }

    Status OnExecute() override {
        // Set first, so that the early exits below report "no" even if an earlier run of this node
        // ended with success.
        wasSuccessful = false;
        Log::Info("[CheckNextMapEnabled] Checking >>");
        // Having no next map chosen is a normal outcome, so the node completes with wasSuccessful
        // false and does not fail. The platform room and the network room are separate conditions,
        // and both are required.
        if (!Platform::CurrentRoom() || !Network::InRoom() || !GameVariablesManager::EnableNextMap()) {
            return MarkCompleted();
        }
        // These parameters carry the results out of the node, so one left unset is a setup error
        // and fails the node. This comes after the test above, so it shows up only when a next map
        // has been chosen, and the choice is then still unused.
        if (gameMode.IsUnset() || gameModeStr.IsUnset() || levelSelectedText.IsUnset() || infoLevelName.IsUnset() ||
            killCount.IsUnset() || timeLimit.IsUnset() || killsPerArea.IsUnset()) {
            Log::Error("[CheckNextMapEnabled] action not set up properly!");
            return MarkFailure();
        }
        // The mode comes from the stored choice, not from the room's "gamemode" entry, and it
        // decides below which room entries are read.
        const GameModeType mode = GameVariablesManager::NextGameMode();
        gameMode.Set(mode);
        // Lower case, as in the default pair of Shootout and "shootout".
        gameModeStr.Set(ToLower(EnumName(mode)));
        levelSelectedText.Set(GameVariablesManager::NextMapName());
        infoLevelName.Set(GameVariablesManager::NextLevelName());
        // Only the numbers are taken from the room; where an entry does not apply to the mode, its
        // parameter is not touched.
        switch (SettingOf(mode)) {
            case ModeSetting::KillCount: Platform::GetCurrentRoomInfo("killcount", killCount); break;
            case ModeSetting::KillsPerArea: Platform::GetCurrentRoomInfo("killsperarea", killsPerArea); break;
            // This node has no friendly fire parameter, so for Horde and Survival the time limit
            // is the one entry read from the room.
            case ModeSetting::FriendlyFire:
            case ModeSetting::None: break;
        }
        if (SettingOf(mode) != ModeSetting::None) Platform::GetCurrentRoomInfo("timelimit", timeLimit);

        Log::Info("  >> Continuing - {} | {}", EnumName(mode), GameVariablesManager::NextLevelName());
        GameMetrics::MatchContinued(mode, GameVariablesManager::NextLevelName());
        // Uses the choice up: the next run stops at the first test and reports "no". It is cleared
        // only after the results have been copied out, and a run that failed above leaves it set.
        GameVariablesManager::SetEnableNextMap(false);
        wasSuccessful = true;
        return MarkCompleted();
    }

    Bindable<GameModeType> gameMode{Shootout};
    Bindable<std::string> gameModeStr{"shootout"};
    Bindable<std::string> levelSelectedText{"Saloon"};
    Bindable<std::string> infoLevelName{"saloon"};
    Bindable<int> killCount{15};
    Bindable<float> timeLimit{480.0f};
    Bindable<int> killsPerArea{4};
};

}  // namespace

void RegisterGameInfoNodes() {
    // GameInfoWriter, GameInfoReader and NextMapStep are shared bases and are not registered. The
    // concrete nodes cannot be named outside this file, so a new one has to be added here.
    RegisterNodes<SetShootoutGameInfo, SetDeathmatchGameInfo, SetHordeGameInfo, SetSurvivalGameInfo, SetRobberyGameInfo,
                  SetQuickDrawGameInfo, GetShootoutGameInfo, GetDeathmatchGameInfo, GetHordeGameInfo,
                  GetSurvivalGameInfo, GetRobberyGameInfo, GetQuickDrawGameInfo, SetMatchStarted, IsMatchStarted,
                  CheckValidGameInfo, SyncGamePrefs, CycleNextMap, CycleNextMode, RandomizeNextMap, EnableNextMap,
                  CheckNextMapEnabled>();
}

}  // namespace qh::ActionFlowData
