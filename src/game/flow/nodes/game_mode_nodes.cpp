#include "engine/net/network.h"
#include "engine/render/text/text_mesh.h"
#include "game/ai/monsters/combat_manager.h"
#include "game/ai/monsters/monster_spawn.h"
#include "game/avatar/avatar_player.h"
#include "game/core/pools/scene_pool.h"
#include "game/core/types/spawn_types.h"
#include "game/flow/connections.h"
#include "game/flow/node_kinds.h"
#include "game/flow/nodes/registration.h"
#include "game/flow/nodes/room_monitor_nodes.h"
#include "game/match/game_mode.h"
#include "game/match/modes/deathmatch_events.h"
#include "game/match/modes/horde_survival_base.h"
#include "game/match/modes/quick_draw.h"
#include "game/match/modes/robbery.h"
#include "game/match/modes/safe.h"
#include "game/match/modes/shootout_events.h"
#include "game/match/triggers/team_trigger_group.h"
#include "game/ui/hud/ui_lives_counter.h"
#include "game/ui/hud/ui_robbery_zones.h"

namespace qh::ActionFlowData {
namespace {

// Mode activation and server state.

/// Switches a level's match on or off. Each client switches its own copy; the mode decides what only the master does.
struct ActivateGameMode : ActionNode {
    enum class Mode { Enable = 0, Disable = 1, DisableCurrent = 2 };

    static void Describe(Type<ActivateGameMode>& type) { QH_FIELDS(type.Base<ActionNode>(), gameMode, action); }

    Status OnExecute() override {
        if (action == Mode::DisableCurrent) {
            if (const Ref<GameMode> current = GameMode::Get()) current->DeactivateGameMode();
        } else if (gameMode) {
            action == Mode::Enable ? gameMode->ActivateGameMode() : gameMode->DeactivateGameMode();
        }
        return MarkCompleted();
    }

    Ref<GameMode> gameMode;
    Mode action = Mode::Enable;
};

/// Moves the round on. Only the master's word counts; elsewhere the node just completes.
struct AdvanceGameMode : ActionNode {
    static void Describe(Type<AdvanceGameMode>& type) { QH_FIELDS(type.Base<ActionNode>(), gameMode, state); }

    Status OnExecute() override {
        if (!gameMode) return FailWith("[AdvanceGameMode] Error - GameMode not specified!");
        gameMode->SyncServerState(state);
        return MarkCompleted();
    }

    Ref<GameMode> gameMode;
    GameMode::ServerState state = GameMode::ServerState::RoundStarted;
};

/// The messages that flows send through `AdvanceDuelFlow`: QuickDraw's, and the two Robbery ones that the level
/// decides, the end of the final battle's time and the opened safe.
enum class DuelFlowMsg {
    SetDuelists = int(QuickDraw::QuickDrawMsg::SetDuelists),
    StartDuel = int(QuickDraw::QuickDrawMsg::StartDuel),
    DuelFinished = int(QuickDraw::QuickDrawMsg::DuelFinished),
    MatchOverResults = int(QuickDraw::QuickDrawMsg::MatchOverResults),
    DuelOutcome = int(QuickDraw::QuickDrawMsg::DuelOutcome),
    FinalBattleTimerFinished = int(Robbery::RobberyMsg::FinalBattleTimerFinished),
    SafeUnlockSuccess = int(Robbery::RobberyMsg::SafeUnlockSuccess),
};

}  // namespace
}  // namespace qh::ActionFlowData

namespace qh {
template <>
struct EnumRange<ActionFlowData::DuelFlowMsg> {
    static constexpr int kFirst = 39;
    static constexpr int kLast = 304;
};
}  // namespace qh

namespace qh::ActionFlowData {
namespace {

/// Sends a duel message from the master; a duel's start carries the two duelists' views.
struct AdvanceDuelFlow : ActionNode {
    static void Describe(Type<AdvanceDuelFlow>& type) { QH_FIELDS(type.Base<ActionNode>(), message, parm0, parm1); }

    Status OnExecute() override {
        if (!GameMode::IsValid()) return FailWith("[AdvanceGameMode] Error - GameMode not initialized yet!");
        const bool startDuel = message == DuelFlowMsg::StartDuel;
        GameMode::AdvanceGameMode(int(message), startDuel ? QuickDraw::Duelist1ViewID() : parm0,
                                  startDuel ? QuickDraw::Duelist2ViewID() : parm1, 0);
        return MarkCompleted();
    }

    DuelFlowMsg message = DuelFlowMsg::StartDuel;
    int parm0 = 0;
    int parm1 = 0;
};

/// Kept so that old scripts load; does nothing.
struct AdvanceGameFlow : ActionNode {
    static void Describe(Type<AdvanceGameFlow>& type) { QH_FIELDS(type.Base<ActionNode>(), parm0, parm1); }

    int parm0 = 0;
    int parm1 = 0;
};

// Questions about the match.

struct IsGameModeActive : ActionBranchedNode {
    Status OnExecute() override { return Branch(GameMode::IsValid()); }
};

/// Goes on by every link set to the active mode's type, or to Undefined when there is no mode.
struct GetGameMode : ActionNode {
    const TypeInfo& OutLinkType() const override { return TypeOf<ActionGameModeConnection>(); }

    void EnumerateExecutableConnections(NodeList& nodes) override {
        const GameModeType current = GameMode::CurrentGameType();
        FollowLinksIf<ActionGameModeConnection>(nodes, [&](const auto& link) { return link.gameMode == current; });
    }
};

/// Tests its parameter, which is usually bound to the level's choice, not the active mode.
struct IsQuickDraw : ActionBranchedNode {
    static void Describe(Type<IsQuickDraw>& type) { QH_FIELDS(type.Base<ActionBranchedNode>(), gameMode); }

    Status OnExecute() override { return Branch(gameMode.Get() == GameModeType::QuickDraw); }

    Bindable<GameModeType> gameMode{GameModeType::QuickDraw};
};

/// Follows the first of exactly two links when the answer is yes and the second when no; none with more or fewer.
void FollowYesOrNo(Node& node, bool yes, NodeList& nodes) {
    if (node.OutLinks().size() != 2) {
        node.status = Status::Failure;
        return;
    }
    nodes.Add(node.OutLinks()[yes ? 0 : 1]->target);
}

struct LocalPlayerIsDuelist : ActionNode {
    Status OnExecute() override {
        const Ref<AvatarBase> local = AvatarPlayer::GetLocalAvatar();
        isDuelist = local && (local == QuickDraw::Duelist1() || local == QuickDraw::Duelist2());
        return MarkCompleted();
    }
    void EnumerateExecutableConnections(NodeList& nodes) override { FollowYesOrNo(*this, isDuelist, nodes); }

    bool isDuelist = false;
};

struct CheckRoundStarted : ActionNode {
    Status OnExecute() override {
        gameMode = GameMode::Get();
        if (!gameMode) return FailWith("[RoundStarted] Missing game mode object!");
        started = GameMode::RoundStarted();
        return MarkCompleted();
    }
    void EnumerateExecutableConnections(NodeList& nodes) override { FollowYesOrNo(*this, started, nodes); }

    Ref<GameMode> gameMode;
    bool started = false;
};

/// Waits while the mode starts the round, half a second more than asked. The round itself is the mode's.
struct StartRound : ActionWaitNode {
    static void Describe(Type<StartRound>& type) {
        QH_FIELDS(type.Base<ActionWaitNode>(), respawnPlayers, spawnGroup, assignTeams, delaySecs);
    }

    Status OnExecute() override {
        if (IsRunning()) return CompleteIfFinished();
        return WaitFor(delaySecs + 0.5f);
    }

    bool respawnPlayers = true;
    SpawnGroup spawnGroup = SpawnGroup::Team;
    bool assignTeams = true;
    float delaySecs = 2.0f;  ///< seconds
};

/// Only the target range may stop its clock; anywhere else this is a broken script, and stops its flow.
struct PauseGameTimer : ActionNode {
    static void Describe(Type<PauseGameTimer>& type) { QH_FIELDS(type.Base<ActionNode>(), paused); }

    Status OnExecute() override {
        if (GameMode::CurrentGameType() != GameModeType::TargetPractice) return MarkError();
        GameMode::SetTimerPaused(paused.Get());
        return MarkCompleted();
    }

    Bindable<bool> paused{false};
};

struct CheckTimeoutEnabled : ActionBranchedNode {
    Status OnExecute() override { return Branch(true); }
};

// Waves of the co-operative modes, the master's to run.

/// On the master, starts the wave of that description. Elsewhere it fails, and so tries again, until the master's wave
/// of that description is under way here: every client's flow keeps pace with the master's, so that one who takes the
/// room over goes on from the wave that runs, not from the first.
struct StartWave : ActionNode {
    static void Describe(Type<StartWave>& type) { QH_FIELDS(type.Base<ActionNode>(), waveDescription); }

    Status OnExecute() override {
        const Ref<HordeSurvivalBase> mode = HordeSurvivalBase::GetHordeMode();
        if (!mode) return MarkFailure();
        if (!Network::IsMasterClient()) {
            const HordeSurvivalBase::Wave* current = mode->CurrentWave();
            return CompleteIf(current && current->description == waveDescription.Get());
        }
        return CompleteIf(mode->StartWaveByDescription(waveDescription.Get()));
    }

    Bindable<std::string> waveDescription;
};

struct StartNextWave : ActionNode {
    Status OnExecute() override {
        const Ref<HordeSurvivalBase> mode = HordeSurvivalBase::GetHordeMode();
        if (mode && Network::IsMasterClient()) mode->StartNextWave(-1);
        return MarkCompleted();
    }
};

struct StopCurrentWave : ActionNode {
    Status OnExecute() override {
        const Ref<HordeSurvivalBase> mode = HordeSurvivalBase::GetHordeMode();
        if (mode && Network::IsMasterClient()) mode->StopCurrentWave();
        return MarkCompleted();
    }
};

/// The wave's number counting from 1, and 0 outside a wave mode.
struct GetCurrentWave : ActionNode {
    static void Describe(Type<GetCurrentWave>& type) { QH_FIELDS(type.Base<ActionNode>(), waveCount); }

    Status OnExecute() override {
        waveCount.Set(HordeSurvivalBase::WaveID());
        return MarkCompleted();
    }

    Bindable<int> waveCount{1};
};

// Timed event schedules. Both kinds share the nodes' rules, and differ in the object and in the words of the log.

template <class Events>
struct EventsTexts;

template <>
struct EventsTexts<ShootoutEvents> {
    static constexpr std::string_view field = "shootoutEvents";
    static constexpr std::string_view startMissing = "[StartEvents] shootoutEvents object is not specified!";
    static constexpr std::string_view stopMissing = "[StopEvents] shootoutEvents object is not specified!";
    static constexpr std::string_view namedMissing = "[StartNamedEvent] shootoutEvents object is not specified!";
};

template <>
struct EventsTexts<DeathmatchEvents> {
    static constexpr std::string_view field = "deathmatchEvents";
    static constexpr std::string_view startMissing = "[StartEvents] deathmatchEvents object is not specified!";
    static constexpr std::string_view stopMissing = "[StopEvents] deathmatchEvents object is not specified!";
    static constexpr std::string_view namedMissing = "[StartNamedEvent] deathmatchEvents object is not specified!";
};

template <class Events>
struct StartEventsOf : ActionNode {
    static void Describe(Type<StartEventsOf>& type) {
        type.template Base<ActionNode>().Field(EventsTexts<Events>::field, &StartEventsOf::events);
    }

    Status OnExecute() override {
        if (!events) return FailWith("{}", EventsTexts<Events>::startMissing);
        events->StartEvents();
        return MarkCompleted();
    }

    Ref<Events> events;
};

template <class Events>
struct StopEventsOf : ActionNode {
    static void Describe(Type<StopEventsOf>& type) {
        type.template Base<ActionNode>().Field(EventsTexts<Events>::field, &StopEventsOf::events);
    }

    Status OnExecute() override {
        if (!events) return FailWith("{}", EventsTexts<Events>::stopMissing);
        events->StopEvents();
        return MarkCompleted();
    }

    Ref<Events> events;
};

template <class Events>
struct StartNamedEventOf : ActionNode {
    static void Describe(Type<StartNamedEventOf>& type) {
        QH_FIELDS(type.template Base<ActionNode>(), eventName)
            .Field(EventsTexts<Events>::field, &StartNamedEventOf::events);
    }

    Status OnExecute() override {
        if (!events) return FailWith("{}", EventsTexts<Events>::namedMissing);
        if (eventName.empty()) return FailWith("[StartNamedEvent] eventName is not specified!");
        events->StartEvent(eventName);
        return MarkCompleted();
    }

    Ref<Events> events;
    std::string eventName;
};

struct StartEvents : StartEventsOf<ShootoutEvents> {};
struct StopEvents : StopEventsOf<ShootoutEvents> {};
struct StartNamedEvent : StartNamedEventOf<ShootoutEvents> {};
struct StartDeathmatchEvents : StartEventsOf<DeathmatchEvents> {};
struct StopDeathmatchEvents : StopEventsOf<DeathmatchEvents> {};
struct StartDeathmatchNamedEvent : StartNamedEventOf<DeathmatchEvents> {};

// Teams and ready-up.

struct StartTeamTriggerTimeout : ActionNode {
    static void Describe(Type<StartTeamTriggerTimeout>& type) { QH_FIELDS(type.Base<ActionNode>(), triggerGroup); }

    Status OnExecute() override {
        if (triggerGroup) triggerGroup->StartTimeout();
        return MarkCompleted();
    }

    Ref<TeamTriggerGroup> triggerGroup;
};

/// Readies the local player, or takes it out again while the mode waits; in a running round it joins the round.
struct TogglePlayerReady : ActionNode {
    static void Describe(Type<TogglePlayerReady>& type) { QH_FIELDS(type.Base<ActionNode>(), gameMode, team); }

    Status OnExecute() override {
        if (!gameMode) {
            Log::Error("[TogglePlayerReady] ERROR - game mode not specified on {}", GetActionName());
        } else if (const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar()) {
            gameMode->TogglePlayerReady(local, team);
        }
        return MarkCompleted();
    }

    Ref<GameMode> gameMode;
    Team team = Team::Undefined;
};

struct IsLocalPlayerReady : ActionBranchedNode {
    Status OnExecute() override {
        const Ref<GameMode> mode = GameMode::Get();
        const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
        return Branch(mode && local && mode->IsAvatarReady(local));
    }
};

/// Kept so that old scripts load; does nothing.
struct PlayerReady : ActionNode {
    static void Describe(Type<PlayerReady>& type) { QH_FIELDS(type.Base<ActionNode>(), ready); }

    bool ready = true;
};

struct ShuffleTeams : ActionNode {
    Status OnExecute() override {
        if (Network::IsMasterClient()) RoomInfoUpdate::ShuffleSortOrder();
        return MarkCompleted();
    }
};

/// The master blows up every member of the team, for everyone.
struct KillOffTeam : ActionNode {
    static void Describe(Type<KillOffTeam>& type) { QH_FIELDS(type.Base<ActionNode>(), team); }

    Status OnExecute() override {
        if (!Network::IsMasterClient()) return MarkCompleted();
        // Walk a copy: a death may change the list of players.
        const FastList<AvatarPlayer::PlayerDef> players = AvatarPlayer::Get();
        for (const AvatarPlayer::PlayerDef& player : players.Items()) {
            if (player.avatar && player.avatar->CurrentTeam() == team) player.avatar->KillOffPlayer();
        }
        return MarkCompleted();
    }

    Team team = Team::Red;
};

/// Follows the link at the local player's team number (Undefined 0, Blue 1, Red 2), active or not.
struct IfTeam : ActionNode {
    void EnumerateExecutableConnections(NodeList& nodes) override {
        const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
        FollowLink(size_t(local ? local->CurrentTeam() : Team::Undefined), nodes);
    }
};

struct AreAnyPlayersAlive : ActionBranchedNode {
    Status OnExecute() override {
        const Ref<GameMode> mode = GameMode::Get();
        return Branch(mode && mode->AreAnyPlayersAlive());
    }
};

// The Robbery safe and zones.

struct GenerateSafeCombo : ActionNode {
    static void Describe(Type<GenerateSafeCombo>& type) { QH_FIELDS(type.Base<ActionNode>(), theSafe); }

    Status OnExecute() override {
        if (!theSafe)
            return FailWith("[GenerateSafeCombo] Error - the safe object is not assigned on {}", Agent().Name());
        if (Network::IsMasterClient()) {
            FastList<int> combination;
            theSafe->GenerateCombination(combination, true);
        }
        return MarkCompleted();
    }

    Ref<Safe> theSafe;
};

struct SetSafeCombo : ActionNode {
    static void Describe(Type<SetSafeCombo>& type) { QH_FIELDS(type.Base<ActionNode>(), theSafe, val0, val1, val2); }

    Status OnExecute() override {
        if (!theSafe) return FailWith("[SetSafeCombo] Error - the safe object is not assigned on {}", Agent().Name());
        if (Network::IsMasterClient()) theSafe->SetCombination(val0.Get(), val1.Get(), val2.Get());
        return MarkCompleted();
    }

    Ref<Safe> theSafe;
    Bindable<int> val0{7};
    Bindable<int> val1{1};
    Bindable<int> val2{2};
};

/// "4 - 9 - ?" for a combination of 4, 9 and 2 with its last digit hidden. A combination that has not yet come
/// leaves the text as it was.
struct SetSafeComboText : ActionNode {
    static void Describe(Type<SetSafeComboText>& type) {
        QH_FIELDS(type.Base<ActionNode>(), theSafe, textMesh, hideLastDigit);
    }

    Status OnExecute() override {
        if (!theSafe)
            return FailWith("[GenerateSafeCombo] Error - the safe object is not assigned on {}", Agent().Name());
        const FastList<int>& combination = theSafe->GetCombination();
        if (combination.Count() < 3) return MarkCompleted();
        std::string text;
        for (int i = 0; i < combination.Count(); ++i) {
            if (i > 0) text += " - ";
            text +=
                hideLastDigit && i == combination.Count() - 1 ? std::string("?") : fmt::format("{}", combination[i]);
        }
        if (const Ref<TextMesh> target = textMesh.Get()) target->SetText(text);
        return MarkCompleted();
    }

    Ref<Safe> theSafe;
    Bindable<Ref<TextMesh>> textMesh;
    bool hideLastDigit = true;
};

struct RobberyZoneUI : ActionNode {
    static void Describe(Type<RobberyZoneUI>& type) { QH_FIELDS(type.Base<ActionNode>(), cmd); }

    Status OnExecute() override {
        UIRobberyZones::StartCommand(cmd);
        return MarkCompleted();
    }

    UIRobberyZones::Command cmd = UIRobberyZones::Command::Show;
};

// The local player's score. Without a local avatar there is none to change or read.

struct AddPlayerScore : ActionNode {
    static void Describe(Type<AddPlayerScore>& type) { QH_FIELDS(type.Base<ActionNode>(), scoreVariable); }

    Status OnExecute() override {
        if (const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar())
            local->SetScore(local->Score() + scoreVariable.Get());
        return MarkCompleted();
    }

    Bindable<int> scoreVariable{0};
};

struct GetPlayerScore : ActionNode {
    static void Describe(Type<GetPlayerScore>& type) { QH_FIELDS(type.Base<ActionNode>(), scoreVariable); }

    Status OnExecute() override {
        if (const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar()) scoreVariable.Set(local->Score());
        return MarkCompleted();
    }

    Bindable<int> scoreVariable{0};
};

struct ResetPlayerScore : ActionNode {
    Status OnExecute() override {
        if (const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar()) local->SetScore(0);
        return MarkCompleted();
    }
};

struct UpdateLivesCounter : ActionNode {
    static void Describe(Type<UpdateLivesCounter>& type) { QH_FIELDS(type.Base<ActionNode>(), livesCounter); }

    Status OnExecute() override {
        if (!livesCounter) return MarkFailure();
        livesCounter->TriggerUpdate();
        return MarkCompleted();
    }

    Ref<UILivesCounter> livesCounter;
};

// QuickDraw revenge. Scripts carry these nodes, and they do nothing: each completes, a branch by its first link.

struct CheckRevengeTarget : ActionBranchedNode {};
struct EndRevengeMode : ActionNode {};

struct GetRevengeAttacker : ActionNode {
    static void Describe(Type<GetRevengeAttacker>& type) { QH_FIELDS(type.Base<ActionNode>(), revengeAttacker); }

    Bindable<std::string> revengeAttacker;
};

struct GiveRevengeKillBonus : ActionNode {
    static void Describe(Type<GiveRevengeKillBonus>& type) { QH_FIELDS(type.Base<ActionNode>(), killBonus); }

    int killBonus = 50;
};

struct PurchaseRevengeCard : ActionBranchedNode {
    static void Describe(Type<PurchaseRevengeCard>& type) {
        QH_FIELDS(type.Base<ActionBranchedNode>(), cardOneCost, cardTwoCost, cardThreeCost, cardFourCost);
    }

    Bindable<int> cardOneCost{100};
    Bindable<int> cardTwoCost{200};
    Bindable<int> cardThreeCost{300};
    Bindable<int> cardFourCost{400};
};

struct SetRevengeCard : ActionNode {
    static void Describe(Type<SetRevengeCard>& type) { QH_FIELDS(type.Base<ActionNode>(), revengeCard); }

    QuickDraw::RevengeCard revengeCard = QuickDraw::RevengeCard::None;
};

struct SpawnRevengeMonster : ActionBranchedNode {
    static void Describe(Type<SpawnRevengeMonster>& type) {
        QH_FIELDS(type.Base<ActionBranchedNode>(), monsterPrefabs, northAttackSpawns, southAttackSpawns, combatManager,
                  delayAfterSpawnSecs, networked, scenePool);
    }

    std::vector<Ref<Object>> monsterPrefabs;
    std::vector<Ref<MonsterSpawn>> northAttackSpawns;
    std::vector<Ref<MonsterSpawn>> southAttackSpawns;
    Ref<CombatManager> combatManager;
    float delayAfterSpawnSecs = 0.2f;  ///< seconds
    bool networked = false;
    Ref<ScenePool> scenePool;
};

struct WaitForRevengeFinished : ActionBranchedNode {
    static void Describe(Type<WaitForRevengeFinished>& type) {
        QH_FIELDS(type.Base<ActionBranchedNode>(), checkIntervalSecs, timeOutSecs);
    }

    float checkIntervalSecs = 1.0f;  ///< seconds
    float timeOutSecs = 30.0f;       ///< seconds
};

}  // namespace

void RegisterGameModeNodes() {
    RegisterNodes<ActivateGameMode, AdvanceGameMode, AdvanceDuelFlow, AdvanceGameFlow, IsGameModeActive, GetGameMode,
                  IsQuickDraw, LocalPlayerIsDuelist, CheckRoundStarted, StartRound, PauseGameTimer,
                  CheckTimeoutEnabled>();
    RegisterNodes<StartWave, StartNextWave, StopCurrentWave, GetCurrentWave, StartEvents, StopEvents, StartNamedEvent,
                  StartDeathmatchEvents, StopDeathmatchEvents, StartDeathmatchNamedEvent>();
    RegisterNodes<StartTeamTriggerTimeout, TogglePlayerReady, IsLocalPlayerReady, PlayerReady, ShuffleTeams,
                  KillOffTeam, IfTeam, AreAnyPlayersAlive>();
    RegisterNodes<GenerateSafeCombo, SetSafeCombo, SetSafeComboText, RobberyZoneUI, AddPlayerScore, GetPlayerScore,
                  ResetPlayerScore, UpdateLivesCounter>();
    RegisterNodes<CheckRevengeTarget, EndRevengeMode, GetRevengeAttacker, GiveRevengeKillBonus, PurchaseRevengeCard,
                  SetRevengeCard, SpawnRevengeMonster, WaitForRevengeFinished>();
}

}  // namespace qh::ActionFlowData
