#pragma once

#include <string>

#include "game/ai/monsters/monster_base.h"
#include "game/match/game_mode.h"

namespace qh {

/// A mode that only counts the kills that reach it, as each client's scoreboard would.
struct KillCountingMode : GameMode {
    void RegisterKill(Ref<Damageable> killer, Ref<Damageable> target, WeaponType weapon, float multiplier) override {
        ++kills;
        lastWeapon = weapon;
        lastMultiplier = multiplier;
        GameMode::RegisterKill(killer, target, weapon, multiplier);
    }
    int kills = 0;
    WeaponType lastWeapon = WeaponType::Undefined;
    float lastMultiplier = 0.0f;
};

/// A monster without animations or agent: each state moves on as soon as the AI looks at it. It rises, stands
/// dormant, takes stumbles from the body and dies into its pool.
inline std::string MonsterJson(std::string_view extraStates = "") {
    return std::string(R"({"name": "Zombie", "NetView": {}, "MonsterBase": {"usesNavMesh": false,
        "monsterStates": [
          {"name": "Dormant", "state": "Dormant"},
          {"name": "Spawn", "state": "Spawn", "nextState": "Dormant"},
          {"name": "HitReaction", "state": "HitReaction", "nextState": "Dormant"},
          {"name": "Dying", "state": "Dying", "canTakeDamage": false, "nextState": "Dead"})") +
           std::string(extraStates) + R"(],
        "hitReactions": [
          {"name": "Body", "colliderTag": "Body", "hitAnim": "HitBody", "stumbleAnim": "StumbleBody", "deathAnim": "DieBody"},
          {"name": "Head", "colliderTag": "Head", "hitAnim": "HitHead", "deathAnim": "DieHead"}]},
      "children": [
        {"name": "Model", "children": [
          {"name": "Chest", "tag": "Body", "position": [0, 1.2, 0], "CapsuleCollider": {"radius": 0.3, "height": 1.2},
           "AimingTransform": {}},
          {"name": "Head", "tag": "Head", "position": [0, 1.7, 0], "SphereCollider": {"radius": 0.15},
           "AimingTransform": {"location": "Head"}}]}]})";
}

}  // namespace qh
