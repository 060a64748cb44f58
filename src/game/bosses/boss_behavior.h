#pragma once

#include "engine/scene/component.h"

namespace qh {

struct DamageParams;

/// The logic that is special to one boss.
class BossBehavior : public Component {
public:
    /// Whether a hit affects the boss at all.
    virtual bool CanDamage(const DamageParams& /*dmg*/) const { return true; }
};

}  // namespace qh
