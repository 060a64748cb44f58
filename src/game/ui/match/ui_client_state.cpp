/*
 * Holds what the match panels share: sizing of text buffers, player orderings, and the show, hide
 * and refresh cycle. Buffers made by the Initialize methods are later passed to UpdateText, which
 * relies on their size. The panel listens to a static game mode event while enabled and reacts
 * only to its own gameModeParent. isVisible keeps Show and Hide from restarting a flow for a state
 * already reached.
 */
#include "game/ui/match/ui_client_state.h"

#include <cstring>

#include "engine/base/text/text.h"
#include "engine/render/text/text_mesh.h"
#include "game/avatar/avatar_base.h"
#include "game/flow/action_flow.h"
#include "game/match/game_mode.h"

namespace qh {
namespace {

using Constraints = ScoreDisplayConstraints;

/// The rule shared by every ordering: present entries before absent ones; 0 when both are present.
int CompareAbsent(const Ref<AvatarBase>& a, const Ref<AvatarBase>& b) {
    if (a && !b) return -1;
    if (!a && b) return 1;
    return 0;
}

int CompareNames(const AvatarBase& a, const AvatarBase& b) {
    // compare may return a number of any size, so it is cut to -1, 0 or 1 like the other
    // orderings.
    return std::clamp(ToLower(a.PlayerName()).compare(ToLower(b.PlayerName())), -1, 1);
}

}  // namespace

void ScoreDisplayConstraints::InitializeBuffers(TextBuilder& builder, std::string& text, int numPlayers, int maxChars,
                                                int additionalChars) {
    // Names for 8 players need 2 + 8 * (20 + 2) = 178 characters. A negative player count is taken
    // as 0, so the capacity never drops below additionalChars.
    const int capacity = additionalChars + std::max(numPlayers, 0) * (maxChars + NUM_EXTRA_CHARS_PER_LINE);
    builder = TextBuilder(capacity);
    // Sized by the builder's bytes, not its characters, so that the length check in UpdateText
    // lets this builder's output through.
    text.assign(size_t(builder.MaxBytes()), ' ');
}

void ScoreDisplayConstraints::InitializeNamesBuffers(TextBuilder& builder, std::string& text, int numPlayers) {
    InitializeBuffers(builder, text, numPlayers, MAX_NAME_CHARS, NUM_INDICATOR_CHARS);
}

void ScoreDisplayConstraints::InitializeKillsBuffers(TextBuilder& builder, std::string& text, int numPlayers) {
    InitializeBuffers(builder, text, numPlayers, MAX_KILL_CHARS, 0);
}

void ScoreDisplayConstraints::InitializeDeathsBuffers(TextBuilder& builder, std::string& text, int numPlayers) {
    InitializeBuffers(builder, text, numPlayers, MAX_DEATH_CHARS, 0);
}

void ScoreDisplayConstraints::InitializeScoresBuffers(TextBuilder& builder, std::string& text, int numPlayers) {
    InitializeBuffers(builder, text, numPlayers, MAX_SCORE_CHARS, 0);
}

void UIClientState::Describe(Type<UIClientState>& type) {
    QH_FIELDS(type, gameModeParent, autoRefresh, refreshDelaySecs, showActions, hideActions);
}

int UIClientState::SortPlayersByKillsDeathsName(Ref<AvatarBase> a, Ref<AvatarBase> b) {
    if (!a || !b) return CompareAbsent(a, b);
    // One kill or one death counts as having played, so a player with 0 kills and 5 deaths still
    // ranks above one with 0 and 0.
    const bool aPlayed = a->Kills() != 0 || a->Deaths() != 0;
    const bool bPlayed = b->Kills() != 0 || b->Deaths() != 0;
    if (bPlayed && !aPlayed) return 1;
    if (aPlayed && !bPlayed) return -1;
    // Both flags are equal by now, so testing one is enough. Two players who have not played go
    // straight to the names.
    if (aPlayed) {
        if (a->Kills() != b->Kills()) return a->Kills() > b->Kills() ? -1 : 1;
        if (a->Deaths() != b->Deaths()) return a->Deaths() < b->Deaths() ? -1 : 1;
    }
    return CompareNames(*a, *b);
}

int UIClientState::SortPlayersByLocalPlayerAlwaysFirst(Ref<AvatarBase> a, Ref<AvatarBase> b) {
    if (!a || !b) return CompareAbsent(a, b);
    if (a->IsLocalPlayer()) return -1;
    if (b->IsLocalPlayer()) return 1;
    return CompareNames(*a, *b);
}

int UIClientState::SortPlayersByScorePointsName(Ref<AvatarBase> a, Ref<AvatarBase> b) {
    if (!a || !b) return CompareAbsent(a, b);
    if (a->Score() != b->Score()) return a->Score() > b->Score() ? -1 : 1;
    return CompareNames(*a, *b);
}

void UIClientState::UpdateText(const TextBuilder& builder, std::string& text, Ref<TextMesh> target) {
    const std::string_view built = builder.View();
    if (built.size() > text.size()) return;  // a string from another builder: keep the last text
    // Characters of a longer earlier text stay behind the NUL, so a reader of this string must
    // stop at the NUL and not at size().
    std::memcpy(text.data(), built.data(), built.size());
    text.data()[built.size()] = '\0';  // at the end this is the string's own terminator
    if (target) target->SetText(text);
}

void UIClientState::OnCreate() {
    if (!gameModeParent) {
        Log::Error("[{}] gameModeParent not set!", ClassName());
        return;
    }
    showActions = ActionFlow::Find(&GetObject(), "show");
    hideActions = ActionFlow::Find(&GetObject(), "hide");
    if (!showActions || !hideActions) {
        Log::Error("[{}] 'show' or 'hide' actions could not be found. Disabling UI", ClassName());
        GetObject().SetActive(false);
    }
}

void UIClientState::OnEnable() {
    SubscribeToEvents();
}

void UIClientState::OnDisable() {
    UnsubscribeFromEvents();
}

void UIClientState::OnLateFrame() {
    // An override of Refresh has to move nextRefreshTime on, as the base does; otherwise a panel
    // with autoRefresh refills every frame.
    if (autoRefresh && Time::Real() > nextRefreshTime) Refresh();
}

void UIClientState::SubscribeToEvents() {
    GameMode::OnHideClientUI.Subscribe(this, &UIClientState::GameMode_OnHideClientUI);
}

void UIClientState::UnsubscribeFromEvents() {
    GameMode::OnHideClientUI.Unsubscribe(this, &UIClientState::GameMode_OnHideClientUI);
}

void UIClientState::GameMode_OnHideClientUI(Ref<GameMode> gameMode) {
    // The event is shared by all game modes, so a panel of another mode must ignore it.
    if (gameMode == gameModeParent) Hide();
}

void UIClientState::DefaultShowEventHandler(Ref<GameMode> gameMode, bool show) {
    if (gameMode != gameModeParent) return;
    if (!show) return Hide();
    // Show returns at once for a visible panel, so this call is what updates one already on view.
    // A hidden panel is refreshed here and again inside Show.
    Refresh();
    Show();
}

void UIClientState::Show() {
    if (isVisible) return;
    // The opposite flow is stopped first so that it does not go on working against the one started
    // next.
    if (hideActions) hideActions->StopActions();
    if (showActions) showActions->RestartActions();
    // Set before Refresh, so that an override already sees the panel as visible.
    isVisible = true;
    Refresh();
}

void UIClientState::Hide() {
    if (!isVisible) return;
    if (showActions) showActions->StopActions();
    if (hideActions) hideActions->RestartActions();
    isVisible = false;
}

void UIClientState::Refresh() {
    // The base only sets the next due time: at 10.0 s with a delay of 0.5 that is 10.5 s. Calls
    // made by hand push the timer back too.
    nextRefreshTime = Time::Real() + refreshDelaySecs;
}

std::string UIClientState::ClassName() const {
    return std::string(GetType().name);
}

}  // namespace qh
