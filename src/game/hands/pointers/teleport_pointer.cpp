/*
 * Runs a small state machine on the locomotion stick: pushed, it traces an arc and marks where it
 * lands; let go, it teleports the avatar there. BuildBeam sets validDest anew each frame and
 * Release uses the last one, while Cancel clears it first so that the player stays put.
 */
#include "game/hands/pointers/teleport_pointer.h"

#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"
#include "engine/render/effects/ribbon_renderer.h"
#include "game/app/game_manager.h"
#include "game/app/profile/player_profile.h"
#include "game/avatar/avatar_player.h"
#include "game/hands/hand_controller.h"
#include "game/match/game_mode.h"

namespace qh {
namespace {

constexpr float kStickThreshold = 0.3f;
constexpr float kGravityStepSecs = 1.0f / 90.0f;  // fixed, so that the arc is the same at any frame rate
constexpr float kLookAheadSteps = 3.0f;
constexpr float kNavMeshReach = 0.2f;
// Lifts the destination by 1 cm; the ring itself is placed on the navigation mesh without it.
constexpr Vec3 kRingOffset{0.0f, 0.01f, 0.0f};

bool IsAllowedHere() {
    const Ref<GameManager> game = GameManager::Instance();
    // A missing manager forbids nothing, but one with locomotion off overrules the scene and mode
    // tests below.
    if (game && !game->EnableLocomotion) return false;
    return GameManager::IsTownLoaded() || GameManager::IsTutorialLoaded() || GameMode::IsType(GameModeType::Survival);
}

}  // namespace

void TeleportPointer::Describe(Type<TeleportPointer>& type) {
    QH_FIELDS(type, Range, Gravity, AimVelocity, AimStep, validGradient, invalidGradient);
}

void TeleportPointer::ToggleTeleport() {
    if (const Ref<PlayerProfile> profile = GameManager::UserProfile())
        profile->enableTeleport = !profile->enableTeleport;
}

void TeleportPointer::DisableVisuals() {
    if (lineRenderer) lineRenderer->SetEnabled(false);
    if (validRing) validRing->SetActive(false);
}

void TeleportPointer::OnCreate() {
    lineRenderer = GetComponent<LineRenderer>();
    validRing = GetObject().Find("valid_ring");
    DisableVisuals();
    if (lineRenderer && validRing) return;
    Log::Error("[TeleportPointer] invalid setup, disabling");
    // BuildBeam and TraceArc use the line and the ring without testing them, so OnFrame must not
    // run unless both exist.
    SetEnabled(false);
}

void TeleportPointer::OnFrame() {
    if (!IsAllowedHere()) return;
    if (!GameManager::EnableTeleport()) return Cancel();

    const HandID hand = GameManager::IsLocomotionOnLeftHand() ? HandID::Left : HandID::Right;
    FollowHand(hand);
    if (std::abs(HandController::GetJoystick(hand).y) < kStickThreshold) return Release();

    // Only the step out of Idle raises the event, not every frame that the stick is held.
    if (std::exchange(state, State::Locating) == State::Idle) OnTeleportActive.Raise(true);
    HandController::EnableTeleport(true);
    BuildBeam();
}

void TeleportPointer::FollowHand(HandID hand) {
    if (!localAvatar) localAvatar = AvatarPlayer::GetLocalAvatar();
    if (!localAvatar) return;
    const Ref<Object> anchor = hand == HandID::Left ? localAvatar->LeftHandAnchor() : localAvatar->RightHandAnchor();
    // Keeping the local pose gives the pointer the same offset from the new hand as it had from
    // the old one.
    if (anchor && anchor != GetObject().Parent()) GetObject().SetParent(anchor, Keep::LocalPose);
}

void TeleportPointer::Release() {
    if (state == State::Idle) return;
    state = State::Released;
    HandController::EnableTeleport(false);
    OnTeleportActive.Raise(false);
    if (validDest && localAvatar) localAvatar->Teleport(*validDest);
    state = State::Idle;
    DisableVisuals();
}

void TeleportPointer::Cancel() {
    validDest.reset();
    Release();
}

void TeleportPointer::BuildBeam() {
    const auto hit = TraceArc();
    // Walkable ground is not enough: with no navigation mesh within 0.2 m of the hit, the beam
    // shows as invalid and there is no destination.
    const auto ground = hit ? Navigation::SamplePosition(hit->point, kNavMeshReach) : std::nullopt;
    validDest.reset();
    if (ground) {
        validDest = hit->point + kRingOffset;
        validRing->SetPose(ground->position, FromToRotation(kUp, ground->normal));
    }
    validRing->SetActive(ground.has_value());
    lineRenderer->gradient = ground ? validGradient : invalidGradient;
    lineRenderer->SetEnabled(true);
}

std::optional<RaycastHit> TeleportPointer::TraceArc() {
    const Vec3 start = Position();
    Vec3 velocity = Forward() * AimVelocity;
    std::vector<Vec3>& points = lineRenderer->points;
    points.clear();
    Vec3 point = start;
    do {
        points.push_back(point);
        // With the defaults the point moves about 0.6 m a step at first, and each step takes 9.8 /
        // 90 * 0.3, about 0.033, off velocity.y.
        velocity.y += Gravity * kGravityStepSecs * AimStep;
        point += velocity * AimStep;
        // The first step casts no ray; continue still goes through the range test at the end of
        // the loop.
        if (points.size() == 1) continue;
        if (auto hit = Physics::Raycast({point, velocity}, kLookAheadSteps * AimStep, Layer::Walkable)) return hit;
    } while (SqrDistance(start, point) <= Square(Range));
    return std::nullopt;
}

}  // namespace qh
