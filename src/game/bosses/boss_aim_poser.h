#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"

namespace qh {

class AimIK;
class Boss;

/// Bends a boss's upper body so that the muzzle of the enabled profile points at its target.
class BossAimPoser : public Component {
public:
    enum class EAimBehavior { None = 0, RandomInSphere = 1, RandomExactRadius = 2, WarningShot = 3 };

    /// How one muzzle aims: where the point goes round the target, and how fast the aim gets there.
    struct Profile {
        static void Describe(Type<Profile>& type);

        std::string Name;
        Ref<Object> BulletHardPoint;  ///< the transform whose axis is aimed
        EAimBehavior AimBehavior = EAimBehavior::None;
        float SpreadRadius = 0.0f;  ///< metres; 0 means no spread whatever the behaviour
        float SpreadVerticalScale = 1.0f;
        bool BlendFromPrevTargetPos = false;  ///< otherwise the aim lands at once
        bool TargetPlayerHead = false;
        float AimHeightOffset = 1.0f;    ///< metres up
        Vec3 ConvergenceOffset = kZero;  ///< in the pivot's frame, per metre to the target
    };

    static void Describe(Type<BossAimPoser>& type);

    void Enable(std::string_view profileName);
    void Disable();
    bool IsEnabled() const { return m_CurrentProfile != nullptr; }
    const Profile* CurrentProfile() const { return m_CurrentProfile; }
    float IKWeight() const { return m_IKWeight; }
    Ref<Object> SatelliteAimTarget() const { return m_SatelliteAimTarget; }

    std::vector<Profile> Profiles;
    std::string StartProfile;   ///< enabled each time the boss is
    bool IgnoreTarget = false;  ///< keep the weight moving but never move the aim
    Ref<Object> AimTarget;      ///< the current target's object, set by the boss
    std::vector<Ref<Object>> IKBones;
    float IKAimTime = 0.5f;     ///< seconds
    float IKBlendSpeed = 1.0f;  ///< weight a second
    bool AlignWithCharacterForward = true;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnLateFrame() override;

private:
    void Boss_OnCharacterEnabled();
    void AimDirectly(Vec3 convergeOffset);
    void AimWithSpread(Vec3 convergeOffset);
    void MoveSatellite(Vec3 aimPoint);

    float m_IKWeight = 0.0f;
    Ref<Object> m_SatelliteAimTarget;
    Ref<AimIK> m_AimIK;
    Vec3 m_AimIKRandomPosition = kZero;
    Vec3 m_InitialAimPosition = kZero;
    float m_AimDelta = 0.0f;
    Vec3 m_TargetConvergeOffset = kZero;
    float m_HeightOffset = 1.0f;
    Ref<Boss> m_Owner;
    const Profile* m_CurrentProfile = nullptr;  ///< into Profiles, which nothing changes after loading
};

}  // namespace qh
