/*
 * Aims a boss's bones by moving a separate target object that an IK solver points them at. Enable
 * picks a profile, frees the target from the boss and fixes the start point and random spread;
 * OnLateFrame then fades the solver in and moves the target towards the aim point. Disable only
 * clears the profile and reattaches the target, leaving OnLateFrame to fade the weight out. The
 * current profile is a pointer into Profiles and doubles as the on/off switch, so that container
 * must not change while a profile is on.
 */
#include "game/bosses/boss_aim_poser.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/animation/ik/aim_ik.h"
#include "engine/base/math/random.h"
#include "engine/base/text/log.h"
#include "engine/scene/time.h"
#include "game/avatar/avatar_player.h"
#include "game/bosses/boss.h"
#include "game/core/pools/scene_pool.h"

namespace qh {

void BossAimPoser::Profile::Describe(Type<Profile>& type) {
    QH_FIELDS(type, Name, BulletHardPoint, AimBehavior, SpreadRadius, SpreadVerticalScale, BlendFromPrevTargetPos,
              TargetPlayerHead, AimHeightOffset, ConvergenceOffset);
}

void BossAimPoser::Describe(Type<BossAimPoser>& type) {
    QH_FIELDS(type, Profiles, StartProfile, IgnoreTarget, AimTarget, IKBones, IKAimTime, IKBlendSpeed,
              AlignWithCharacterForward);
}

void BossAimPoser::OnCreate() {
    m_Owner = GetComponent<Boss>();
    if (!m_Owner) {
        Log::Error("[CharacterAimPoser] Unable to find Character script on object '{}'; Disabling.",
                   GetObject().Name());
        SetEnabled(false);
        return;
    }
    m_Owner->evt_OnCharacterEnabled.Subscribe(this, &BossAimPoser::Boss_OnCharacterEnabled);
    Object& satellite = Object::Create("SatelliteAimTarget", &GetObject());
    satellite.SetLocalPosition(kZero);
    m_SatelliteAimTarget = &satellite;
    const std::vector<Ref<Object>> bones = IKBones;
    m_AimIK = &GetObject().AddComponent<AimIK>([&](AimIK& solver) {
        solver.bones = bones;
        solver.target = &satellite;
        // Starts without influence; OnLateFrame raises the weight once a profile is on.
        solver.weight = 0.0f;
    });
}

void BossAimPoser::OnDestroy() {
    if (m_Owner) m_Owner->evt_OnCharacterEnabled.Unsubscribe(this);
    // While a profile is on, the aim target stands in the scene on its own and would outlive the boss.
    if (m_SatelliteAimTarget && !m_SatelliteAimTarget->IsWithin(GetObject())) Destroy(m_SatelliteAimTarget);
}

void BossAimPoser::OnEnable() {
    // A detached target no longer follows the boss's active state, so it is switched by hand here
    // and in OnDisable.
    if (m_SatelliteAimTarget) m_SatelliteAimTarget->SetActive(true);
}

void BossAimPoser::OnDisable() {
    if (m_SatelliteAimTarget) m_SatelliteAimTarget->SetActive(false);
}

void BossAimPoser::Boss_OnCharacterEnabled() {
    if (ScenePool::isInitializing) return;
    if (!m_Owner->GetAnimator()) {
        Log::Error("[CharacterAimPoser] Unable to find Animator on owning character '{}'; Disabling.",
                   GetObject().Name());
        SetEnabled(false);
        return;
    }
    if (!StartProfile.empty()) Enable(StartProfile);
}

void BossAimPoser::Enable(std::string_view profileName) {
    if (!m_Owner) return;
    const auto found = std::ranges::find(Profiles, profileName, &Profile::Name);
    // An unknown name leaves the running profile on. Asking for the current one changes nothing,
    // so the blend does not restart and the spread is not drawn again.
    if (found == Profiles.end() || &*found == m_CurrentProfile) return;
    // Free of the boss, the aim stays where it was while the body turns under it.
    if (m_SatelliteAimTarget) m_SatelliteAimTarget->SetParent(nullptr, Keep::WorldPose);
    m_CurrentProfile = &*found;
    if (m_AimIK) {
        // The weight carries over, so a profile enabled halfway through a fade goes on from there
        // instead of jumping.
        m_AimIK->weight = m_IKWeight;
        m_AimIK->aimTransform = found->BulletHardPoint;
    }
    m_InitialAimPosition = m_SatelliteAimTarget ? m_SatelliteAimTarget->Position() : Position();
    // At 0 the target travels from where it stands now; at 1 it is on the new aim point with its
    // first move.
    m_AimDelta = found->BlendFromPrevTargetPos ? 0.0f : 1.0f;
    m_HeightOffset = found->AimHeightOffset;
    if (found->AimBehavior == EAimBehavior::RandomExactRadius) {
        const int side = Random::Range(0, 2);
        const float angle = Random::Range(-22.5f, 22.5f);
        // Tilts a sideways vector, so the offset keeps its full length. A radius of 2 at 22.5
        // degrees gives about 1.85 across and 0.77 in height, and the side draw mirrors it.
        const Vec3 offset = AngleAxis(angle, kForward) * (kRight * found->SpreadRadius);
        m_AimIKRandomPosition = side == 0 ? -offset : offset;
    } else if (found->AimBehavior == EAimBehavior::RandomInSphere) {
        const float a = found->SpreadRadius;
        const float v = found->SpreadVerticalScale;
        // The draw is from a box: radius 2 and vertical scale 0.5 give x and z within 2 and y
        // within 1. Separate statements fix the order of the draws, which constructor arguments
        // would leave unspecified.
        const float x = Random::Range(-a, a);
        const float y = Random::Range(-a * v, a * v);
        const float z = Random::Range(-a, a);
        m_AimIKRandomPosition = Vec3(x, y, z);
    }
}

void BossAimPoser::Disable() {
    m_CurrentProfile = nullptr;
    if (GetObject().IsActive() && m_SatelliteAimTarget) {
        // Keeping the world pose stops the aim from jumping while the weight is still fading out.
        m_SatelliteAimTarget->SetParent(&GetObject(), Keep::WorldPose);
    }
}

void BossAimPoser::OnLateFrame() {
    // The fade is linear: a speed of 4 and a frame of 0.05 seconds move the weight by 0.2, so a
    // full fade takes five frames.
    const float step = IKBlendSpeed * Time::Delta();
    if (!m_CurrentProfile) {
        if (m_IKWeight > 0.0f) m_IKWeight = std::max(0.0f, m_IKWeight - step);
        if (m_AimIK) m_AimIK->weight = m_IKWeight;
        return;
    }
    if (m_IKWeight < 1.0f) m_IKWeight = std::min(1.0f, m_IKWeight + step);
    if (m_AimIK) m_AimIK->weight = m_IKWeight;
    if (IgnoreTarget) return;

    m_TargetConvergeOffset = kZero;
    if (m_AimIK) m_AimIK->axis = kForward;
    if (AlignWithCharacterForward) {
        const Ref<Object> pivot = m_Owner->Pivot ? m_Owner->Pivot : Ref<Object>(&GetObject());
        if (AimTarget) {
            // The offset grows with distance, which keeps its angle about the same: 0.1 becomes 1
            // unit at a distance of 10.
            m_TargetConvergeOffset =
                pivot->Rotation() * m_CurrentProfile->ConvergenceOffset * Distance(Position(), AimTarget->Position());
        }
        if (m_AimIK && m_AimIK->aimTransform) {
            // The solver's axis is local to the aim transform, so the pivot's forward is converted
            // into that space each frame as the bones move.
            m_AimIK->axis = m_AimIK->aimTransform->InverseTransformDirection(pivot->Rotation() * kForward);
        }
    }

    const EAimBehavior behavior = m_CurrentProfile->AimBehavior;
    // A zero radius aims directly whatever the behaviour. WarningShot with a radius leaves the
    // target where it is.
    if (behavior == EAimBehavior::None || m_CurrentProfile->SpreadRadius == 0.0f) {
        AimDirectly(m_TargetConvergeOffset);
    } else if (behavior != EAimBehavior::WarningShot) {
        AimWithSpread(m_TargetConvergeOffset);
    }
    // Without a target the spread is dropped, and it stays zero until Enable starts a profile
    // afresh.
    if (!AimTarget) m_AimIKRandomPosition = kZero;
}

void BossAimPoser::AimDirectly(Vec3 convergeOffset) {
    if (!AimTarget) return;
    Vec3 point = AimTarget->Position();
    const Ref<AvatarPlayer> avatar = AimTarget->GetComponent<AvatarPlayer>();
    if (m_CurrentProfile->TargetPlayerHead && avatar) {
        if (const Ref<Object> head = avatar->GetLookAtTransform()) point = head->Position();
    }
    point += convergeOffset + kUp * m_HeightOffset;
    if (const Ref<AvatarPlayer> rootAvatar = AimTarget->Root().GetComponent<AvatarPlayer>()) {
        if (const Ref<Object> head = rootAvatar->GetLookAtTransform()) {
            // Keeps the height between the target's origin and the head: with these at 0 and 1.8,
            // a point raised to 2.3 comes back to 1.8. The min and max are needed because
            // std::clamp is undefined when its bounds are reversed.
            const float low = AimTarget->Position().y;
            point.y = std::clamp(point.y, std::min(low, head->Position().y), std::max(low, head->Position().y));
        }
    }
    MoveSatellite(point);
}

void BossAimPoser::AimWithSpread(Vec3 convergeOffset) {
    if (!AimTarget) return;
    const Vec3 lift = kUp * m_HeightOffset;
    const Vec3 center = AimTarget->Position() + convergeOffset + lift;
    // Turns the spread to face along the line from boss to target, so a sideways offset is
    // sideways as the boss sees it.
    const Quat look = LookRotation(center - m_Owner->Position());
    MoveSatellite(AimTarget->Position() + convergeOffset + look * m_AimIKRandomPosition + lift);
}

void BossAimPoser::MoveSatellite(Vec3 aimPoint) {
    if (!m_SatelliteAimTarget) return;
    const float aimTime = IKAimTime > 0.0f ? IKAimTime : 0.0f;
    // With an aim time of 0.5, a frame of 0.1 seconds adds 0.2. Once this reaches 1 the target
    // follows the aim point exactly. A time of zero or less skips the division and jumps there.
    m_AimDelta = aimTime > 0.0f ? std::clamp(m_AimDelta + Time::Delta() / aimTime, 0.0f, 1.0f) : 1.0f;
    m_SatelliteAimTarget->SetPosition(Lerp(m_InitialAimPosition, aimPoint, m_AimDelta));
}

}  // namespace qh
