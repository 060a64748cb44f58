/*
 * Turns the entry of dynamite into actions, score and an impact effect. OnTriggerEnter drives it
 * all, and both the score and its effect ask Scores, which reads the shared `alreadyScored` flag.
 * The score must therefore be added before the effect starts, because the effect sets that flag.
 */
#include "game/match/triggers/dynamite_trigger.h"

#include "engine/base/text/log.h"
#include "engine/physics/collider.h"
#include "engine/scene/layers.h"
#include "engine/scene/time.h"
#include "game/app/game_manager.h"
#include "game/flow/action_flow.h"
#include "game/match/score/score_counter_manager.h"
#include "game/weapons/throwables/dynamite.h"

namespace qh {

namespace {
constexpr float kRearmSecs = 2.5f;
}  // namespace

void DynamiteTrigger::Describe(Type<DynamiteTrigger>& type) {
    QH_FIELDS(type, points, onlyScoreOnce, impactFX, scoreLaunchOffset, triggerActions);
}

void DynamiteTrigger::OnCreate() {
    GetObject().SetLayer(Layer::Default);
}

void DynamiteTrigger::OnTriggerEnter(Collider& other) {
    if (!GetObject().IsActive() || !other.GetObject().GetComponentInParent<Dynamite>()) return;
    // A hit at 10 s closes the target until 12.5 s; entries in between do nothing and do not
    // extend the wait.
    if (Time::Now() < nextTriggerTime) return;
    nextTriggerTime = Time::Now() + kRearmSecs;
    if (triggerActions) triggerActions->StartActions();
    AddScore(points);
    StartImpactFX(Position(), kUp, true);
    // Set even when scoring is off or no effect was found, so such a hit also uses up a target
    // that scores once.
    alreadyScored = true;
}

bool DynamiteTrigger::Scores() const {
    const Ref<GameManager> manager = GameManager::Instance();
    return manager && manager->EnableScoring() && !(onlyScoreOnce && alreadyScored);
}

void DynamiteTrigger::AddScore(int score) {
    if (Scores()) ScoreCounterManager::AddScore(score * GameManager::GetBonusScoreMultiplier());
}

void DynamiteTrigger::StartImpactFX(Vec3 hitPoint, Vec3 hitNormal, bool spawnScoreFX) {
    const ImpactDef* impact = ImpactDef::PickFrom(impactFX);
    if (!impact) return Log::Warning("[Breakable] No impact FX options for {}", GetObject().Name());
    // Read once, before the flag changes below.
    const bool scores = Scores();
    impact->Play(GetObject(), hitPoint, hitNormal, scores && spawnScoreFX,
                 impact->spawnFxAtImpactPos ? hitPoint : Position() + scoreLaunchOffset);
    if (scores) alreadyScored = true;
}

}  // namespace qh
