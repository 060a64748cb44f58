#pragma once

#include <set>

#include "engine/audio/sound.h"
#include "game/net/base_network_object.h"
#include "game/weapons/damage/damage_params.h"

namespace qh {

class SplinePath;

/// Anything that a hit can be delivered to. It must also be Tracked.
class IDamageable {
public:
    virtual ~IDamageable() = default;

    /// True when the hit was taken. The receiver may change the record.
    virtual bool OnDamaged(DamageParams& dmg) = 0;
    /// Whether a hit on it counts towards a player's hit streak.
    virtual bool IsBreakableOrShootableType() const = 0;
    virtual bool AllowDecals() const = 0;
};

/// A thing on the Invulnerable layer that chooses how hits on it look and sound, such as a raised shield.
class IInvulnerable {
public:
    virtual ~IInvulnerable() = default;

    virtual bool UseDefaultImpactFX() const = 0;
    virtual bool UseDefaultSoundFX() const = 0;
    virtual Ref<Object> GetImpactFXPrefab() const = 0;
    virtual SoundRef GetSoundFX() const = 0;
};

/// The base of everything that has health. While enabled it is in EntityManager<Damageable>.
class Damageable : public BaseNetworkObject, public IDamageable {
public:
    enum class EntityType { Other, Player, Npc, Breakable, Cloth, Shootable, Monster, DestructibleCover };

    static constexpr float INVULNERABLE_HEALTH = 10000.0f;

    static void Describe(Type<Damageable>& type);

    bool OnDamaged(DamageParams& dmg) override;
    virtual bool IsAffectedByDamage(const DamageParams& dmg) const;
    /// For a hit that is already decided, so nothing refuses it. Gives the damage absorbed.
    float ApplyDamage(float damage);

    float healthPercent() const;
    virtual bool IsInvulnerable() const { return health >= INVULNERABLE_HEALTH; }
    virtual bool IsDead() const { return health <= 0.0f; }
    virtual bool IsHidden() const { return !GetObject().IsActiveSelf(); }
    void SetDefaultHealth(float newHealth, bool resetHealth);
    /// Also undoes SetDefaultHealth.
    virtual void ResetHealth(float modifier = 1.0f);

    /// Whether bots, monsters and bosses may pick it.
    virtual bool CanBeTargeted() const { return canBeTargeted && !IsDead(); }
    void SetCanBeTargeted(bool value) { canBeTargeted = value; }

    static bool IsPlayerType(const Object& object);
    bool IsPlayerType() const { return entType == EntityType::Player; }
    bool IsBreakableType() const { return entType == EntityType::Breakable; }
    bool IsClothType() const { return entType == EntityType::Cloth; }
    bool IsShootableType() const { return entType == EntityType::Shootable; }
    bool IsBreakableOrShootableType() const override { return IsBreakableType() || IsShootableType(); }
    bool AllowDecals() const override { return allowDecals; }

    /// A tag's hash is its NameId. Changes last until the next enable.
    bool HasTag(std::string_view tag) const;
    bool HasTag(int tagHash) const { return tagHashes.contains(tagHash); }
    bool HasAnyTag(const std::set<int>& hashes) const;
    void AddTag(std::string_view tag);
    void RemoveTag(std::string_view tag);

    /// Starts one of the object's "launch_action" flows, at random.
    virtual void OnObjectLaunched(Ref<SplinePath> pathToFollow);
    virtual void OnPauseGame(bool /*paused*/) {}
    /// Lets the sounds on the object finish where they are, and gives the effects and decals stuck to it back to their
    /// pools.
    virtual void OnPreDestroy();

    float health = 100.0f;
    float defaultHealth = 100.0f;
    bool allowDecals = false;
    std::vector<std::string> tags;
    EntityType entType = EntityType::Other;
    float lastHitTime = 0.0f;  ///< game seconds

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override { OnPreDestroy(); }

    float originalDefaultHealth = 100.0f;
    bool canBeTargeted = true;

private:
    std::set<int> tagHashes;
};

/// Also hears what happens in the room, exactly while it is enabled.
class DamageableWithRoomCallbacks : public Damageable, public NetListener {
protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace qh
