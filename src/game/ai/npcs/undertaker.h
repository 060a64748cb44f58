#pragma once

#include <memory>
#include <vector>

#include "engine/audio/sound.h"
#include "engine/base/math/geometry.h"
#include "game/ai/npcs/npc.h"

namespace qh {

class BoxCollider;
class LipSync;
class LipSyncSequence;
class Weapon;

/// The host of the hub: speaks the level scripts' lines with moving lips, answers a shot at him, holds out a weapon,
/// and lets his eyes wander between the players of the local team. The one made last is the host that the scripts
/// speak through.
class Undertaker : public NPC {
public:
    using Sequence = std::shared_ptr<LipSyncSequence>;

    static void Describe(Type<Undertaker>& type);

    /// Seconds of the line: a sequence with the host's lips, else a bare clip at `attachPoint` or at the host. 0
    /// without a host, or with neither.
    static float PlayVO(const Sequence& sequence, const std::shared_ptr<AudioClip>& clip = nullptr,
                        Ref<Object> attachPoint = nullptr);
    /// The next explosion line, a second from now.
    static void PlayKaboom();
    static Ref<Undertaker> Get() { return theUndertaker; }

    void EnableAutoLook(bool enable);
    void SetAllowComments(bool allow) override;
    void EnableBonus(bool enable, int numHits) override;
    void PlayAnim(std::string_view animStateName) override;
    void SpawnWeapon() override;

    /// Seconds after a line starts during which he counts as speaking, whether or not it still plays.
    bool IsSpeaking() const;
    bool CanComment() const { return enableComments && !IsSpeaking(); }
    /// Nothing without a voice or without lines.
    void SayLine(const std::vector<Sequence>& lines, float delay = 0.0f);

    Ref<Object> weaponPrefab;
    Ref<Object> attachPoint;
    Vec3 weaponOffset = kZero;
    Vec3 weaponAnglesOffset = kZero;  ///< degrees
    int minStreakThreshold = 4;
    int maxStreakThreshold = 8;
    float lookDownOffset = 1.0f;
    bool enableComments = true;
    bool enableHitComments = true;
    bool enableCompliments = true;
    bool enableCriticisms = true;
    float minCommentDelaySecs = 2.0f;
    SoundRef compliments, criticisms;
    std::vector<Sequence> hitVOComments;
    std::vector<Sequence> kaboomVOComments;
    Ref<Object> head;
    std::vector<Sequence> bonusVOComments;
    Vec3 hitColliderOffset{0.0f, 1.1f, 0.0f};  ///< metres from the shot collider's centre

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnLateFrame() override;

    void OnWeaponFired(Weapon& weapon, Vec3 origin, Vec3 direction);
    void SayKaboom();
    void LookAround();
    /// The world centre of the shot collider, which must exist.
    Vec3 ColliderCentre() const;
    /// The box that counts as the host for shots.
    Bounds HitBox() const;

    static inline Ref<Undertaker> theUndertaker;

    int kaboomIdx = 0;
    int streakThreshold = 0;
    Ref<LipSync> lipSync;
    Ref<BoxCollider> hitCollider;
    Vec3 hitSize = kZero;
    bool enableBonus = false;
    int numBonusHits = 0;
    int bonusStreak = 0;
    bool enableAutoLookAt = false;
    std::vector<Ref<Object>> lookAtTargets;
    int lookAtTargetIndex = 0;
    float nextLookAtTargetTime = 0.0f;
    float lookAtHeightOffset = 0.0f;
    float lookAtHeightOffsetTarget = 0.0f;
    float nextLookAtHeightTime = 0.0f;
};

}  // namespace qh
