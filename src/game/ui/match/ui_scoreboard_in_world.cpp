/*
 * Drives the score displays that stand in the level itself. The in-world boards update shortly
 * after a kill and rewrite their clock once per second, while the anchors keep a shared list that
 * is searched by zone and team. The score counter splits a number over digit objects. The last
 * board moves to the local player's spawn point and is shown between the start of a respawn and
 * its end.
 */
#include "game/ui/match/ui_scoreboard_in_world.h"

#include "engine/render/text/text_mesh.h"
#include "game/avatar/avatar_player.h"
#include "game/core/game_utils.h"
#include "game/flow/action_flow.h"
#include "game/match/game_mode.h"
#include "game/match/game_variables_manager.h"
#include "game/match/score/score_counter.h"
#include "game/presentation/visibility/occlusion_zone.h"

namespace qh {
namespace {

void SetText(const Ref<TextMesh>& text, std::string_view value) {
    if (text) text->SetText(value);
}

}  // namespace

void UIScoreBoardInWorld::Describe(Type<UIScoreBoardInWorld>& type) {
    QH_FIELDS(type, playerScore, redTeamScore, blueTeamScore, timeRemaining, scoreIncrementedSound);
    QH_METHODS(type, UpdateScoreBoard);
}

void UIScoreBoardInWorld::OnEnable() {
    AvatarBase::OnKilledOrDied.Subscribe(this, &UIScoreBoardInWorld::OnKilledOrDied);
    // Kills that happened while the board was disabled were not heard, so it catches up at once.
    UpdateScoreBoard();
}

void UIScoreBoardInWorld::OnDisable() {
    AvatarBase::OnKilledOrDied.Unsubscribe(this);
}

void UIScoreBoardInWorld::OnDestroy() {
    AvatarBase::OnKilledOrDied.Unsubscribe(this);
}

// The counters change with the kill, so the board reads them a moment later.
void UIScoreBoardInWorld::OnKilledOrDied() {
    CallAfter(0.1f, &UIScoreBoardInWorld::UpdateScoreBoard);
}

void UIScoreBoardInWorld::ShowLocalKills() {
    const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
    // A local avatar without its statistics leaves the old number standing.
    if (playerScore && local && local->Stats()) playerScore->SetText(std::to_string(local->Kills()));
}

void UIScoreBoardInWorld::UpdateScoreBoard() {
    ShowLocalKills();
    const int red = GameMode::RedTeamKills();
    const int blue = GameMode::BlueTeamKills();
    // The sound marks a nonzero count that differs from the last one shown: 2 to 3 plays it, while
    // a drop from 5 to 0 is silent. If both teams changed, it still plays once.
    if ((red > 0 && red != lastRedTeamKills) || (blue > 0 && blue != lastBlueTeamKills)) {
        scoreIncrementedSound.PlayAt(Position());
    }
    SetText(redTeamScore, std::to_string(red));
    SetText(blueTeamScore, std::to_string(blue));
    lastRedTeamKills = red;
    lastBlueTeamKills = blue;
}

void UIScoreBoardInWorld::OnLateFrame() {
    if (!timeRemaining || !GameMode::RoundStarted()) return;
    const float remaining = GameMode::RoundTimerRemaining();
    // Rounding up gives one key per second, so 12.4 and 12.1 both give 13 and the text is set only
    // once.
    const int seconds = int(std::ceil(remaining));
    if (seconds == lastSeconds) return;
    lastSeconds = seconds;
    timeRemaining->SetText(GameUtils::FormatTime(remaining));
}

void UIScoreBoardInWorldDeathmatch::Describe(Type<UIScoreBoardInWorldDeathmatch>& type) {
    QH_FIELDS(type.Base<UIScoreBoardInWorld>(), killGoal);
}

// Writes neither the team scores nor their sound. The goal keeps its old text until the variables
// manager is valid.
void UIScoreBoardInWorldDeathmatch::UpdateScoreBoard() {
    ShowLocalKills();
    if (GameVariablesManager::IsValid()) SetText(killGoal, std::to_string(GameVariablesManager::KillCount()));
}

void UIScoreboardAnchor::Describe(Type<UIScoreboardAnchor>& type) {
    QH_FIELDS(type, team, zoneId);
}

// The zone's ID replaces whatever `zoneId` held. An anchor outside a zone is not listed, so Find
// cannot return it; that is logged as an error only in Robbery.
void UIScoreboardAnchor::OnStart() {
    const Ref<Object> parent = GetObject().Parent();
    if (const Ref<OcclusionZone> zone = parent ? parent->GetComponentInParent<OcclusionZone>() : nullptr) {
        zoneId = zone->zoneId;
        anchors.Add(this);
    } else if (GameMode::IsType(GameModeType::Robbery)) {
        Log::Error("[ScoreboardAnchor] anchor not under an OcclusionZone parent: {}", Name());
    }
}

void UIScoreboardAnchor::OnDestroy() {
    const int index = anchors.IndexOf(this);
    // An anchor that never found a zone is not in the list, which makes a negative index normal
    // here.
    if (index >= 0) anchors.RemoveAtFast(index);
}

// Returns the first listed match, so two anchors with the same zone and team leave the later one
// unused. The result is null when none fits.
Ref<Object> UIScoreboardAnchor::Find(std::string_view zoneId, Team team) {
    for (const Ref<UIScoreboardAnchor>& anchor : anchors) {
        if (anchor && anchor->zoneId == zoneId && anchor->team == team) return &anchor->GetObject();
    }
    return nullptr;
}

void UIScoreCounter::Describe(Type<UIScoreCounter>& type) {
    QH_FIELDS(type, scoreCounters, score, max);
}

void UIScoreCounter::OnCreate() {
    int power = 1;
    // Adds a 9 for each digit place, so three counters add 9 + 90 + 900 = 999. Stopping after nine
    // places keeps the sum at 999999999, within an int.
    for (size_t p = 0; p < scoreCounters.size() && power <= 100000000; ++p, power *= 10) max += 9 * power;
}

// The first counter is the ones digit. With three counters and a `max` of 999, 42 gives 2, 4, 0
// and 1234 is held at 999. A null counter still uses up its digit place.
void UIScoreCounter::SetScore(int value) {
    const int shown = std::clamp(value, 0, max);
    int power = 1;
    for (const Ref<ScoreCounter>& counter : scoreCounters) {
        if (counter) counter->SetScore(shown / power % 10);
        // A tenth counter gets 0, and the loop then ends because another multiplication by ten
        // would overflow an int.
        if (power > 100000000) break;
        power *= 10;
    }
}

void UIScoreBoardOLD::Describe(Type<UIScoreBoardOLD>& type) {
    QH_FIELDS(type, redTeamShowActions, blueTeamShowActions, hideActions, autoHideOnStart);
}

// These subscriptions last from creation to destruction, so the board also hears the events while
// it is disabled.
void UIScoreBoardOLD::OnCreate() {
    AvatarBase::OnPlayerDied.Subscribe(this, &UIScoreBoardOLD::OnPlayerDied);
    AvatarBase::OnPlayerStartRespawn.Subscribe(this, &UIScoreBoardOLD::OnPlayerStartRespawn);
    AvatarBase::OnPlayerRespawned.Subscribe(this, &UIScoreBoardOLD::OnPlayerRespawned);
}

void UIScoreBoardOLD::OnDestroy() {
    AvatarBase::OnPlayerDied.Unsubscribe(this);
    AvatarBase::OnPlayerStartRespawn.Unsubscribe(this);
    AvatarBase::OnPlayerRespawned.Unsubscribe(this);
}

void UIScoreBoardOLD::OnStart() {
    if (!autoHideOnStart) return;
    if (!hideActions) return Log::Error("[UIScoreBoard] Missing hideActions!");
    hideActions->StartActions();
}

void UIScoreBoardOLD::OnPlayerDied(Ref<AvatarBase> avatar, Vec3 /*hitVector*/) {
    if (!avatar || !avatar->IsLocalPlayer()) return;
    // The spawn pose is stored at death and used when the respawn starts, so the death event has
    // to come first.
    cachedSpawnPosition = avatar->SpawnPosition();
    cachedSpawnForward = avatar->SpawnForward();
}

void UIScoreBoardOLD::OnPlayerStartRespawn(Ref<AvatarBase> avatar) {
    if (!avatar || !avatar->IsLocalPlayer()) return;
    // Both show flows are required, even though only the one for the player's team will run.
    if (!redTeamShowActions || !blueTeamShowActions) return Log::Error("[UIScoreBoard] Missing showActions!");
    GetObject().SetPose(cachedSpawnPosition, LookRotation(cachedSpawnForward, kUp));
    // A hide flow still running from the previous respawn is stopped before the show flow starts.
    if (hideActions) hideActions->StopActions();
    (avatar->CurrentTeam() == Team::Red ? redTeamShowActions : blueTeamShowActions)->StartActions();
}

void UIScoreBoardOLD::OnPlayerRespawned(Ref<AvatarBase> avatar, bool wasDead) {
    // A respawn that did not follow a death is ignored.
    if (!avatar || !avatar->IsLocalPlayer() || !wasDead) return;
    if (!hideActions) return Log::Error("[UIScoreBoard] Missing hideActions!");
    // The flow that was started is not remembered, so both are stopped before hiding.
    if (redTeamShowActions) redTeamShowActions->StopActions();
    if (blueTeamShowActions) blueTeamShowActions->StopActions();
    hideActions->StartActions();
}

}  // namespace qh
