/*
 * Shows the lives of two teams as icons, and the time left in the round as text. A reset switches
 * on the first icons of each row and remembers how many there are. A triggered update waits a
 * moment, reads the remaining lives and hides the icons beyond them. The text is refreshed from
 * the frame, apart from the icons.
 */
#include "game/ui/hud/ui_lives_counter.h"

#include "engine/render/text/text_mesh.h"
#include "game/core/game_utils.h"
#include "game/flow/action_flow.h"
#include "game/match/game_variables_manager.h"
#include "game/match/modes/robbery.h"

namespace qh {
void UILivesCounter::Describe(Type<UILivesCounter>& type) {
    QH_FIELDS(type, redLives, blueLives, delayBeforeUpdateSecs, timerText, killCount);
    QH_METHODS(type, TriggerUpdate);
}

void UILivesCounter::OnCreate() {
    Robbery::OnResetCounters.Subscribe(this, &UILivesCounter::OnResetCounters);
}

void UILivesCounter::OnDestroy() {
    Robbery::OnResetCounters.Unsubscribe(this);
}

void UILivesCounter::OnResetCounters(int killsPerArea) {
    for (int i = 0; i < int(redLives.size()); ++i) {
        const bool active = i < killsPerArea;
        RenableLifeIcon(redLives[size_t(i)], active);
        if (i < int(blueLives.size())) RenableLifeIcon(blueLives[size_t(i)], active);
    }
    // DelayedUpdate counts down from this number, so it has to match the icons just switched on.
    killCount = killsPerArea;
}

void UILivesCounter::RenableLifeIcon(const Ref<Object>& icon, bool active) {
    if (!icon) return;
    icon->SetActive(active);
    const Ref<Object> pop = icon->Find("parent");
    if (!pop) return;
    // The child's own show flow does the popping up. Without one, the child is put straight to its
    // full size.
    if (const Ref<ActionFlow> show = ActionFlow::Find(pop, "show")) return show->StartActions();
    pop->SetActive(true);
    pop->SetLocalScale(kOne);
}

void UILivesCounter::HideLifeIcon(const Ref<Object>& icon) {
    if (!icon) return;
    if (const Ref<ActionFlow> hide = ActionFlow::Find(icon, "hide")) return hide->StartActions();
    icon->SetActive(false);
}

void UILivesCounter::TriggerUpdate() {
    Log::Info("[UILivesCounter] Triggering score counter update");
    // A new trigger replaces the pending one, so several in quick succession lead to one update,
    // timed from the last.
    CancelCalls();
    CallAfter(delayBeforeUpdateSecs, &UILivesCounter::DelayedUpdate);
}

void UILivesCounter::DelayedUpdate() {
    // Robbery may have ended during the delay, and then there are no lives to read.
    if (!GameMode::Get<Robbery>()) return;
    const int red = Robbery::RedLivesRemaining();
    const int blue = Robbery::BlueLivesRemaining();
    Log::Info("[UILivesCounter] updating score red = {}  blue = {}", red, blue);
    // Icon a stands for life a: with a killCount of 3 and one red life left, red icons 3 and 2 are
    // hidden and icon 1 stays.
    for (int a = killCount; a >= 1; --a) {
        if (red < a && a <= int(redLives.size())) HideLifeIcon(redLives[size_t(a - 1)]);
        if (blue < a && a <= int(blueLives.size())) HideLifeIcon(blueLives[size_t(a - 1)]);
    }
}

void UILivesCounter::OnFrame() {
    if (!timerText || !timerText->GetObject().IsActive()) return;
    std::string time = GameUtils::FormatTime(GameVariablesManager::RoundTimerRemaining());
    // The formatted strings are compared, so the mesh is touched only when the time on show
    // changes.
    if (time == lastTime) return;
    lastTime = std::move(time);
    timerText->SetText(lastTime);
}

}  // namespace qh
