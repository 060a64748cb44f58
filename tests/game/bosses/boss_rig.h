#pragma once

#include <string>

#include "engine/scene/loading/content.h"
#include "game/bosses/boss.h"

namespace qh {

/// A behaviour that can refuse and cap hits and supply its own candidates, as the bosses' own will.
struct Warden : BossBehavior {
    static void Describe(Type<Warden>& type) { type.Base<BossBehavior>(); }
    EBossBehaviorType GetBehaviorType() const override { return EBossBehaviorType::JudgeBossBehavior; }
    bool CanDamage(const DamageParams& /*dmg*/) const override { return !refuseHits; }
    bool CanApplyDamage(const DamageParams& /*dmg*/) override { return !refuseHits; }
    bool RefreshPotentialTargets(std::vector<Ref<Damageable>>& targets) override {
        for (const Ref<Damageable>& candidate : candidates) targets.push_back(candidate);
        return false;
    }
    bool refuseHits = false;
    std::vector<Ref<Damageable>> candidates;
};

inline void RegisterBossRig() {
    Types::Register<Warden>();
    Content::AddText("animations/Brute.json", R"({"clips": {
        "Idle": {"length": 1, "loop": true}, "Roar": {"length": 0.5}, "Flinch": {"length": 0.3},
        "Die": {"length": 0.4}}})");
}

/// A small boss: it roars on spawn, stands ready, flinches into a hurt state on a hit that is a tenth of its health
/// or more (cooling down for a second), and dies in a state of its own. `extraStates` go at the end of its list.
inline std::string BruteJson(std::string_view extraStates = "", std::string_view behavior = "") {
    return std::string(R"({"name": "Brute", "NetView": {},
      "Boss": {"defaultHealth": 1000, "health": 1000, "SpawnState": "Roar", "DeathState": "Die",
        "DissolveDuration": 0.5,)") +
           std::string(behavior.empty() ? "" : R"( "StartBehavior": "JudgeBossBehavior",)") + R"(
        "HitReactions": [
          {"Name": "Stagger", "Condition": {"DamageMin": 10, "DamageMax": 100},
           "Action": {"ForceState": "Hurt", "CooldownMin": 1, "CooldownMax": 1}}]},
      "BossStateMachine": {"States": [
        {"Name": "Roar", "Animations": [{"Animation": "Roar", "Ease": 0}],
         "Transitions": [{"Destination": "Ready", "Condition": {"WaitForAnimation": true}}]},
        {"Name": "Ready", "Animations": [{"Animation": "Idle", "Ease": 0}], "m_MaxSpeed": 0},
        {"Name": "Hurt", "Animations": [{"Animation": "Flinch", "Ease": 0}], "AllowAction": false,
         "Transitions": [{"Destination": "Ready", "Condition": {"WaitForAnimation": true}}]},
        {"Name": "Die", "Animations": [{"Animation": "Die", "Ease": 0}]})" +
           std::string(extraStates) + R"(]},)" + std::string(behavior) + R"(
      "children": [{"name": "Pivot", "children": [
        {"name": "Model", "Animator": {"controller": {"parameters": {"Speed": 0, "BehaviorType": 0},
           "layers": [{"states": {"Idle": "Brute/Idle", "Roar": "Brute/Roar", "Flinch": "Brute/Flinch",
                                  "Die": "Brute/Die"}}]}},
         "children": [{"name": "Chest", "position": [0, 1.2, 0], "SphereCollider": {"radius": 0.4},
                       "HitPhantom": {"DamageScalar": 2}, "AimingTransform": {}}]}]}]})";
}

}  // namespace qh
