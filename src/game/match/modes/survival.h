#pragma once

#include <vector>

#include "game/match/modes/horde_survival_base.h"

namespace qh {

class MonsterSoulLock;
class MonsterSoulSink;

/// The wave mode in which the players advance: monsters drop souls, souls open the gates of soul locks, and each
/// wave starts when everyone gathers at the rally point that is on (or when a level flow starts it).
class Survival : public HordeSurvivalBase {
public:
    static constexpr std::string_view MonsterSoulPrefabPath = "Monsters/MonsterSoul";

    /// The wave record, then the gates opened, each ready player's souls, each lock's cost left and each rally
    /// point's switch, all as 16-bit values.
    struct GameModeData : HordeSurvivalBase::GameModeData {
        void Reset() override;
        int16_t GetNetworkBytes() override;
        void NetworkSerialize(NetworkWriter& out) override;
        void NetworkDeserialize(NetworkReader& in) override;
        void ApplyReceived(GameMode& mode) override;

        int16_t NumGatesOpened = 0;
        /// What the last read held, until it is applied: souls in the order of the sender's ready list.
        std::vector<int> receivedSouls;
        std::vector<int> receivedLockCosts;
        std::vector<bool> receivedRallyPoints;
    };

    static void Describe(Type<Survival>& type);

    /// The soul gates opened so far; 0 without a Survival mode.
    static int NumGatesOpened();
    /// Counts one more opened gate; nothing without a Survival mode.
    static void AddGateOpened();
    /// A cost or gift of souls for the ready players; the souls themselves without a Survival mode.
    static int CalculateScaledSouls(int souls);

    void ResetGameMode() override;
    std::shared_ptr<GameMode::GameModeData> AllocateGameModeData() override;
    void OnRoundStart() override;
    void AddAvatarToGame(Ref<AvatarBase> avatar, bool validate) override;
    void AddReadyPlayer(Ref<AvatarBase> avatar) override;
    void RemoveReadyPlayer(Ref<AvatarBase> avatar, bool disconnecting) override;
    void OnRegisterKill(Ref<Damageable> killer, Ref<Damageable> target, WeaponType killWeapon,
                        float scoreMultiplier) override;
    void OnWaveEnd(int waveIndex, bool finalWaveSuccessful) override;
    bool IsFinalWave() override { return WaveIndex() == FinalWaveIndex; }

    /// On the master: `count` souls about the position, each sent to the store when there is one.
    void DropSouls(int count, Vec3 position, Ref<MonsterSoulSink> targetSink, int valueOverride);

    int SoulsOnRoundBegin = 0;
    Ref<Object> MonsterSoulPrefab;  ///< none: the template at MonsterSoulPrefabPath
    float PlayerLockCostScale = 1.0f;
    int FinalWaveIndex = -1;  ///< -1: the last wave

protected:
    void OnCreate() override;

private:
    Survival::GameModeData& SData() { return *GetGameModeData<Survival::GameModeData>(); }
    void GiveStartingSouls(Ref<AvatarBase> avatar);
    static std::vector<Ref<MonsterSoulLock>> UntouchedLocks();
    static void RecalculateLockCosts(const std::vector<Ref<MonsterSoulLock>>& untouched);
};

}  // namespace qh
