/*
 * Reads, adds and drains a player's soul count through the owner avatar's stats; it holds no
 * number itself. With no owner or no stats the count reads as 0 and changes are dropped.
 */
#include "game/ai/monsters/monster_soul_sink.h"

#include <algorithm>

#include "game/ai/director/monster_soul.h"
#include "game/avatar/avatar_base.h"
#include "game/core/entity_manager.h"
#include "game/match/game_mode_stats.h"

namespace qh {

void MonsterSoulSink::Describe(Type<MonsterSoulSink>&) {}

void MonsterSoulSink::OnCreate() {
    owner = GetComponent<AvatarBase>();
}

void MonsterSoulSink::OnEnable() {
    EntityManager<MonsterSoulSink>::Add(*this);
}

void MonsterSoulSink::OnDisable() {
    EntityManager<MonsterSoulSink>::Remove(*this);
}

int MonsterSoulSink::GetNumSouls() const {
    return owner && owner->Stats() ? owner->Stats()->Souls() : 0;
}

void MonsterSoulSink::SetNumSouls(int numSouls) {
    if (owner && owner->Stats()) owner->Stats()->SetSouls(std::max(0, numSouls));
}

void MonsterSoulSink::ConsumeSoul(const MonsterSoul& soul) {
    SetNumSouls(GetNumSouls() + soul.Value);
}

int MonsterSoulSink::DrainSouls(int numSouls) {
    const int souls = GetNumSouls();
    // With 4 stored, a request for 10 takes 4 and a negative one takes 0; std::clamp relies on the
    // stored count not being negative.
    const int drained = std::clamp(numSouls, 0, souls);
    SetNumSouls(souls - drained);
    return drained;
}

}  // namespace qh
