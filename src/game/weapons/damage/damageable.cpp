/*
 * Keeps the health, tags and registration of whatever can be hurt. A hit comes in through
 * OnDamaged, which asks IsAffectedByDamage and then lets ApplyDamage lower the health; calling
 * ApplyDamage directly skips that question. Enabling rebuilds the tag hashes and registers the
 * object, and disabling takes it out again. OnCreate saves the default health that ResetHealth
 * later restores.
 */
#include "game/weapons/damage/damageable.h"

#include "engine/net/network.h"
#include "game/core/entity_manager.h"
#include "game/core/name_id.h"
#include "game/core/pools/scene_pool.h"
#include "game/flow/action_flow.h"
#include "game/match/game_mode.h"
#include "game/presentation/effects/fx_manager.h"

namespace qh {

void Damageable::Describe(Type<Damageable>& type) {
    QH_FIELDS(type.Base<BaseNetworkObject>(), health, defaultHealth, allowDecals, tags, entType);
}

void Damageable::OnCreate() {
    BaseNetworkObject::OnCreate();
    originalDefaultHealth = defaultHealth;
}

void Damageable::OnEnable() {
    // Leaves the tags unhashed and the object unregistered while the pool is initializing.
    if (ScenePool::isInitializing) return;
    tagHashes.clear();
    for (const std::string& tag : tags) AddTag(tag);
    EntityManager<Damageable>::Add(*this);
}

void Damageable::OnDisable() {
    EntityManager<Damageable>::Remove(*this);
}

void Damageable::OnPreDestroy() {
    Sounds::DetachUnder(GetObject());
    FXManager::EndAllUnder(GetObject());
}

bool Damageable::IsAffectedByDamage(const DamageParams& dmg) const {
    return dmg.damage > 0.0f && !IsInvulnerable() && !GameMode::RoundOver();
}

bool Damageable::OnDamaged(DamageParams& dmg) {
    if (!IsAffectedByDamage(dmg)) return false;
    ApplyDamage(dmg.damage);
    return true;
}

float Damageable::ApplyDamage(float damage) {
    // Taken before health changes: 30 damage on 20 health absorbs 20 and leaves 0, not -10.
    const float absorbed = std::min(damage, health);
    health = std::max(health - damage, 0.0f);
    lastHitTime = Time::Now();
    return absorbed;
}

float Damageable::healthPercent() const {
    // The test also avoids 0 / 0 when both are 0, and health boosted above the default still gives
    // 1.
    return health > 0.0f ? Clamp01(health / defaultHealth) : 0.0f;
}

void Damageable::SetDefaultHealth(float newHealth, bool resetHealth) {
    defaultHealth = newHealth;
    // Without a reset, 80 health becomes 50 under a new default of 50 but stays 80 under 200.
    health = resetHealth ? newHealth : Clamp(health, 0.0f, newHealth);
}

void Damageable::ResetHealth(float modifier) {
    defaultHealth = originalDefaultHealth;
    // Scales the health alone: 0.5 gives 50 of 100.
    health = originalDefaultHealth * modifier;
}

bool Damageable::IsPlayerType(const Object& object) {
    const Ref<Damageable> damageable = object.GetComponent<Damageable>();
    return damageable && damageable->IsPlayerType();
}

bool Damageable::HasTag(std::string_view tag) const {
    return HasTag(NameId(tag));
}

bool Damageable::HasAnyTag(const std::set<int>& hashes) const {
    return std::ranges::any_of(hashes, [this](int hash) { return HasTag(hash); });
}

void Damageable::AddTag(std::string_view tag) {
    tagHashes.insert(NameId(tag));
}

void Damageable::RemoveTag(std::string_view tag) {
    tagHashes.erase(NameId(tag));
}

void Damageable::OnObjectLaunched(Ref<SplinePath>) {
    std::vector<Ref<ActionFlow>> flows = GetComponentsInChildren<ActionFlow>(Inactive::Include);
    // Case does not matter, and only the start of the name has to match.
    std::erase_if(flows, [](Ref<ActionFlow> flow) { return !ToLower(flow->actionName).starts_with("launch_action"); });
    if (!flows.empty()) flows[Random::Index(flows)]->StartActions();
}

void DamageableWithRoomCallbacks::OnEnable() {
    Damageable::OnEnable();
    // Runs even when the base returned early during pool initialization.
    Network::Client().AddListener(this);
}

void DamageableWithRoomCallbacks::OnDisable() {
    Damageable::OnDisable();
    Network::Client().RemoveListener(this);
}

}  // namespace qh
