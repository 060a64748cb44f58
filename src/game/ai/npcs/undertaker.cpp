/*
 * Gives the hub's host his voice, his weapon and his wandering gaze on top of NPC. OnCreate
 * publishes the instance that the static PlayVO and PlayKaboom speak through, and finds his
 * LipSync and shot collider. While he is enabled, each fired weapon is reported to him, and a shot
 * whose ray meets his box is answered if he may comment. EnableAutoLook gathers the things to look
 * at; LookAround then moves between them after the base's late frame, so its choices show from the
 * next frame on.
 */
#include "game/ai/npcs/undertaker.h"

#include "engine/animation/ik/look_at_ik.h"
#include "engine/audio/lip_sync_player.h"
#include "engine/base/math/random.h"
#include "engine/base/text/text.h"
#include "engine/net/network.h"
#include "engine/physics/collider.h"
#include "game/ai/npcs/lip_sync.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_player.h"
#include "game/body/avatar_body.h"
#include "game/hands/grabbable.h"
#include "game/presentation/camera/scene_camera.h"
#include "game/weapons/weapon.h"

namespace qh {
namespace {

constexpr float kVoiceDelaySecs = 0.15f;
constexpr float kKaboomDelaySecs = 1.0f;
constexpr float kHeightRate = 20.0f;      ///< per second
constexpr float kLookAheadMetres = 5.0f;  ///< where the head looks when looking around starts

// A random value of 0.5 puts the switch 3.5 s from now.
float NextLookSwitch() {
    return Time::Now() + 2.0f + 3.0f * Random::Value();
}

}  // namespace

void Undertaker::Describe(Type<Undertaker>& type) {
    QH_FIELDS(type.Base<NPC>(), weaponPrefab, attachPoint, weaponOffset, weaponAnglesOffset, minStreakThreshold,
              maxStreakThreshold, lookDownOffset, enableComments, enableHitComments, enableCompliments,
              enableCriticisms, minCommentDelaySecs, compliments, criticisms, hitVOComments, kaboomVOComments, head,
              bonusVOComments, hitColliderOffset);
}

float Undertaker::PlayVO(const Sequence& sequence, const std::shared_ptr<AudioClip>& clip, Ref<Object> attachPoint) {
    const Ref<Undertaker> host = theUndertaker;
    if (!host) return 0.0f;
    if (sequence) {
        if (host->lipSync) host->lipSync->Play(sequence, kVoiceDelaySecs);
        // The sequence's own length, without the voice delay, and the same when the host has no
        // LipSync to say it.
        return sequence->Length();
    }
    if (!clip) return 0.0f;
    // From the middle of his shot collider, not of the shot box above it; without the collider, from where he stands.
    const Vec3 at = attachPoint         ? attachPoint->Position()
                    : host->hitCollider ? host->ColliderCentre()
                                        : host->Position();
    const int emitter = Sounds::PlayClipAt(clip, at, SoundPriority::VeryHigh);
    if (attachPoint) Sounds::Attach(emitter, *attachPoint);
    return clip->Length();
}

void Undertaker::PlayKaboom() {
    if (const Ref<Undertaker> host = theUndertaker; host && host->lipSync) {
        // Whether he is free to speak is tested when the second is over, not at this call.
        host->CallAfter(kKaboomDelaySecs, &Undertaker::SayKaboom);
    }
}

void Undertaker::OnCreate() {
    NPC::OnCreate();
    theUndertaker = this;
    // Below this object, else below its parent, else below its grandparent.
    lipSync = GetComponentInChildren<LipSync>(Inactive::Include);
    const Ref<Object> parent = GetObject().Parent();
    if (!lipSync && parent) lipSync = parent->GetComponentInChildren<LipSync>(Inactive::Include);
    if (!lipSync && parent && parent->Parent()) {
        lipSync = parent->Parent()->GetComponentInChildren<LipSync>(Inactive::Include);
    }
    hitCollider = GetComponentInChildren<BoxCollider>(Inactive::Include);
    if (hitCollider) {
        // Extents are half sizes, so 0.5 becomes 1. The size is measured once here, whereas HitBox
        // works out the centre anew for each shot.
        hitSize = hitCollider->GetBounds().extents * 2.0f;
        // It only marks the box: bullets go through.
        hitCollider->SetEnabled(false);
    }
    streakThreshold = Random::Range(minStreakThreshold, maxStreakThreshold);
}

void Undertaker::OnEnable() {
    Weapon::OnWeaponFired.Subscribe(this, &Undertaker::OnWeaponFired);
}

void Undertaker::OnDisable() {
    Weapon::OnWeaponFired.Unsubscribe(this, &Undertaker::OnWeaponFired);
}

Vec3 Undertaker::ColliderCentre() const {
    return hitCollider->GetObject().TransformPoint(hitCollider->Center());
}

Bounds Undertaker::HitBox() const {
    return Bounds::FromSize(ColliderCentre() + hitColliderOffset, hitSize);
}

bool Undertaker::IsSpeaking() const {
    // With the default 2 s, a 1 s line begun at 10 s keeps him speaking until 12 s, and a 5 s line
    // until its audio ends. Bare clips from PlayVO do not count.
    return lipSync && (lipSync->IsPlaying() || Time::Now() - lipSync->LastPlayTime() < minCommentDelaySecs);
}

void Undertaker::SayLine(const std::vector<Sequence>& lines, float delay) {
    if (!lipSync || lines.empty()) return;
    lipSync->Play(lines[Random::Index(lines)], delay);
}

void Undertaker::OnWeaponFired(Weapon& /*weapon*/, Vec3 origin, Vec3 direction) {
    if (!enableHitComments || !CanComment() || !hitCollider) return;
    // The ray is tested against the computed box, since OnCreate disabled the collider itself.
    if (HitBox().Raycast(Ray(origin, direction))) SayLine(hitVOComments);
}

void Undertaker::SayKaboom() {
    // Giving up here leaves `kaboomIdx` as it is, so the unsaid line comes up at the next
    // explosion.
    if (!lipSync || lipSync->IsPlaying() || kaboomVOComments.empty()) return;
    // The list can be replaced by a shorter one between calls, so the index is brought back into
    // range before use.
    kaboomIdx = std::clamp(kaboomIdx, 0, int(kaboomVOComments.size()) - 1);
    lipSync->Play(kaboomVOComments[kaboomIdx]);
    // Three lines are said in the order 0, 1, 2, 0.
    kaboomIdx = (kaboomIdx + 1) % int(kaboomVOComments.size());
}

void Undertaker::SetAllowComments(bool allow) {
    enableComments = allow;
    enableHitComments = allow;
}

void Undertaker::EnableBonus(bool enable, int numHits) {
    enableBonus = enable;
    numBonusHits = numHits;
    bonusStreak = 0;
}

void Undertaker::PlayAnim(std::string_view animStateName) {
    NPC::PlayAnim(animStateName);
    // The name is compared without regard to case. With the targets gone, the base has nothing to
    // aim at after the teleport and eases the weights out; if auto look is still on, LookAround's
    // next switch can set a look target again.
    if (ToLower(animStateName) != "teleport") return;
    lookAtTarget = nullptr;
    leftHandTarget = nullptr;
    rightHandTarget = nullptr;
}

void Undertaker::SpawnWeapon() {
    if (!weaponPrefab) return;
    const Ref<Object> weapon =
        Network::Instantiate(std::string(GameManager::WeaponPrefabPath) + weaponPrefab->Name(), kZero, kIdentity);
    if (!weapon) return;
    // The weapon is created at the world origin and gets its place in the hand from the local
    // offsets set after parenting.
    weapon->SetParent(attachPoint, Keep::LocalPose);
    weapon->SetLocalPosition(weaponOffset);
    weapon->SetLocalRotation(Euler(weaponAnglesOffset));
    pickupItem = weapon->GetComponent<Grabbable>();
}

void Undertaker::EnableAutoLook(bool enable) {
    lookAtTargets.clear();
    enableAutoLookAt = enable;
    if (!enable) {
        lookAtTarget = nullptr;
        return;
    }
    const auto& players = AvatarPlayer::Get();
    if (players.IsEmpty()) return;
    // Stays Undefined when no local player is found, and then only avatars with that same team
    // match below.
    Team team = Team::Undefined;
    for (const AvatarPlayer::PlayerDef& player : players) {
        if (player.avatar && player.avatar->IsLocalPlayer()) {
            team = player.avatar->CurrentTeam();
            break;
        }
    }
    const Ref<SceneCamera> camera = SceneCamera::Find(CameraType::Main);
    for (const AvatarPlayer::PlayerDef& player : players) {
        if (!player.avatar || player.avatar->CurrentTeam() != team) continue;
        // The local player is met at the main camera; without one, his body's eye proxy serves as
        // it does for the others.
        if (player.avatar->IsLocalPlayer() && camera) {
            lookAtTargets.push_back(&camera->GetObject());
        } else if (const Ref<AvatarBody> body = player.avatar->Body()) {
            lookAtTargets.push_back(body->centerEyeProxy);
        }
    }
    // The list is a snapshot that is not refilled as players come, go or change team; that takes
    // another call. When it is empty, auto look stays on and the previous target is kept.
    if (lookAtTargets.empty()) return;
    if (lookAtIK) {
        // Without a head there is nowhere to look ahead from; the weights do not need one.
        if (head) lookAtIK->targetPosition = head->Position() + head->Forward() * kLookAheadMetres;
        // Below the 0.25 and 0.5 set by NPC::OnCreate, so body and head take less part in
        // following the wandering gaze and the eyes more.
        lookAtIK->bodyWeight = 0.1f;
        lookAtIK->headWeight = 0.2f;
    }
    lookAtTargetIndex = 0;
    lookAtTarget = lookAtTargets.front();
    nextLookAtTargetTime = NextLookSwitch();
}

void Undertaker::OnLateFrame() {
    NPC::OnLateFrame();
    if (enableAutoLookAt) LookAround();
}

void Undertaker::LookAround() {
    lookAtHeightOffset = Lerp(lookAtHeightOffset, lookAtHeightOffsetTarget, Time::Delta() * kHeightRate);
    SetLookAtTrackingOffset(Vec3(0.0f, lookAtHeightOffset, 0.0f));
    const float now = Time::Now();
    if (now >= nextLookAtHeightTime && lookAtTarget && lookDownOffset != 0.0f) {
        nextLookAtHeightTime = now + 0.5f + 2.0f * Random::Value();
        const Vec3 from = head ? head->Position() : Position();
        // The drop grows with distance up to 10 m, which keeps the downward angle similar for near
        // and far players. At 4 m the reach is 0.4, and a random value of 0.5 with the default
        // offset lowers the look point by 0.4.
        const float reach = std::min(0.1f * Distance(lookAtTarget->Position(), from), 1.0f);
        lookAtHeightOffsetTarget = (-0.5f - Random::Value()) * reach * lookDownOffset;
    }
    // A single target is never switched. With three, index 2 is followed by 0.
    if (lookAtTargets.size() >= 2 && now >= nextLookAtTargetTime) {
        lookAtTargetIndex = (lookAtTargetIndex + 1) % int(lookAtTargets.size());
        lookAtTarget = lookAtTargets[lookAtTargetIndex];
        nextLookAtTargetTime = NextLookSwitch();
    }
}

}  // namespace qh
