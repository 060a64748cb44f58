/*
 * Launches a boss's projectiles, keeps them in numbered slots and passes their damage and death on
 * to the other clients. LaunchProjectile resolves the definition, prepares the projectile, puts it
 * in m_Projectiles and subscribes to its events; the Projectile_ handlers then lead to the impact,
 * disable and network methods. The slot index doubles as the projectile's ID in network calls, so
 * it names the same projectile elsewhere only if the slots there were filled alike.
 */
#include <algorithm>

#include "engine/base/math/random.h"
#include "engine/base/text/log.h"
#include "engine/net/net_view.h"
#include "engine/net/network.h"
#include "engine/physics/character_controller.h"
#include "game/avatar/avatar_player.h"
#include "game/bosses/boss.h"
#include "game/core/game_utils.h"
#include "game/core/pools/object_pool.h"
#include "game/weapons/bullets/damageable_projectile.h"

namespace qh {

// An unknown name hands back the projectile that was passed in, which may be null, without
// launching it. A passed projectile is moved to the launch point and reused; otherwise one comes
// from the pool, and null is returned if that fails.
Ref<Projectile> Boss::LaunchProjectile(std::string_view projectileName, Ref<Projectile> projectile,
                                       std::optional<Vec3> overrideTargetPos) {
    const ProjectileDefinition* definition = GetProjectileDefinition(projectileName);
    if (!definition) {
        Log::Error("[Monster] Unable to find projectile '{}'; Aborting launch!", projectileName);
        return projectile;
    }
    const DamageDefinition damage = GetDamageDefinition(definition->DamageDefinition);
    const Vec3 launchPoint = definition->HardPoint ? definition->HardPoint->Position() : GetImpactPosition();
    const Quat launchRotation = definition->HardPoint ? definition->HardPoint->Rotation() : Pivot->Rotation();
    Vec3 direction = definition->HardPoint ? definition->HardPoint->Forward() : Pivot->Forward();
    // The override changes the direction alone; the launch rotation and the aim point are still
    // worked out without it.
    if (overrideTargetPos) direction = Normalized(*overrideTargetPos - launchPoint);

    DamageParams dmg(this, WeaponType::MonsterWeapon, damage.Amount, launchPoint, launchPoint);
    dmg.bulletVector = kZero;

    if (!projectile) {
        projectile = ObjectPool::Instantiate<Projectile>(definition->Prefab, launchPoint, launchRotation);
        if (!projectile) return nullptr;
    } else {
        projectile->GetObject().SetPose(launchPoint, launchRotation);
    }

    // The last known location raised by a fixed offset is the fallback aim. With a living
    // reference to a player's head, it becomes the head itself or is held between the two heights:
    // a raised aim at 2.0, a location at 0 and a head at 1.6 give 1.6.
    Vec3 aimPoint = LastKnownTargetLocation + Vec3(0.0f, HACK_HEIGHT_OFFSET, 0.0f);
    if (m_CurrentTarget) {
        if (const Ref<AvatarPlayer> player = m_CurrentTarget->GetComponentInChildren<AvatarPlayer>()) {
            if (const Ref<Object> head = player->GetLookAtTransform()) {
                if (definition->TargetPlayerHead) {
                    aimPoint = head->Position();
                } else {
                    // The head can be lower than the last known location, and std::clamp needs its
                    // lower bound first, so the two are sorted.
                    const float low = std::min(LastKnownTargetLocation.y, head->Position().y);
                    const float high = std::max(LastKnownTargetLocation.y, head->Position().y);
                    aimPoint.y = std::clamp(aimPoint.y, low, high);
                }
            }
        }
    }
    // A projectile that is relaunched while still in flight keeps its slot and its subscriptions.
    const auto tracked = std::ranges::find(m_Projectiles, projectile);
    if (tracked != m_Projectiles.end()) {
        projectile->ID = static_cast<int>(tracked - m_Projectiles.begin());
    } else {
        // The slot must be found before indexing, since the search may lengthen the list.
        const int slot = GetAvailableProjectileSlot();
        projectile->ID = slot;
        m_Projectiles[slot] = projectile;
        projectile->evt_OnImpact.Subscribe(this, &Boss::Projectile_OnImpact);
        projectile->evt_OnDisabled.Subscribe(this, &Boss::Projectile_OnDisabled);
        if (const Ref<DamageableProjectile> shootable = projectile.As<DamageableProjectile>()) {
            shootable->evt_OnDamaged.Subscribe(this, &Boss::Projectile_OnDamaged);
            shootable->evt_OnDead.Subscribe(this, &Boss::Projectile_OnDead);
        }
    }
    // This has to precede the launch, which can already strike something, and the projectile may
    // start at the boss's own body.
    projectile->IgnoreCollisionsWith(GetObject());
    // Tracked first: a projectile that strikes at once does so inside its launch, and only a tracked one's hit is
    // counted by the client that decides it.
    if (RandomSeed != 0) Random::Seed(RandomSeed);
    projectile->Launch(direction, definition->Speed, dmg, aimPoint, definition->ArcHeight, definition->Time);
    return projectile;
}

// The name is matched against the DamageDefinition field, so a projectile goes by the damage it
// refers to. The first of several matches wins, and the pointer leads into Projectiles, so it must
// not outlive a change to that list.
const Boss::ProjectileDefinition* Boss::GetProjectileDefinition(std::string_view projectileName) const {
    if (projectileName.empty()) return nullptr;
    const auto found = std::ranges::find(Projectiles, projectileName, &ProjectileDefinition::DamageDefinition);
    return found == Projectiles.end() ? nullptr : &*found;
}

Ref<Object> Boss::GetProjectilePrefab(std::string_view projectileName) const {
    const ProjectileDefinition* definition = GetProjectileDefinition(projectileName);
    return definition ? definition->Prefab : nullptr;
}

// An empty or unknown name falls back to the first entry of Damages, and to a default-constructed
// definition when there are none, so a launch does not stop for want of damage data.
DamageDefinition Boss::GetDamageDefinition(std::string_view def) const {
    if (!def.empty()) {
        const auto found = std::ranges::find(Damages, def, &NamedDamageDefinition::Name);
        if (found != Damages.end()) return *found;
    }
    if (!Damages.empty()) return Damages.front();
    return {};
}

// Serves as the launch point for definitions without a hard point. The controller's centre is
// added as it stands, without turning it by the boss's rotation.
Vec3 Boss::GetImpactPosition() const {
    Vec3 position = Position() + Forward() * 0.075f;
    if (CharacterController) position += CharacterController->Center();
    return position;
}

// The lowest empty slot is reused before the list grows: with slot 1 of three empty it returns 1,
// with all three taken it returns 3. The slot stays null until the caller fills it, so a second
// call before that returns the same index.
int Boss::GetAvailableProjectileSlot() {
    const auto empty = std::ranges::find(m_Projectiles, Ref<Projectile>());
    if (empty != m_Projectiles.end()) return static_cast<int>(empty - m_Projectiles.begin());
    m_Projectiles.emplace_back();
    return static_cast<int>(m_Projectiles.size()) - 1;
}

// An ID from another client may lie outside the list or name a slot already emptied here, so both
// are checked.
bool Boss::IsTrackingProjectile(int projectileID) const {
    return projectileID >= 0 && projectileID < static_cast<int>(m_Projectiles.size()) && m_Projectiles[projectileID];
}

void Boss::StopTrackingProjectiles() {
    for (Ref<Projectile>& projectile : m_Projectiles) {
        if (!projectile) continue;
        projectile->evt_OnImpact.Unsubscribe(this);
        projectile->evt_OnDisabled.Unsubscribe(this);
        if (const Ref<DamageableProjectile> shootable = projectile.As<DamageableProjectile>()) {
            shootable->evt_OnDamaged.Unsubscribe(this);
            shootable->evt_OnDead.Unsubscribe(this);
        }
        projectile = nullptr;
    }
}

// The subscription goes first, so further impacts do not deal the damage again.
void Boss::OnProjectileImpact(Ref<Projectile> projectile) {
    if (!projectile) return;
    projectile->evt_OnImpact.Unsubscribe(this, &Boss::Projectile_OnImpact);
    DamageParams& dmg = projectile->Damage;
    const Ref<Damageable> target = dmg.target.As<Damageable>();
    const Ref<AvatarPlayer> player = target.As<AvatarPlayer>();
    // A player's hit is decided on that player's own client, and other hits on the authority. If
    // three clients see the projectile strike B's avatar, only B's client goes on to apply the
    // damage.
    const bool counts = player ? player == AvatarPlayer::GetLocalAvatar() : GameUtils::IsNetAuthoritative();
    if (!counts || !dmg.hitCollider) return;
    const Ref<Damageable> hit = dmg.hitCollider->GetComponentInParent<Damageable>();
    if (hit && !hit->IsDead()) hit->OnDamaged(dmg);
}

// The slot is nulled rather than erased, because erasing would shift the others and make their IDs
// wrong.
void Boss::OnProjectileDisabled(Ref<Projectile> projectile) {
    for (Ref<Projectile>& slot : m_Projectiles) {
        if (slot == projectile) slot = nullptr;
    }
}

void Boss::rpc_OnProjectileDamaged(Ref<DamageableProjectile> projectile, DamageParams& dmg) {
    if (!projectile || !netView || !Network::InRoom()) return;
    netView->Call(&Boss::net_OnProjectileDamaged, To::Others, projectile->ID, dmg.ToBuffer());
}

// A message can arrive after the projectile has gone here, so an empty slot is ignored quietly. A
// buffer that cannot be read, or negative damage, is dropped before it reaches the projectile.
void Boss::net_OnProjectileDamaged(int projectileID, const Bytes& buffer) {
    if (!IsTrackingProjectile(projectileID)) return;
    std::optional<DamageParams> dmg = BinarySerializable::ConstructFromBuffer<DamageParams>(buffer);
    if (!dmg || dmg->damage < 0.0f) return;
    if (const Ref<DamageableProjectile> shootable = m_Projectiles[projectileID].As<DamageableProjectile>()) {
        OnProjectileDamaged(shootable, *dmg);
    }
}

void Boss::OnProjectileDamaged(Ref<DamageableProjectile> projectile, DamageParams& dmg) {
    if (projectile) projectile->OnDamaged(dmg);
}

void Boss::rpc_OnProjectileDead(Ref<DamageableProjectile> projectile) {
    if (!projectile || ViewID() == 0 || !Network::InRoom()) return;
    netView->Call(&Boss::net_OnProjectileDead, To::Others, projectile->ID);
}

void Boss::net_OnProjectileDead(int projectileID) {
    if (projectileID < 0 || projectileID >= static_cast<int>(m_Projectiles.size())) {
        Log::Error("[Monster_Attacks] net_OnProjectileDead called on an invalid index: {}", projectileID);
        return;
    }
    if (const Ref<DamageableProjectile> shootable = m_Projectiles[projectileID].As<DamageableProjectile>()) {
        OnProjectileDead(shootable);
    }
}

void Boss::Projectile_OnImpact(Projectile& projectile) {
    OnProjectileImpact(&projectile);
}

void Boss::Projectile_OnDisabled(Projectile& projectile) {
    OnProjectileDisabled(&projectile);
}

// Damage seen here is only sent on; it is not applied a second time on this client.
void Boss::Projectile_OnDamaged(DamageableProjectile& projectile, DamageParams& dmg) {
    rpc_OnProjectileDamaged(&projectile, dmg);
}

void Boss::Projectile_OnDead(DamageableProjectile& projectile) {
    rpc_OnProjectileDead(&projectile);
}

void Boss::OnProjectileDead(Ref<DamageableProjectile> projectile) {
    if (projectile) projectile->OnDead(false);
}

}  // namespace qh
