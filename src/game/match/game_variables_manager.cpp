/*
 * Mirrors match and room facts into blackboard variables by name, and copies chosen variables
 * between clients. OnCreate sets the static manager and blackboard that the static getters and
 * setters go through, then subscribes to the events whose handlers write scores and streaks.
 * OnFrame compares room facts with remembered values and writes only on a change.
 * SyncGameVariables packs variables into one flat list, which OnEvent on the receiving side checks
 * before it stores anything. A manager that is not the current one skips OnStart, OnFrame and
 * OnEvent.
 */
#include "game/match/game_variables_manager.h"

#include "engine/base/text/format.h"
#include "engine/base/text/log.h"
#include "engine/net/network.h"
#include "game/app/game_manager.h"
#include "game/app/game_settings.h"
#include "game/avatar/avatar_player.h"
#include "game/match/game_mode.h"
#include "game/match/score/score_counter_manager.h"
#include "game/platform/platform.h"

namespace qh {
namespace {

/// A blackboard variable of the type that a received value has.
bool AddVariable(Blackboard& board, const std::string& name, const Value& value) {
    // The comma runs the store and then returns true; a value of a type not listed here creates no
    // variable and gives false.
    if (const auto* number = value.If<int32_t>()) return board.SetValue(name, int(*number)), true;
    if (const auto* flag = value.If<bool>()) return board.SetValue(name, *flag), true;
    if (const auto* real = value.If<float>()) return board.SetValue(name, *real), true;
    if (const auto* text = value.If<std::string>()) return board.SetValue(name, *text), true;
    return false;
}

}  // namespace

void GameVariablesManager::Describe(Type<GameVariablesManager>& type) {
    QH_FIELDS(type, dontDestroyOnLoad);
}

Ref<Variable> GameVariablesManager::GetVariable(std::string_view name) {
    return bb ? bb->GetVariable(name) : nullptr;
}

void GameVariablesManager::OnCreate() {
    // Only a manager marked to persist gives way to an existing one; one without the mark takes
    // over the static references below. Returning here keeps the duplicate from replacing them or
    // subscribing.
    if (dontDestroyOnLoad && variablesManager && variablesManager != this) {
        Destroy(&GetObject());
        return;
    }
    variablesManager = this;
    bb = GetComponent<Blackboard>();
    if (!bb) Log::Error("[GameVariableManager] Could not find global blackboard!");
    // Only an object without a parent is made persistent.
    if (dontDestroyOnLoad && !GetObject().Parent()) GetObject().MakePersistent();

    GameManager::OnUpdateHitStreak.Subscribe(this, &GameVariablesManager::OnHitStreak);
    ScoreCounterManager::OnUpdateScore.Subscribe(this, &GameVariablesManager::OnScoreCounterScore);
    AvatarBase::OnLocalPlayerScoreUpdated.Subscribe(this, &GameVariablesManager::OnLocalPlayerScore);
    Network::Client().AddListener(this);
}

void GameVariablesManager::OnDestroy() {
    GameManager::OnUpdateHitStreak.Unsubscribe(this);
    ScoreCounterManager::OnUpdateScore.Unsubscribe(this);
    AvatarBase::OnLocalPlayerScoreUpdated.Unsubscribe(this);
    Network::Client().RemoveListener(this);
}

void GameVariablesManager::OnStart() {
    if (variablesManager != this) return;
    SetEnableFastPath(false);
    const float height = GameSettings::GetFloat(GameSettings::GameSetting::cam_height);
    // Without this check an unset height of 0 would be clamped and stored as 1.78.
    if (height > 0.0f) SetDefaultPlayerHeight(height);
    SetEnableCheats(false);
    SetIsSpectatorMode(false);
    if (const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar()) {
        // Both flags are written, so a player on neither team clears the two of them.
        SetIsRedTeam(local->CurrentTeam() == Team::Red);
        SetIsBlueTeam(local->CurrentTeam() == Team::Blue);
    }
}

void GameVariablesManager::OnFrame() {
    if (variablesManager != this) return;
    if (Network::IsMasterClient() != isMasterClient) SetIsMasterClient(Network::IsMasterClient());
    const int inGame = Network::Client().Counts().players;
    // The remembered counts start at -1, so a count of 0 is still written on the first frame.
    if (inGame != playersInGame) SetPlayersInGame(inGame);
    const Ref<GameMode> mode = GameMode::Get();
    const int inRoom = mode ? mode->ReadyPlayers().Count() : 0;
    if (inRoom != playersInRoom) SetPlayersInRoom(inRoom);
    // Comparing through a view saves building a string each frame; one is made only when the room
    // changes.
    const std::string_view room = Network::InRoom() ? std::string_view(Network::Client().Room().name) : "";
    if (room != currentRoom) SetCurrentRoom(std::string(room));
    if (Platform::IsRoomOwner() != isRoomOwner) SetIsRoomOwner(Platform::IsRoomOwner());
}

void GameVariablesManager::OnHitStreak(int streak) {
    SetHitStreak(streak);
}

void GameVariablesManager::OnScoreCounterScore(int score) {
    SetScoreCounterScore(score);
}

void GameVariablesManager::OnLocalPlayerScore(Ref<AvatarBase> /*player*/, int score) {
    SetPlayerScore(score);
}

// The writes that also remember the fact.

void GameVariablesManager::SetPlayersInGame(int value) {
    // The fact is remembered even when Write leaves the variable alone because of its type, so
    // OnFrame does not try again each frame.
    if (variablesManager) variablesManager->playersInGame = value;
    Write("PlayersInGame", value);
}

void GameVariablesManager::SetPlayersInRoom(int value) {
    if (variablesManager) variablesManager->playersInRoom = value;
    Write("PlayersInRoom", value);
}

void GameVariablesManager::SetIsMasterClient(bool value) {
    if (variablesManager) variablesManager->isMasterClient = value;
    Write("IsMasterClient", value);
}

void GameVariablesManager::SetIsRoomOwner(bool value) {
    if (variablesManager) variablesManager->isRoomOwner = value;
    Write("IsRoomOwner", value);
}

void GameVariablesManager::SetCurrentRoom(const std::string& value) {
    if (variablesManager) variablesManager->currentRoom = value;
    Write("CurrentRoom", value);
}

void GameVariablesManager::SetRoundTimer(float value) {
    WriteWholeSeconds("RoundTimer", value, lastRoundTimer);
}

void GameVariablesManager::SetRoundTimerRemaining(float value) {
    WriteWholeSeconds("RoundTimerRemaining", value, lastRoundTimerRemaining);
}

void GameVariablesManager::WriteWholeSeconds(std::string_view name, float value, int& lastWritten) {
    const int seconds = CeilToInt(value);
    // Timers of 12.3 and then 12.1 both give 13, so the second call ends here; 11.9 gives 12 and
    // is written. The remembered value starts at -1, so a first timer of 0 is written as well.
    if (seconds == lastWritten) return;
    lastWritten = seconds;
    // Back to float, because the getters read a float and Write skips a variable of another type.
    Write(name, float(seconds));
}

void GameVariablesManager::SetDefaultPlayerHeight(float value) {
    // A height of 1.5 becomes 1.78, and 2.3 becomes 2.
    Write("DefaultPlayerHeight", std::clamp(value, 1.78f, 2.0f));
}

void GameVariablesManager::ResetMatch() {
    SetRedTeamKills(0);
    SetBlueTeamKills(0);
    SetTotalKills(0);
    SetMonstersKilled(0);
    SetGameOver(false);
}

// Event 20.

void GameVariablesManager::SyncGameVariables(const std::vector<Ref<Variable>>& variables) {
    Value::List content;
    content.reserve(1 + 2 * variables.size());
    // The layout is the count, then a name and a value for each variable, so three variables make
    // seven items. OnEvent relies on this order.
    content.push_back(Value(int32_t(variables.size())));
    for (const Ref<Variable>& variable : variables) {
        // A null reference still fills its two places, which keeps the count and the positions of
        // later pairs right.
        content.push_back(Value(variable ? variable->name : std::string()));
        content.push_back(variable ? variable->GetValue() : Value());
    }
    Network::Client().RaiseEvent(kEventCode, Value(std::move(content)));
}

void GameVariablesManager::OnEvent(uint8_t code, const Value& content, const CallInfo& info) {
    if (code != kEventCode || variablesManager != this) return;
    // Checked before the content is looked at, so a message from another client changes no
    // variable.
    if (!info.wasMaster) {
        Log::Warning(
            "[GameVariablesManager] game variables from {}, who is not "
            "the master, were dropped",
            info.sender ? info.sender->Nickname() : "nobody");
        return;
    }
    const Value::List* items = content.If<Value::List>();
    const int32_t* count = items && !items->empty() ? items->front().If<int32_t>() : nullptr;
    // The sign is tested before the cast, which would turn a negative count into a huge one. With
    // a count of 3, seven items give (7 - 1) / 2 = 3 and pass, while six give 2 and fail. Surplus
    // items are ignored.
    if (!count || *count < 0 || size_t(*count) > (items->size() - 1) / 2) {
        Log::Error(
            "[GameVariablesManager] ERROR - invalid stream for updating "
            "game variables!");
        return;
    }

    struct Received {
        std::string name;
        // Points into the event's content, so it must not outlive this call.
        const Value* value;
    };
    // Names are gathered and checked first, so a bad one late in the list rejects the message
    // before any variable has changed.
    std::vector<Received> received;
    for (int i = 0; i < *count; ++i) {
        // Pair 0 is at 1 and 2, pair 1 at 3 and 4.
        const std::string* name = (*items)[size_t(1 + 2 * i)].If<std::string>();
        if (!name) {
            Log::Error(
                "[GameVariablesManager] ERROR - invalid stream for updating "
                "game variables!");
            return;
        }
        received.push_back({*name, &(*items)[size_t(2 + 2 * i)]});
    }

    std::string text = fmt::format("[GameVariablesManager] received {} variables: ", *count);
    for (const Received& each : received) {
        const Ref<Variable> variable = bb ? bb->GetVariable(each.name) : nullptr;
        // A known variable takes the value through its own SetValue; an unknown name gets a new
        // variable of the received type. What is not stored is left out of the log as well.
        const bool stored = variable ? variable->SetValue(*each.value) : bb && AddVariable(*bb, each.name, *each.value);
        if (!stored) continue;
        // Looked up again because AddVariable may have just created it. A stored value implies a
        // blackboard, so bb needs no check here.
        const Ref<Variable> now = bb->GetVariable(each.name);
        text += fmt::format("  {} = {}\n", each.name, now ? ToText(now->GetValue()) : std::string());
    }
    Log::Info("{}", text);
}

}  // namespace qh
