#pragma once

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/scene/component.h"
#include "game/core/lists/fast_list.h"
#include "game/match/modes/horde_survival_base.h"
#include "game/match/spawning/spawn_point.h"

namespace qh {

class AvatarBase;
class GameMode;
class MonsterBase;
class MonsterSpawn;

/// The director of the wave modes: which monster attacks whom, from which slot around the player, and where the next
/// monster comes in. Each client has its own, for the monsters that it runs; nothing of it travels.
class CombatManager : public Component {
public:
    /// A place around a player's spawn point, held by at most one monster.
    class AttackSlot {
    public:
        AttackSlot(Ref<Object> slot, float distSqr) : loc(slot), distToSpawnPointSqr(distSqr) {}

        Ref<Object> loc;
        Ref<MonsterBase> attacker;         ///< written only through MonsterBase::SetCurrentAttackSlot
        float distToSpawnPointSqr = 0.0f;  ///< square metres, when the slot was made
    };
    /// In the order of `attackPositions`.
    using AttackSlotList = FastList<std::shared_ptr<AttackSlot>>;
    /// The wave's places for each of its monster sets, in the wave's order; the wave logic owns it.
    using SpawnLists = HordeSurvivalBase::SpawnLists;

    struct WeightedMonsterSpawnPoint {
        int spawnIdx = 0;
        float weight = 0.0f;
    };

    /// Square metres: nearer than this to its spawn point a slot is for attacking, farther for waiting.
    static constexpr float stagingDistanceSquared = 2.5f;

    static void Describe(Type<CombatManager>& type);

    /// Fewer than `pressureLevel` monsters are about, and a player has a free slot.
    virtual bool CheckSpawnMonster(int pressureLevel);
    /// The set has room for one more monster alive, and a player has a free slot.
    virtual bool CheckSpawnMonster(const std::shared_ptr<HordeSurvivalBase::MonsterSet>& monsterSet);
    /// Some living ready player has a free slot, and none before it lacks a ring.
    virtual bool CanSpawnMonsters();
    virtual void ClearAttackSlot(Ref<MonsterBase> monster);
    /// Where the monster stands to attack the avatar: its slot, moved with the avatar.
    virtual Vec3 GetAttackSlotPosition(Ref<AvatarBase> targetAvatar, Ref<MonsterBase> monster);

    /// Takes the wave's places and frees them all.
    void StartWave(int waveIdx, std::shared_ptr<SpawnLists> monsterSpawns);
    /// Where the set's next monster comes in; none when no place will do.
    Ref<MonsterSpawn> GetNextSpawnPoint(const std::shared_ptr<HordeSurvivalBase::MonsterSet>& monsterSet);

    /// Whom the monster should go for: the nearest ready player, when any can be targeted. A monster with nobody left
    /// to look for kills itself.
    static Ref<AvatarBase> GetAvatarToTarget(Ref<MonsterBase> monster, bool allowTargetingTheDead);
    static Ref<AvatarBase> FindNearestTarget(const Object& attacker, const FastList<Ref<AvatarBase>>& potential);
    /// A point on the navigation mesh, or one beside it along z: its nearest point within 1 m lies within 0.25 m
    /// across x and y.
    static bool ValidateAttackPos(Vec3 point, Vec3& validPos, int areaMask);

    int ValidAttackSlots() const { return validAttackSlots; }
    int ValidStagingSlots() const { return validStagingSlots; }
    /// The ring around the spawn point; none without one.
    const AttackSlotList* SlotsOf(const Ref<SpawnPoint>& point) const;

    std::vector<Vec3> attackPositions;  ///< metres, in a spawn point's frame; one slot each
    SpawnPoint::SpawnType spawnPointType = SpawnPoint::SpawnType::Player;
    float MinSpawnRadius = 0.0f;  ///< metres; 0 or less spawns at random places
    float MaxSpawnRadius = 0.0f;  ///< metres

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

private:
    using MonsterList = FastList<Ref<MonsterBase>>;

    void GameMode_OnReadyPlayersChanged(Ref<GameMode> mode);
    void GameMode_OnRoundStarted(Ref<GameMode> mode);
    void GameMode_OnRoundFinished(Ref<GameMode> mode);
    void UpdateReadyPlayers();
    void ClearUnoccupiedSpawns();
    void RefreshSlots();
    /// Nearest first, by where each monster heads for; near-equal keys keep their order.
    static int CompareDistancesToTarget(const Ref<MonsterBase>& a, const Ref<MonsterBase>& b, Vec3 avatarAt);
    MonsterList* MonstersAttacking(const Ref<AvatarBase>& avatar);
    const AttackSlotList* RingOf(const AvatarBase& avatar) const;
    /// Where the slot lies around the avatar, which carries the ring with it.
    static Vec3 SlotPosition(const AvatarBase& avatar, const AttackSlot& slot);
    enum class SlotKind { Attack, Staging };
    std::shared_ptr<AttackSlot> FindClosest(const AvatarBase& avatar, const MonsterBase& monster, SlotKind kind,
                                            bool validate) const;
    std::shared_ptr<AttackSlot> FindClosestAttackSlot(const AvatarBase& avatar, const MonsterBase& monster) const;
    std::shared_ptr<AttackSlot> FindClosestStagingSlot(const AvatarBase& avatar, const MonsterBase& monster) const;
    std::shared_ptr<AttackSlot> FindClosestSlot(const AvatarBase& avatar, const MonsterBase& monster) const;
    bool ValidateAttackSlot(const AvatarBase& avatar, const AttackSlot& slot, const MonsterBase& monster) const;

    int GetRandomSpawnIndex(int count) const;

    float MinSpawnRadiusSqrd = 0.0f;
    float MaxSpawnRadiusSqrd = 0.0f;
    float nextRefreshTime = 0.0f;  ///< game seconds; 0 refreshes on the next frame
    Ref<GameMode> gameMode;
    int validAttackSlots = 0;
    int validStagingSlots = 0;
    std::shared_ptr<SpawnLists> activeSpawnPoints;
    std::unordered_map<Ref<SpawnPoint>, AttackSlotList> attackSlots;
    /// In the order in which the players became ready.
    std::vector<std::pair<Ref<AvatarBase>, MonsterList>> attackingMonsters;
    FastList<Ref<AvatarBase>> avatarsToRemove;

    static inline Ref<AvatarBase> lastTargetedAvatar;
    static inline FastList<Ref<AvatarBase>> availTargets;
};

}  // namespace qh
