#pragma once

#include "engine/scene/types/type.h"

namespace qh {

/// A wave's multipliers for one monster. Plain factors: 1 leaves a value as authored.
class MonsterModifiers {
public:
    MonsterModifiers() = default;
    MonsterModifiers(float health, float damage, float accuracy, float speed)
        : healthModifier(health), damageModifier(damage), accuracyModifier(accuracy), speedModifier(speed) {}
    MonsterModifiers(const MonsterModifiers& other) = default;
    MonsterModifiers& operator=(const MonsterModifiers& other) = default;

    static void Describe(Type<MonsterModifiers>& type) {
        QH_FIELDS(type, healthModifier, damageModifier, accuracyModifier, speedModifier);
    }

    /// Adds `other` times `scale` to each factor.
    void AddModifiers(const MonsterModifiers& other, float scale) {
        healthModifier += other.healthModifier * scale;
        damageModifier += other.damageModifier * scale;
        accuracyModifier += other.accuracyModifier * scale;
        speedModifier += other.speedModifier * scale;
    }

    float healthModifier = 1.0f;
    float damageModifier = 1.0f;
    float accuracyModifier = 1.0f;  ///< the sniper's aim
    float speedModifier = 1.0f;
};

}  // namespace qh
