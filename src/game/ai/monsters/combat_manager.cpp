/*
 * Deals out the places around players to the monsters that attack them, and picks spawn places and
 * targets. OnEnable builds a ring of slots around the spawn points of the chosen type. A monster
 * joins a player's list through GetAttackSlotPosition, and RefreshSlots then deals the ring out
 * again, nearest monster first. Round and ready-player events keep those lists in step with the
 * players, while free slots decide whether CanSpawnMonsters lets more monsters in. StartWave has
 * to supply the wave's places before GetNextSpawnPoint can return one.
 */
#include "game/ai/monsters/combat_manager.h"

#include <limits>

#include "engine/base/math/random.h"
#include "engine/navigation/navigation.h"
#include "game/ai/monsters/monster_base.h"
#include "game/ai/monsters/monster_spawn.h"
#include "game/avatar/avatar_base.h"
#include "game/core/game_utils.h"
#include "game/match/game_mode.h"
#include "game/match/spawning/spawn_manager.h"

namespace qh {
namespace {

// Roughly the square of 1000 m. The searches take only what is strictly nearer, so a slot or
// target at this distance or beyond is not found, and a null monster sorts behind the others.
constexpr float kFarAway = 999999.0f;  ///< square metres, beyond any slot or target
constexpr float kRefreshSecs = 0.5f;

}  // namespace

void CombatManager::Describe(Type<CombatManager>& type) {
    QH_FIELDS(type, attackPositions, spawnPointType, MinSpawnRadius, MaxSpawnRadius);
}

// Rings and players.

void CombatManager::OnEnable() {
    activeSpawnPoints = nullptr;
    attackSlots.clear();
    attackingMonsters.clear();
    validAttackSlots = 0;
    validStagingSlots = 0;
    gameMode = GetComponent<GameMode>();
    for (const Ref<SpawnPoint>& point : SpawnManager::AllPoints()) {
        if (!point || point->pointType != spawnPointType) continue;
        AttackSlotList ring;
        for (const Vec3 offset : attackPositions) {
            const Vec3 position = point->GetObject().TransformPoint(offset);
            Object& slot = Object::Create(fmt::format("slot_{}", ring.Count()));
            slot.SetPosition(position);
            slot.SetParent(&point->GetObject());
            const float distance = GameUtils::DistanceSquaredFrom(point->Position(), position);
            ring.Add(std::make_shared<AttackSlot>(&slot, distance));
            // The limit of 2.5 is a squared distance, about 1.58 m. A slot 1.5 m out gives 2.25
            // and counts as attack; one 2 m out gives 4 and counts as staging. Both counters run
            // over all the rings together.
            ++(distance <= stagingDistanceSquared ? validAttackSlots : validStagingSlots);
        }
        attackSlots[point] = std::move(ring);
    }
    if (attackSlots.empty()) {
        Log::Error("[CombatManager] ERROR - no spawn points defined as type: {}", EnumName(spawnPointType));
    }
    // Keeps the minimum from exceeding the maximum, so the difference of the squares used in
    // GetNextSpawnPoint is not negative: 30 and 20 become 20 and 20.
    MinSpawnRadius = std::min(MinSpawnRadius, MaxSpawnRadius);
    MinSpawnRadiusSqrd = MinSpawnRadius * MinSpawnRadius;
    MaxSpawnRadiusSqrd = MaxSpawnRadius * MaxSpawnRadius;
    // These events are shared by all game modes, which is why the handlers compare the mode they
    // are given with the one found on this object.
    GameMode::OnRoundStarted.Subscribe(this, &CombatManager::GameMode_OnRoundStarted);
    GameMode::OnRoundFinished.Subscribe(this, &CombatManager::GameMode_OnRoundFinished);
    GameMode::OnReadyPlayersChanged.Subscribe(this, &CombatManager::GameMode_OnReadyPlayersChanged);
    Log::Info("[CombatManager] Valid attack slots: {} staging slots: {}", validAttackSlots, validStagingSlots);
}

void CombatManager::OnDisable() {
    GameMode::OnRoundStarted.Unsubscribe(this, &CombatManager::GameMode_OnRoundStarted);
    GameMode::OnRoundFinished.Unsubscribe(this, &CombatManager::GameMode_OnRoundFinished);
    GameMode::OnReadyPlayersChanged.Unsubscribe(this, &CombatManager::GameMode_OnReadyPlayersChanged);
}

void CombatManager::GameMode_OnReadyPlayersChanged(Ref<GameMode> mode) {
    if (mode == gameMode) UpdateReadyPlayers();
}

void CombatManager::GameMode_OnRoundStarted(Ref<GameMode> mode) {
    if (mode == gameMode) UpdateReadyPlayers();
}

void CombatManager::GameMode_OnRoundFinished(Ref<GameMode> mode) {
    if (mode == gameMode) attackingMonsters.clear();
}

// Brings the lists in line with the ready players. A player who stays ready keeps the existing
// list and its position; a new one is appended with an empty list, and one who is no longer ready
// loses the list.
void CombatManager::UpdateReadyPlayers() {
    if (!gameMode) return;
    const FastList<Ref<AvatarBase>>& ready = gameMode->ReadyPlayers();
    for (const Ref<AvatarBase>& avatar : ready) {
        if (avatar && !MonstersAttacking(avatar)) attackingMonsters.emplace_back(avatar, MonsterList());
    }
    // Collected first and erased afterwards, because erasing from the vector while the loop walks
    // it would invalidate the loop's iterators.
    avatarsToRemove.Clear();
    for (const auto& [avatar, monsters] : attackingMonsters) {
        if (!ready.Contains(avatar)) avatarsToRemove.Add(avatar);
    }
    for (const Ref<AvatarBase>& avatar : avatarsToRemove) {
        std::erase_if(attackingMonsters, [&](const auto& entry) { return entry.first == avatar; });
    }
    avatarsToRemove.Clear();
}

// The pointer leads into the vector's own storage, so it holds only until a player is added or
// removed. Use it at once and don't keep it.
CombatManager::MonsterList* CombatManager::MonstersAttacking(const Ref<AvatarBase>& avatar) {
    for (auto& [who, monsters] : attackingMonsters) {
        if (who == avatar) return &monsters;
    }
    return nullptr;
}

const CombatManager::AttackSlotList* CombatManager::SlotsOf(const Ref<SpawnPoint>& point) const {
    const auto found = attackSlots.find(point);
    return found == attackSlots.end() ? nullptr : &found->second;
}

const CombatManager::AttackSlotList* CombatManager::RingOf(const AvatarBase& avatar) const {
    const Ref<SpawnPoint> point = avatar.GetSpawnPoint();
    return point ? SlotsOf(point) : nullptr;
}

// Each frame.

void CombatManager::OnFrame() {
    ClearUnoccupiedSpawns();
    if (Time::Now() > nextRefreshTime) RefreshSlots();
}

// Frees places whose occupant is gone, inactive or has moved off, so that GetNextSpawnPoint can
// offer them again. Runs each frame, not at the slower pace of the slot refresh.
void CombatManager::ClearUnoccupiedSpawns() {
    if (!activeSpawnPoints) return;
    for (auto& [set, places] : *activeSpawnPoints) {
        for (const Ref<MonsterSpawn>& place : places) {
            if (!place || !place->HasOccupant()) continue;
            const Ref<MonsterBase> occupant = place->Occupant();
            if (!occupant || !occupant->GetObject().IsActive() || !occupant->IsOccupyingSpawnPoint()) {
                place->ClearOccupant();
            }
        }
    }
}

// Deals each player's ring out afresh: sort the monsters, empty the ring, then let them choose in
// order. A monster early in the list gets the pick of the slots, and later ones choose from what
// is left.
void CombatManager::RefreshSlots() {
    for (auto& [avatar, monsters] : attackingMonsters) {
        if (!avatar || !avatar->GetSpawnPoint()) continue;
        const Vec3 around = avatar->Position();
        monsters.Sort([&](const Ref<MonsterBase>& a, const Ref<MonsterBase>& b) {
            return CompareDistancesToTarget(a, b, around);
        });
        // The whole ring must be released before the first choice. FindClosest skips slots held by
        // another monster, so otherwise a nearer monster could not take over a slot from one that
        // has fallen behind.
        if (const AttackSlotList* ring = RingOf(*avatar)) {
            for (const std::shared_ptr<AttackSlot>& slot : *ring) {
                if (slot->attacker) slot->attacker->SetCurrentAttackSlot(nullptr);
            }
        }
        for (int i = 0; i < monsters.Count(); ++i) {
            const Ref<MonsterBase> monster = monsters[i];
            if (!monster) {
                Log::Error("ERROR - NULL MONSTER");
                continue;
            }
            // With 3 attack slots counted, monsters 0 to 2 look for an attack slot and monster 3
            // onwards for a staging slot. There is no fallback to the other kind here: a monster
            // that finds nothing suitable is left without a slot until a later refresh.
            monster->SetCurrentAttackSlot(i < validAttackSlots ? FindClosestAttackSlot(*avatar, *monster)
                                                               : FindClosestStagingSlot(*avatar, *monster));
        }
    }
    nextRefreshTime = Time::Now() + kRefreshSecs;
}

int CombatManager::CompareDistancesToTarget(const Ref<MonsterBase>& a, const Ref<MonsterBase>& b, Vec3 avatarAt) {
    // Where each heads for: its target, else this player; across the ground only.
    const auto key = [&](const Ref<MonsterBase>& monster) {
        if (!monster) return kFarAway;
        const Vec3 goal = monster->Target() ? monster->TargetPosition() : avatarAt;
        return GameUtils::DistanceSquaredFrom2D(monster->Position(), goal);
    };
    const float ka = key(a);
    const float kb = key(b);
    // Treats nearly equal distances as a tie, so that tiny movements don't make two monsters swap
    // places, and with them slots, at each refresh.
    if (Approximately(ka, kb)) return 0;
    return ka < kb ? -1 : 1;
}

// Slots.

Vec3 CombatManager::SlotPosition(const AvatarBase& avatar, const AttackSlot& slot) {
    // The slot object stays at the spawn point; only its local offset is used, applied to the
    // avatar's transform. An offset of (1, 0, 0) with an unrotated, unscaled avatar at (5, 0, 5)
    // gives (6, 0, 5).
    return slot.loc ? avatar.GetObject().TransformPoint(slot.loc->LocalPosition()) : avatar.Position();
}

// Scans the avatar's ring for the nearest slot of one kind, measured over the ground from the
// monster to where the slot lies now. It only searches; the caller claims the result with
// SetCurrentAttackSlot. Null when the avatar has no ring or no slot passes.
std::shared_ptr<CombatManager::AttackSlot> CombatManager::FindClosest(const AvatarBase& avatar,
                                                                      const MonsterBase& monster, SlotKind kind,
                                                                      bool validate) const {
    const AttackSlotList* ring = RingOf(avatar);
    if (!ring) return nullptr;
    std::shared_ptr<AttackSlot> best;
    float bestDistance = kFarAway;
    for (const std::shared_ptr<AttackSlot>& slot : *ring) {
        const bool attack = slot->distToSpawnPointSqr <= stagingDistanceSquared;
        if (attack != (kind == SlotKind::Attack)) continue;
        // A slot the monster already holds remains a candidate, so a new search can confirm its
        // present place.
        if (slot->attacker && slot->attacker != &monster) continue;
        // Comes after the cheaper tests, since it queries the navigation mesh with the monster's
        // own area mask.
        if (validate && !ValidateAttackSlot(avatar, *slot, monster)) continue;
        const float distance = GameUtils::DistanceSquaredFrom2D(monster.Position(), SlotPosition(avatar, *slot));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = slot;
        }
    }
    return best;
}

std::shared_ptr<CombatManager::AttackSlot> CombatManager::FindClosestAttackSlot(const AvatarBase& avatar,
                                                                                const MonsterBase& monster) const {
    return FindClosest(avatar, monster, SlotKind::Attack, true);
}

std::shared_ptr<CombatManager::AttackSlot> CombatManager::FindClosestStagingSlot(const AvatarBase& avatar,
                                                                                 const MonsterBase& monster) const {
    return FindClosest(avatar, monster, SlotKind::Staging, true);
}

std::shared_ptr<CombatManager::AttackSlot> CombatManager::FindClosestSlot(const AvatarBase& avatar,
                                                                          const MonsterBase& monster) const {
    // Any free attack slot is preferred to a staging slot, even a nearer one. The navigation check
    // is left out, so this gives a provisional place that the next refresh replaces with a checked
    // one.
    if (auto slot = FindClosest(avatar, monster, SlotKind::Attack, false)) return slot;
    return FindClosest(avatar, monster, SlotKind::Staging, false);
}

bool CombatManager::ValidateAttackSlot(const AvatarBase& avatar, const AttackSlot& slot,
                                       const MonsterBase& monster) const {
    Vec3 validPos;
    return ValidateAttackPos(SlotPosition(avatar, slot), validPos, monster.NavAreaMask());
}

bool CombatManager::ValidateAttackPos(Vec3 point, Vec3& validPos, int areaMask) {
    // Callers that ignore the return value see an infinite position, not a plausible one, when the
    // mesh has no point within reach.
    validPos = Vec3(std::numeric_limits<float>::infinity());
    const std::optional<NavHit> hit = Navigation::SamplePosition(point, 1.0f, areaMask);
    if (!hit) return false;
    // Offsets of 0.2 in x and 0.1 in y give a length of about 0.22 and pass; 0.2 in both gives
    // about 0.28 and fails. The mesh point is handed out in either case.
    validPos = hit->position;
    // Across x and up y: a slot floating above the mesh fails, one a little off it along z does not.
    return Length(Vec2(point.x - validPos.x, point.y - validPos.y)) < 0.25f;
}

// Also enrols the monster: the first call for a player adds it to that player's list, which is
// what makes RefreshSlots consider it. Without an avatar the answer is the zero vector; without a
// spawn point or a slot it is the avatar's targeting position.
Vec3 CombatManager::GetAttackSlotPosition(Ref<AvatarBase> targetAvatar, Ref<MonsterBase> monster) {
    if (!targetAvatar) return kZero;
    const Ref<SpawnPoint> point = targetAvatar->GetSpawnPoint();
    if (!point) return targetAvatar->GetTargetingPosition();
    MonsterList* monsters = MonstersAttacking(targetAvatar);
    if (!monsters) {
        Log::Error("[CombatManager] GetAttackSlotPosition error for spawnPoint '{0}' IsLocal = {1}  Monster = {2}",
                   point->Name(), targetAvatar->IsLocal(), monster ? monster->Name() : std::string());
        return targetAvatar->Position();
    }
    if (!monster) return targetAvatar->Position();
    // A newcomer takes a slot straight away so that it has somewhere to go this frame. The reset
    // of the refresh time then makes the next frame deal the whole ring again with the newcomer
    // included.
    if (!monsters->Contains(monster)) {
        monsters->Add(monster);
        if (auto slot = FindClosestSlot(*targetAvatar, *monster)) monster->SetCurrentAttackSlot(std::move(slot));
        nextRefreshTime = 0.0f;
    }
    if (const auto& slot = monster->CurrentAttackSlot()) return SlotPosition(*targetAvatar, *slot);
    return targetAvatar->GetTargetingPosition();
}

// Releases the slot and takes the monster off all the lists; left on one, it would be given a slot
// again at the next refresh. The early refresh lets others move into the gap.
void CombatManager::ClearAttackSlot(Ref<MonsterBase> monster) {
    if (!monster) return;
    if (monster->CurrentAttackSlot()) monster->SetCurrentAttackSlot(nullptr);
    for (auto& [avatar, monsters] : attackingMonsters) monsters.RemoveFast(monster);
    nextRefreshTime = 0.0f;
}

// Spawning.

bool CombatManager::CheckSpawnMonster(int pressureLevel) {
    return MonsterBase::ActiveMonsters.Count() < pressureLevel && CanSpawnMonsters();
}

bool CombatManager::CheckSpawnMonster(const std::shared_ptr<HordeSurvivalBase::MonsterSet>& monsterSet) {
    if (!monsterSet) return false;
    int alive = 0;
    for (const Ref<MonsterBase>& monster : MonsterBase::ActiveMonsters) {
        // Compares the pointers, so only monsters of this very set object count, not those of
        // another set with equal contents.
        if (monster && monster->MonsterSet() == monsterSet) ++alive;
    }
    return alive < monsterSet->maxActiveMonsters && CanSpawnMonsters();
}

bool CombatManager::CanSpawnMonsters() {
    if (!gameMode) return false;
    for (const Ref<AvatarBase>& avatar : gameMode->ReadyPlayers()) {
        if (!avatar || !avatar->IsAlive()) continue;
        const AttackSlotList* ring = RingOf(*avatar);
        if (!ring) return false;
        // Attack and staging slots count alike, so spawning goes on until the rings of the living
        // players are full.
        for (const std::shared_ptr<AttackSlot>& slot : *ring) {
            if (!slot->attacker) return true;
        }
    }
    return false;
}

// Passing null ends the use of the previous places: GetNextSpawnPoint then returns nothing and the
// clearing of occupants has nothing to do.
void CombatManager::StartWave(int /*waveIdx*/, std::shared_ptr<SpawnLists> monsterSpawns) {
    activeSpawnPoints = std::move(monsterSpawns);
    if (!activeSpawnPoints) return;
    for (auto& [set, places] : *activeSpawnPoints) {
        for (const Ref<MonsterSpawn>& place : places) {
            if (place) place->ClearOccupant();
        }
        // No index equals -1, so the wave's first choice is not barred by the last one of an
        // earlier wave.
        if (set) set->lastSpawnIdx = -1;
    }
}

int CombatManager::GetRandomSpawnIndex(int count) const {
    return Random::Range(0, count);
}

// Chooses by distance to the players when a minimum radius is set, otherwise at random. The place
// is not marked as occupied here; only its index is remembered, so the set doesn't use it twice
// running.
Ref<MonsterSpawn> CombatManager::GetNextSpawnPoint(const std::shared_ptr<HordeSurvivalBase::MonsterSet>& monsterSet) {
    if (!activeSpawnPoints || !monsterSet) return nullptr;
    const FastList<Ref<MonsterSpawn>>* places = nullptr;
    for (const auto& [set, list] : *activeSpawnPoints) {
        if (set == monsterSet) places = &list;
    }
    if (!places || places->IsEmpty()) return nullptr;
    // A lone place is returned as it is, without the tests below. The rule against repeats would
    // otherwise block it after its first use.
    if (places->Count() == 1) return (*places)[0];

    const auto usable = [&](int index) {
        const Ref<MonsterSpawn>& place = (*places)[index];
        return place && !place->HasOccupant() && place->GetObject().IsActive() && index != monsterSet->lastSpawnIdx;
    };
    int chosen = -1;
    if (MinSpawnRadius > 0.0f) {
        const Ref<GameMode> mode = GameMode::Get();
        const float band = MaxSpawnRadiusSqrd - MinSpawnRadiusSqrd;
        float bestWeight = std::numeric_limits<float>::infinity();
        for (int i = 0; i < places->Count(); ++i) {
            if (!usable(i)) continue;
            // Lower is better. It stays 0 when no living ready player was measured or both radii
            // are equal, and a place with weight 0 is passed over.
            float weight = 0.0f;
            if (mode && band > 0.0f) {
                for (const Ref<AvatarBase>& avatar : mode->ReadyPlayers()) {
                    if (!avatar || !avatar->IsAlive()) continue;
                    const float d = GameUtils::DistanceSquaredFrom((*places)[i]->Position(), avatar->Position());
                    float w;
                    // With radii 10 and 20 the squares are 100 and 400 and the band is 300. A
                    // player at 15 m gives 125 / 300, about 0.42; at 25 m 225 / 300 + 1 = 1.75; at
                    // 8 m 464 / 300 + 2, about 3.55. So inside the band beats too far, and too far
                    // beats too close.
                    if (d < MinSpawnRadiusSqrd) {
                        w = (d + MaxSpawnRadiusSqrd) / band + 2.0f;
                    } else if (d > MaxSpawnRadiusSqrd) {
                        w = (d - MaxSpawnRadiusSqrd) / band + 1.0f;
                    } else {
                        w = (d - MinSpawnRadiusSqrd) / band;
                    }
                    // The worst player decides: a place ideal for one but too close to another is
                    // rated as too close.
                    weight = std::max(weight, w);
                }
            }
            // The first of equal weights wins.
            if (weight > 0.0f && weight < bestWeight) {
                bestWeight = weight;
                chosen = i;
            }
        }
    } else {
        // Bounded so that it ends even when no place is usable. Four places get at most five
        // draws, which may repeat, so the result can be none although a usable place exists.
        for (int draws = 0; draws <= places->Count(); ++draws) {
            const int index = GetRandomSpawnIndex(places->Count());
            if (usable(index)) {
                chosen = index;
                break;
            }
        }
    }
    if (chosen < 0) return nullptr;
    monsterSet->lastSpawnIdx = chosen;
    return (*places)[chosen];
}

// Targets.

Ref<AvatarBase> CombatManager::FindNearestTarget(const Object& attacker, const FastList<Ref<AvatarBase>>& potential) {
    Ref<AvatarBase> nearest;
    float best = kFarAway;
    for (const Ref<AvatarBase>& avatar : potential) {
        if (!avatar) continue;
        const float distance = GameUtils::DistanceSquaredFrom(attacker, avatar->GetObject());
        // Strictly less, so the earlier of two equally near avatars stays.
        if (distance < best) {
            best = distance;
            nearest = avatar;
        }
    }
    return nearest;
}

// Gathers the candidates, then takes the nearest. The candidate list is static and shared between
// calls, so it is emptied before use and again afterwards, which also drops its references to the
// avatars.
Ref<AvatarBase> CombatManager::GetAvatarToTarget(Ref<MonsterBase> monster, bool allowTargetingTheDead) {
    if (!monster) return nullptr;
    const Ref<GameMode> mode = GameMode::Get();
    const FastList<Ref<AvatarBase>>& source = mode ? mode->ReadyPlayers() : AvatarBase::allAvatars;
    // A mode with no ready players gives no target but leaves the monster alive; the suicide below
    // is for when players were listed and none qualified, or when there is no mode and no avatar.
    if (mode && source.IsEmpty()) return nullptr;
    availTargets.Clear();
    bool anyTargetable = false;
    for (const Ref<AvatarBase>& avatar : source) {
        if (!avatar || avatar->IsSpectator()) continue;
        // The draw is made separately for each dead player and anew on each call, so the same
        // monster may accept a dead player once and pass over them the next time.
        if (avatar->IsDead() && !(allowTargetingTheDead && Random::Value() < 0.33f)) continue;
        availTargets.Add(avatar);
        anyTargetable = anyTargetable || avatar->CanBeTargeted();
    }
    if (availTargets.IsEmpty()) {
        // Nobody is left to go for: the monster goes.
        DamageParams suicide;
        suicide.damage = std::numeric_limits<float>::max();
        suicide.cause = monster;
        suicide.type = EDamageType::Suicide;
        monster->OnDamaged(suicide);
        // The last answer was for another monster and may name a player who has since gone: say none.
        return nullptr;
    }
    // One targetable candidate is enough to allow the search, which then runs over all the
    // candidates. If none can be targeted, the answer is null and the monster lives on.
    lastTargetedAvatar = anyTargetable ? FindNearestTarget(monster->GetObject(), availTargets) : nullptr;
    availTargets.Clear();
    return lastTargetedAvatar;
}

}  // namespace qh
