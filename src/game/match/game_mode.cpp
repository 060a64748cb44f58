/*
 * Switches a match mode on and off, and answers the game's static questions about whichever mode
 * is active. The two halves meet in one static pointer: enabling or activating a mode sets it,
 * disabling or deactivating clears it, and the queries read through it or fall back to a fixed
 * answer. Activation settles the avatar cap and resets the record, then splits by role: the master
 * begins waiting for players and sets the start time, while another client asks the master for its
 * record.
 */
#include "game/match/game_mode.h"

#include "engine/base/math/random.h"
#include "engine/base/text/log.h"
#include "engine/graph/blackboard.h"
#include "engine/net/network.h"
#include "engine/scene/loading/scenes.h"
#include "engine/scene/object_log.h"
#include "engine/scene/time.h"
#include "game/app/game_settings.h"
#include "game/avatar/avatar_player.h"
#include "game/flow/action_flow.h"
#include "game/hands/hand_controller.h"
#include "game/match/game_mode_stats.h"
#include "game/match/score/score_counter_manager.h"
#include "game/net/net_manager.h"

namespace qh {

void GameMode::ProjectileOverride::Describe(Type<ProjectileOverride>& type) {
    QH_FIELDS(type, DefaultPrefab, OverridePrefab);
}

void GameMode::Describe(Type<GameMode>& type) {
    QH_FIELDS(type.Base<BaseNetworkObject>(), currentType, autoDisableOnStart, shouldPauseOnReorient, shouldPauseOnMenu,
              enableGodMode, enableGhosts, enableGameTimeout, defaultRoundTimeoutSecs, enableMonsterIndicator,
              enableLaserPointers, damageMultiplier, checkNearMisses, invulnerabilitySecs, dryfireWhenInvulnerable,
              nearMissTolerance, bulletCasingLifetime, projectileOverrides, autoStartRound, autoRestartRound,
              autoRespawnPlayers, delayBeforeStartSecs, delayToShowScoresSecs, roundStartSpawnGroup,
              roundOverSpawnGroup, initializeActions, waitingForPlayersActions, allPlayersReadyActions,
              roundStartedActions, startRespawnActions, roundOverActions, returnToLobbyActions, redTeamSpawnFxPrefab,
              blueTeamSpawnFxPrefab, redTeamDissolveColor, blueTeamDissolveColor, useLevelGlobalsNumPlayers,
              numPlayersAndBots, allowBots, botFillMode, botPrefabs, respawnSound, preloadSoundGroups,
              allowFriendlyFire, globalSoundLocation);
    // The four message overloads share one remote name and differ in their number of integers. The
    // casts are needed because an overloaded method's name alone does not say which one is meant.
    type
        // Requests come from any client; the receivers of what only the master

        // sends check the sender themselves.
        .Remote("SendGameModeMessage", static_cast<void (GameMode::*)(int)>(&GameMode::SendGameModeMessage),
                Sender::Anyone)
        .Remote("SendGameModeMessage", static_cast<void (GameMode::*)(int, int)>(&GameMode::SendGameModeMessage),
                Sender::Anyone)
        .Remote("SendGameModeMessage", static_cast<void (GameMode::*)(int, int, int)>(&GameMode::SendGameModeMessage),
                Sender::Anyone)
        .Remote("SendGameModeMessage",
                static_cast<void (GameMode::*)(int, int, int, int)>(&GameMode::SendGameModeMessage), Sender::Anyone)
        .Remote("OnSetServerState", &GameMode::OnSetServerState, Sender::Master)
        .Remote("RequestingModeData", &GameMode::RequestingModeData, Sender::Anyone)
        .Remote("OnGameModeData", &GameMode::OnGameModeData, Sender::Master)
        .Remote("SetAvatarReady", &GameMode::SetAvatarReady, Sender::Anyone)
        .Remote("OnLeaveGameMode", &GameMode::OnLeaveGameMode, Sender::Anyone);
}

void GameMode::OnCreate() {
    BaseNetworkObjectWithRoomCallbacks::OnCreate();
    // Allocated through a virtual method, so a derived mode can supply its own kind of record.
    // Nearly everything below reads the record without a null test, so it has to exist from
    // creation on.
    data = AllocateGameModeData();
}

void GameMode::OnDestroy() {
    // Clears the pointer only if it is still this mode's, so that destroying an old mode does not
    // unseat its successor.
    if (theGameMode == this) theGameMode = nullptr;
}

void GameMode::OnEnable() {
    BaseNetworkObjectWithRoomCallbacks::OnEnable();
    if (!HasView()) {
        Log::Error(
            "[GameMode] {} needs a NetView: the game mode object must carry "
            "a replicated view",
            Name());
        // A mode without a view gives up here, before it can make itself the active one.
        SetEnabled(false);
        return;
    }
    theGameMode = this;
}

void GameMode::OnDisable() {
    BaseNetworkObjectWithRoomCallbacks::OnDisable();
    // The flag is set at activation, so a mode that was enabled but never activated has nothing to
    // unload.
    if (preloadedSounds) {
        for (const SoundGroupRef& group : preloadSoundGroups) group.Unload();
        preloadedSounds = false;
    }
    // Whichever mode was active: a level that switches modes off switches off the
    // match.
    theGameMode = nullptr;
}

void GameMode::OnStart() {
    if (autoDisableOnStart) CallAfter(0.1f, &GameMode::DeactivateObject);
    const float startDelay = GameSettings::GetFloat(GameSettings::GameSetting::round_start_delay);
    if (startDelay > 0.0f) delayBeforeStartSecs = startDelay;
}

void GameMode::DeactivateObject() {
    GetObject().SetActive(false);
}

void GameMode::ActivateGameMode() {
    // A second mode is reported but not refused: it still replaces the first in the pointer, and
    // the first is not deactivated here.
    if (theGameMode && theGameMode != this) {
        Log::Error("[GameMode] ERROR multiple game modes activated: {} vs {}", theGameMode->GetObject().Name(),
                   GetObject().Name());
    }
    theGameMode = this;

    // The mode's own setting is the starting value, and it stands when the level's blackboard or
    // its variable is missing.
    maxTotalAvatars = numPlayersAndBots;
    if (useLevelGlobalsNumPlayers) {
        const Ref<Blackboard> levelGlobals = Blackboard::FindGlobal("levelGlobals");
        const Ref<VariableOf<int>> numPlayers = levelGlobals ? levelGlobals->GetVariable<int>("numPlayers") : nullptr;
        if (!levelGlobals) {
            Log::Error(GetObject(), "[GameMode] could not find !levelGlobals blackboard!");
        } else if (!numPlayers) {
            Log::Error(GetObject(), "[GameMode] could not find 'numPlayers' in !levelGlobals blackboard!");
        } else {
            // Keeps a level's value within bounds: -2 becomes 0, and anything above kMostPlayers
            // becomes kMostPlayers. The warning below appears only when the value had to change.
            maxTotalAvatars = std::clamp(numPlayers->value, 0, kMostPlayers);
            if (maxTotalAvatars != numPlayers->value) {
                Log::Warning("[GameMode] scenes/{}.json: {}: numPlayers {} is beyond its bounds (0 to {}); it is {}",
                             Scenes::ActiveName(), levelGlobals->GetObject().Path(), numPlayers->value, kMostPlayers,
                             maxTotalAvatars);
            }
        }
    }

    GetObject().SetActive(true);
    ResetGameMode();
    HandController::ForceDryFire(false);
    ScoreCounterManager::ResetScore();
    for (const SoundGroupRef& group : preloadSoundGroups) group.Preload();
    preloadedSounds = true;
    RunFlow(initializeActions, false);

    if (Network::IsMasterClient()) {
        if (NetManager::OfflineMode()) {
            CallAfter(0.5f, &GameMode::OfflineWaitingForPlayers);
        } else {
            SetServerState(ServerState::WaitingForPlayers);
        }
        // A moment on the shared clock, not a duration: at 100 s with a delay of 10 it is 110. It
        // must come after ResetGameMode, which sets the record's times to 0.
        data->timeUntilStart = SystemTime() + delayBeforeStartSecs;
    } else if (AvatarPlayer::GetLocalAvatar() && HasView()) {
        // Opens the list before the request goes out, so that ready changes heard while the answer
        // is on its way have somewhere to be kept. An empty list therefore differs from no list:
        // it means a request is pending.
        readyChangesSinceRequest.emplace();
        netView->Call(&GameMode::RequestingModeData, To::Master, Network::LocalPlayer().ActorNumber());
    }
}

// Gives the delayed call a method without arguments.
void GameMode::OfflineWaitingForPlayers() {
    SetServerState(ServerState::WaitingForPlayers);
}

void GameMode::DeactivateGameMode() {
    ResetGameMode();
    // Cleared before the avatars are told, so while they leave this mode the static queries
    // already answer as they do without one.
    if (theGameMode == this) theGameMode = nullptr;
    // Despawning readies the bot off the list, so walk a copy.
    const FastList<Ref<AvatarBase>> ready = data->readyPlayers;
    for (const Ref<AvatarBase>& avatar : ready) {
        if (!avatar) continue;
        avatar->SetCurrentGameMode(this, false);
        if (Network::IsMasterClient() && avatar->IsBot()) DespawnBot(avatar);
    }
    GetObject().SetActive(false);
}

// Every client resets its record, but only the master goes on to despawn bots. The ready list
// survives the record's reset, which is why the bots can still be found in it afterwards.
void GameMode::ResetGameMode() {
    data->Reset();
    respawnMode = RespawnMode::Normal;
    readyUpActionsCalled = false;
    if (!Network::IsMasterClient()) return;
    const FastList<Ref<AvatarBase>> ready = data->readyPlayers;
    for (const Ref<AvatarBase>& avatar : ready) {
        if (avatar && avatar->IsBot()) DespawnBot(avatar);
    }
}

std::shared_ptr<GameMode::GameModeData> GameMode::AllocateGameModeData() {
    return std::make_shared<GameModeData>();
}

std::shared_ptr<GameModeStats> GameMode::AllocateGameModeStats() {
    return std::make_shared<GameModeStats>();
}

Team GameMode::CheckLeadingTeam() {
    // Equal kills give no leader: 3 to 3 is Undefined, 4 to 3 is Red.
    if (data->redTeamKills == data->blueTeamKills) return Team::Undefined;
    return data->redTeamKills > data->blueTeamKills ? Team::Red : Team::Blue;
}

bool GameMode::AllowRespawn(bool /*isBot*/) {
    // Asks the virtual getter rather than the field, so a mode that overrides its respawn mode is
    // obeyed here too.
    return GetCurrentRespawnMode() != RespawnMode::Hold;
}

HandModelChange GameMode::GetDefaultHandModel() {
    return RoundOver() ? HandModelChange::Skeleton : HandModelChange::SelectedCharacter;
}

Ref<Object> GameMode::GetProjectileOverride(Ref<Object> projectilePrefab) const {
    const auto found = std::ranges::find(projectileOverrides, projectilePrefab, &ProjectileOverride::DefaultPrefab);
    // Only the first entry for the template is considered. If its replacement is unset, the
    // original is fired.
    if (found != projectileOverrides.end() && found->OverridePrefab) return found->OverridePrefab;
    return projectilePrefab;
}

void GameMode::RunFlow(Ref<ActionFlow> flow, bool restart) {
    // A flow left unset in the level is simply skipped, so callers need not test for it.
    if (!flow) return;
    restart ? flow->RestartActions() : flow->StartActions();
}

// The static queries.

GameModeType GameMode::CurrentGameType() {
    return theGameMode ? theGameMode->currentType : GameModeType::Undefined;
}

RespawnMode GameMode::CurrentRespawnMode() {
    return theGameMode ? theGameMode->GetCurrentRespawnMode() : RespawnMode::Normal;
}

SpawnGroup GameMode::CurrentSpawnGroup() {
    return theGameMode ? theGameMode->data->currentSpawnGroup : SpawnGroup::All;
}

float GameMode::DamageMultiplier() {
    return theGameMode ? theGameMode->damageMultiplier : 1.0f;
}

bool GameMode::EnableMonsterIndicator() {
    return theGameMode && theGameMode->enableMonsterIndicator;
}

bool GameMode::EnableLaserPointers() {
    // Without a mode the pointers are on, unlike the monster indicator above, which is then off.
    return !theGameMode || theGameMode->enableLaserPointers;
}

bool GameMode::RoundStarted() {
    return theGameMode && theGameMode->data->serverState == ServerState::RoundStarted;
}

bool GameMode::WaitingForPlayers() {
    return theGameMode && theGameMode->data->serverState == ServerState::WaitingForPlayers;
}

bool GameMode::RoundOver() {
    return theGameMode && theGameMode->data->serverState == ServerState::RoundOver;
}

float GameMode::InvulnerabilityTime() {
    return theGameMode ? theGameMode->invulnerabilitySecs : 4.0f;
}

float GameMode::BulletCasingLifetime() {
    // Without a mode the range equals the default of the setting.
    if (!theGameMode) return Random::Range(2.0f, 3.5f);
    return Random::Range(theGameMode->bulletCasingLifetime.x, theGameMode->bulletCasingLifetime.y);
}

bool GameMode::DryfireWhenInvulnerable() {
    return theGameMode && theGameMode->dryfireWhenInvulnerable;
}

bool GameMode::TimerPaused() {
    return theGameMode && theGameMode->timerPaused;
}

void GameMode::SetTimerPaused(bool paused) {
    if (theGameMode) theGameMode->timerPaused = paused;
}

bool GameMode::EnableScoring() {
    // Scores count when no mode is active; with one, only these three types keep them.
    if (!theGameMode) return true;
    const GameModeType type = theGameMode->currentType;
    return type == GameModeType::TargetPractice || type == GameModeType::Horde || type == GameModeType::Survival;
}

bool GameMode::ShouldPauseOnReorient() {
    return theGameMode && theGameMode->shouldPauseOnReorient;
}

bool GameMode::ShouldPauseOnMenu() {
    return theGameMode && theGameMode->shouldPauseOnMenu;
}

bool GameMode::GodModeEnabled() {
    return theGameMode && theGameMode->enableGodMode;
}

void GameMode::SetGodModeEnabled(bool enabled) {
    // Changes the active mode's own setting, so the choice does not carry over to another mode.
    if (theGameMode) theGameMode->enableGodMode = enabled;
}

int GameMode::RedTeamKills() {
    return theGameMode ? theGameMode->data->redTeamKills : 0;
}

int GameMode::BlueTeamKills() {
    return theGameMode ? theGameMode->data->blueTeamKills : 0;
}

int GameMode::TotalKills() {
    return theGameMode ? theGameMode->data->totalKills : 0;
}

int GameMode::WaitTimeRemaining() {
    return theGameMode ? theGameMode->waitTimeRemainingSecs : 0;
}

float GameMode::RoundTimerRemaining() {
    return theGameMode ? theGameMode->roundTimerRemaining : 0.0f;
}

float GameMode::RoundTimer() {
    return theGameMode ? theGameMode->roundTimer : 0.0f;
}

float GameMode::ElapsedTime() {
    // Comes from the record, which is replaced whole when the master's arrives, whereas the round
    // timers above are fields of the mode itself.
    return theGameMode ? theGameMode->data->elapsedTime : 0.0f;
}

float GameMode::SystemTime() {
    // The two clocks are unrelated, so a time taken outside a room cannot be compared with one
    // taken inside it.
    return Network::InRoom() ? float(Network::Client().SharedTime()) : Time::Real();
}

bool GameMode::RedTeamIsFull() {
    // No mode counts as full, for either side and for the whole game, so a caller looking for a
    // free place finds none.
    return !theGameMode || theGameMode->CheckTeamFull(Team::Red);
}

bool GameMode::BlueTeamIsFull() {
    return !theGameMode || theGameMode->CheckTeamFull(Team::Blue);
}

bool GameMode::GameIsFull() {
    return !theGameMode || theGameMode->CheckTeamFull(Team::Undefined);
}

bool GameMode::GameIsFullOfPlayers() {
    // The pointer is tested first because GameIsFull is also true without a mode, where the answer
    // here must be false. One bot or one null entry among the ready avatars makes the result false
    // as well.
    if (!theGameMode || !GameIsFull()) return false;
    return std::ranges::all_of(theGameMode->ReadyPlayers().Items(),
                               [](const Ref<AvatarBase>& avatar) { return avatar && avatar->IsPlayerType(); });
}

int GameMode::NumReadyHumanPlayers() {
    if (!theGameMode) return 0;
    // Bots and null entries are passed over: three people, a bot and an entry whose avatar has
    // gone count as 3.
    return int(std::ranges::count_if(theGameMode->ReadyPlayers().Items(),
                                     [](const Ref<AvatarBase>& avatar) { return avatar && avatar->IsPlayerType(); }));
}

bool GameMode::EnableKillNotifications() {
    // Without a mode the current type is Undefined, which matches neither, so no notifications
    // show.
    return IsType(GameModeType::Shootout) || IsType(GameModeType::Deathmatch);
}

Team GameMode::CheckWinningTeam() {
    return theGameMode ? theGameMode->CheckLeadingTeam() : Team::Undefined;
}

HandModelChange GameMode::GetRespawnHandModel() {
    return theGameMode ? theGameMode->GetDefaultHandModel() : HandModelChange::SelectedCharacter;
}

std::shared_ptr<GameModeStats> GameMode::GetGameModeStats() {
    // The active mode's virtual factory picks the kind of record; without a mode the base kind is
    // made.
    return theGameMode ? theGameMode->AllocateGameModeStats() : std::make_shared<GameModeStats>();
}

Color GameMode::GetRespawnDissolveColor(Ref<AvatarBase> avatar) {
    // The fallback is the same colour as the blue team's default. Below, every team other than
    // Red, Undefined included, gets the blue team's colour.
    if (!theGameMode || !avatar) return Color(0.0f, 0.38f, 1.0f, 1.0f);
    return avatar->CurrentTeam() == Team::Red ? theGameMode->redTeamDissolveColor : theGameMode->blueTeamDissolveColor;
}

}  // namespace qh
