/*
 * Picks and applies the pose a bot holds behind cover. GetValidCoverState and MoveToAttackPosition
 * merely return a pose read from the spawn point's masks, while MoveToDifferentCover hands its
 * pick to ChangeCoverState. That method records the pose, turns it into an offset in
 * targetCoverPosition and starts the cooldown in nextCoverChangeTime, which GetValidCoverState and
 * MoveToDifferentCover both respect.
 */
#include "game/ai/bots/avatar_bot.h"
#include "game/ai/bots/avatar_target.h"
#include "game/body/avatar_body.h"
#include "game/match/spawning/spawn_point.h"

namespace qh {
namespace {

using CoverState = AvatarBot::CoverState;
using CoverMask = SpawnPoint::CoverMask;

// Poses act as bit flags, so one mask can permit several; a single shared bit is enough for a yes.
bool Allows(CoverMask mask, CoverState pose) {
    return (static_cast<int>(mask) & static_cast<int>(pose)) != 0;
}

bool IsStandingPose(CoverState pose) {
    return pose == CoverState::Standing || pose == CoverState::StandingLeft || pose == CoverState::StandingRight;
}

// Keeps the side: CrouchedLeft becomes StandingLeft. Every pose but the two crouched sides becomes
// Standing, so callers check for a standing pose first.
CoverState StandUp(CoverState pose) {
    switch (pose) {
        case CoverState::CrouchedLeft: return CoverState::StandingLeft;
        case CoverState::CrouchedRight: return CoverState::StandingRight;
        default: return CoverState::Standing;
    }
}

CoverState Duck(CoverState pose) {
    switch (pose) {
        case CoverState::StandingLeft: return CoverState::CrouchedLeft;
        case CoverState::StandingRight: return CoverState::CrouchedRight;
        default: return CoverState::Crouched;
    }
}

}  // namespace

// An immediate change overrides the canChangeCover lock and also places the camera rig at once;
// otherwise just the target offset is updated here. Asking for the current pose again leaves the
// cooldown alone but recomputes the offset, so a different cover height is picked up.
void AvatarBot::ChangeCoverState(CoverState nextState, bool immediately) {
    if (!canChangeCover && !immediately) return;
    if (nextState != coverState) {
        if (showStateChanges) {
            Log::Info("[{}] Changing COVER from {} to {} : {}", PlayerName(), EnumName(coverState), EnumName(nextState),
                      Time::Now());
        }
        nextCoverChangeTime = Time::Now() + moveCoverCooldown;
    }
    coverState = nextState;
    switch (nextState) {
        case CoverState::Crouched:
            targetCoverPosition.x = 0.0f;
            targetCoverPosition.y = crouchingHeight;
            break;
        case CoverState::CrouchedLeft:
            targetCoverPosition.x = -lateralDistance;
            targetCoverPosition.y = crouchingHeight;
            break;
        case CoverState::CrouchedRight:
            targetCoverPosition.x = lateralDistance;
            targetCoverPosition.y = crouchingHeight;
            break;
        case CoverState::StandingLeft:
            targetCoverPosition.x = -lateralDistance;
            targetCoverPosition.y = GetStandingHeight(CoverState::StandingLeft);
            break;
        case CoverState::StandingRight:
            targetCoverPosition.x = lateralDistance;
            targetCoverPosition.y = GetStandingHeight(CoverState::StandingRight);
            break;
        default:
            targetCoverPosition.x = 0.0f;
            targetCoverPosition.y = GetStandingHeight(CoverState::Standing);
            break;
    }
    if (immediately && Body() && Body()->cameraRigProxy) Body()->cameraRigProxy->SetLocalPosition(CoverRigPosition());
}

// Divides each axis by the parent's world scale, so the offset keeps its world size: 0.4 under a
// scale of 2 becomes 0.2 locally. An axis scaled to zero yields 0 rather than a division by zero.
Vec3 AvatarBot::CoverRigPosition() const {
    const Ref<AvatarBody> body = Body();
    const Ref<Object> parent = body && body->cameraRigProxy ? body->cameraRigProxy->Parent() : nullptr;
    if (!parent) return targetCoverPosition;
    const Vec3 scale = parent->WorldScale();
    Vec3 local = targetCoverPosition;
    for (int axis = 0; axis < 3; ++axis) local[axis] = scale[axis] != 0.0f ? local[axis] / scale[axis] : 0.0f;
    return local;
}

// coverHeight holds one height per standing side: x left, y middle, z right. A zero component
// falls back to standingHeight, so with (0, 1.6, 0) Standing gets 1.6 and StandingLeft the
// default.
float AvatarBot::GetStandingHeight(CoverState cs) const {
    if (!spawnPoint || spawnPoint->coverHeight == kZero) return standingHeight;
    float height = 0.0f;
    if (cs == CoverState::StandingLeft) height = spawnPoint->coverHeight.x;
    if (cs == CoverState::Standing) height = spawnPoint->coverHeight.y;
    if (cs == CoverState::StandingRight) height = spawnPoint->coverHeight.z;
    return height != 0.0f ? height : standingHeight;
}

// Each group of poses gets its own roll, and the order inside a group is fixed: CrouchedRight is
// reached only where CrouchedLeft is not allowed. With even rolls from 0 to 1 and every pose
// allowed, CrouchedLeft comes up about 70% of the time, StandingRight 21%, Standing 6.3% and
// Crouched the remaining 2.7%. Crouched is the fallback and is not checked against the mask.
AvatarBot::CoverState AvatarBot::GetValidCoverState(bool stayingInCover) {
    if (Time::Now() < nextCoverChangeTime || (stayingInCover && Random::Value() < 0.1f)) return coverState;
    if (!spawnPoint) return CoverState::Crouched;
    const CoverMask mask = spawnPoint->coverMask;
    if (Random::Value() > 0.3f) {
        if (Allows(mask, CoverState::CrouchedLeft)) return CoverState::CrouchedLeft;
        if (Allows(mask, CoverState::CrouchedRight)) return CoverState::CrouchedRight;
    }
    if (Random::Value() > 0.3f) {
        if (Allows(mask, CoverState::StandingRight)) return CoverState::StandingRight;
        if (Allows(mask, CoverState::StandingLeft)) return CoverState::StandingLeft;
    }
    if (Allows(mask, CoverState::Standing) && Random::Value() > 0.3f) return CoverState::Standing;
    return CoverState::Crouched;
}

// Looks up which poses can attack the target's spawn point from this one, and returns a pose
// without applying it. A pair of spawn points with no entry gives Crouched.
AvatarBot::CoverState AvatarBot::MoveToAttackPosition() {
    const Ref<SpawnPoint> targetSpawn = target.GetTargetSpawnPoint();
    if (!spawnPoint || !targetSpawn) return CoverState::Crouched;
    const auto entry = spawnPoint->ValidAttackPositions().find(targetSpawn);
    if (entry == spawnPoint->ValidAttackPositions().end()) return CoverState::Crouched;
    const int mask = static_cast<int>(entry->second);
    // A bot that has taken no pose yet (just arrived at its place) takes the first one open to the target; with no
    // pose there is no attack to play, and it would stand idle.
    if (coverState == CoverState::None) {
        for (const CoverState pose : validCoverStates) {
            if ((mask & static_cast<int>(pose)) != 0) return pose;
        }
        return CoverState::Crouched;
    }
    const int current = static_cast<int>(coverState);
    // Zero means the mask contains every bit of the current pose, so the bot can attack from where
    // it is.
    if ((current & ~mask) == 0) return coverState;
    // With no pose open to the target, the bot alternates between ducking and standing up.
    if (mask == 0) return IsStandingPose(coverState) ? CoverState::Crouched : StandUp(coverState);
    // Rising on the same side is preferred over the first match in validCoverStates.
    if (!IsStandingPose(coverState) && (mask & static_cast<int>(StandUp(coverState))) != 0) return StandUp(coverState);
    for (const CoverState pose : validCoverStates) {
        if ((mask & static_cast<int>(pose)) != 0) return pose;
    }
    return CoverState::Crouched;
}

// True means the state and the cooldown allowed a move, not that the pose changed: there may be no
// other pose, or ChangeCoverState may refuse because canChangeCover is off.
bool AvatarBot::MoveToDifferentCover() {
    if (botState == BotState::FollowMode || botState == BotState::Roam || botState == BotState::Combat) return false;
    if (!spawnPoint || Time::Now() <= nextCoverChangeTime) return false;
    const CoverMask mask = spawnPoint->coverMask;
    CoverState next = coverState;
    // A standing bot can only duck on its own side; any other picks at random among the allowed
    // poses except its current one.
    if (IsStandingPose(coverState)) {
        if (Allows(mask, Duck(coverState))) next = Duck(coverState);
    } else {
        validOtherCoverStates.clear();
        for (const CoverState pose : validCoverStates) {
            if (pose != coverState && Allows(mask, pose)) validOtherCoverStates.push_back(pose);
        }
        if (!validOtherCoverStates.empty()) {
            next = validOtherCoverStates[Random::Range(0, static_cast<int>(validOtherCoverStates.size()))];
        }
    }
    if (next != coverState) ChangeCoverState(next, false);
    return true;
}

}  // namespace qh
