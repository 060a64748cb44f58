/*
 * Steers bots through their NavAgent and keeps body and footsteps in step with the movement.
 * UpdateFollowing, UpdateGathering and UpdateRoaming choose where to go; following and roaming
 * pass the point to SetPathDestination, which puts it onto the mesh and gives it to the agent.
 * Paths are set just on the owner's side, while other copies have their agent disabled by
 * ConfigurePathing and take their pose from network data in UpdateLocomotion. A bot without
 * locomotion has a null navAgent, so the methods test it before use.
 */
#include "engine/navigation/nav_agent.h"
#include "engine/navigation/nav_surface.h"
#include "game/ai/bots/avatar_bot.h"
#include "game/ai/bots/bot_node.h"
#include "game/body/avatar_body.h"
#include "game/body/legs/body_animated_locomotion.h"
#include "game/core/game_utils.h"
#include "game/match/game_mode.h"
#include "game/match/modes/horde_survival_base.h"
#include "game/match/modes/survival_rally_point.h"

namespace qh {
namespace {

// Within this of the roaming target the bot picks the next one.
constexpr float kWaypointReachedDistance = 3.0f;
// A follower farther than this from its leader runs.
constexpr float kFollowRunDistance = 2.0f;
// Waypoints at least this far ahead of the bot's facing are preferred.
constexpr float kAheadDot = 0.2f;
// A destination is moved onto the mesh from at most this far away.
constexpr float kDestinationSnapRadius = 2.0f;

}  // namespace

// An agent already on the object keeps its own settings; the values below apply just to one
// created here. Clearing the pointer after Destroy matters, since the other methods take a null
// navAgent to mean that the bot cannot walk.
void AvatarBot::InitLocomotion() {
    navAgent = GetComponent<NavAgent>();
    if (!usesLocomotion) {
        if (navAgent) Destroy(navAgent);
        navAgent = nullptr;
        return;
    }
    if (navAgent) return;
    navAgent = GetObject().AddComponent<NavAgent>([](NavAgent& agent) {
        agent.baseOffset = 0.0f;
        agent.speed = 5.5f;
        agent.angularSpeed = 600.0f;
        agent.acceleration = 8.0f;
        agent.stoppingDistance = 1.0f;
        agent.autoBraking = false;
        agent.radius = 0.6f;
        agent.height = 1.5f;
        agent.avoidance = AvoidanceQuality::Medium;
        agent.avoidancePriority = 50;
        agent.autoTraverseOffMeshLink = true;
        agent.autoRepath = true;
    });
}

// The flag limits the error to one log entry per bot, however often the check is repeated.
bool AvatarBot::CheckNavAgent() {
    if (navAgent) return true;
    if (!loggedNavAgentException) {
        loggedNavAgentException = true;
        Log::Error("[AvatarBot] does not have a NavAgent: {}", prefabName);
    }
    return false;
}

// Switches the agent between walking and standing still. On a copy that is not the owner it is
// shut down entirely, so that it does not compete with the pose received from the network.
void AvatarBot::ConfigurePathing(bool /*usesRootMotion*/, bool usesPathing) {
    if (!navAgent) return;
    if (!IsOwner()) {
        navAgent->ResetPath();
        navAgent->autoTraverseOffMeshLink = false;
        navAgent->updatePosition = false;
        navAgent->updateRotation = false;
        navAgent->SetEnabled(false);
        return;
    }
    navAgent->updatePosition = false;
    navAgent->updateRotation = true;
    navAgent->autoRepath = usesPathing;
    navAgent->autoTraverseOffMeshLink = false;
    if (usesPathing) {
        navAgent->SetEnabled(true);
        // The random factor keeps bots from moving in lockstep: with maxSpeed 4 and a modifier of
        // 1, speeds fall between 3.2 and 4.8. UpdateFollowing and UpdateRoaming later set the
        // speed themselves.
        navAgent->speed = maxSpeed * speedModifier * Random::Range(0.8f, 1.2f);
        navAgent->ResetPath();
    } else if (navAgent->IsEnabled()) {
        // The path is cleared while the agent is still enabled, and an agent already disabled is
        // left untouched.
        navAgent->ResetPath();
        navAgent->SetEnabled(false);
    }
}

// Returns the point the agent was sent to, the input unchanged if there is no agent or an unforced
// call repeats the last destination, or kZero when not the owner. Forcing a repeat sends the
// destination again but reuses the sampled point while the mesh is the same.
Vec3 AvatarBot::SetPathDestination(Vec3 pos, bool force) {
    if (!IsOwner()) return kZero;
    if (!navAgent || (!force && pos == lastDestinationPos)) return pos;
    // The ground of a mesh does not change, so the same point is put onto it where it was put before.
    const std::shared_ptr<NavMesh>& mesh = NavSurface::CurrentMesh();
    // Two pointers neither of which orders before the other share one owner, so this compares the
    // identity of the meshes, not their contents.
    const bool sameMesh = !sampledOn.owner_before(mesh) && !mesh.owner_before(sampledOn);
    if (pos != lastDestinationPos || !sameMesh) {
        const auto hit = Navigation::SamplePosition(pos, kDestinationSnapRadius);
        // With no mesh within the radius, the raw point is passed on.
        sampledDestination = hit ? hit->position : pos;
        sampledOn = mesh;
    }
    navAgent->SetEnabled(true);
    navAgent->SetDestination(sampledDestination);
    // Stores the requested point, not the sampled one, because later calls are compared by what
    // they ask for.
    lastDestinationPos = pos;
    return sampledDestination;
}

void AvatarBot::StopWalking() {
    if (navAgent && navAgent->HasPath()) navAgent->ResetPath();
}

// Loses its purpose without an agent or a valid target, and then falls back to Idle.
void AvatarBot::UpdateFollowing() {
    if (!navAgent) {
        ChangeState(BotState::Idle);
        return;
    }
    if (!followTarget.IsValid()) {
        ChangeState(BotState::Idle);
        StopWalking();
        return;
    }
    const Vec3 destination = followTarget.GetPosition();
    SetPathDestination(destination, false);
    const float wanted = GameUtils::DistanceFrom(GetObject(), destination) > kFollowRunDistance ? maxSpeed : walkSpeed;
    // Eases towards the wanted speed instead of jumping: at a delta of 0.02 a tenth of the gap
    // closes, so 1 heading for 3 becomes 1.2.
    navAgent->speed = Lerp(navAgent->speed, wanted, Time::Delta() * 5.0f);
}

// A co-op bot in a Survival goes where the mode gathers everyone. Between waves it leaves off fighting for the rally
// point that is switched on, which waits for it as for every one of the ready, and stands there; once a wave has
// started it fights from where it stands, as it does from its place in a Horde.
void AvatarBot::UpdateGathering() {
    if (mode != Mode::Guard || !navAgent) return;
    const Ref<SurvivalRallyPoint> rally = SurvivalRallyPoint::ActiveRallyPoint();
    const bool gather = rally && GameMode::IsType(GameModeType::Survival) && GameMode::RoundStarted() &&
                        HordeSurvivalBase::WaveIndex() < 0;
    if (gather) {
        const Ref<Object> point(&rally->GetObject());
        const bool fighting = botState == BotState::Attacking || botState == BotState::InCover ||
                              botState == BotState::Reload || botState == BotState::GrabWeapon;
        // True when the bot is already walking to a rally point but a different one has since
        // become active. A bot that follows something else, with no gatherPoint set, is not
        // diverted.
        const bool elsewhere = botState == BotState::FollowMode && gatherPoint && gatherPoint != point;
        // Leaves a bot already on its way alone, so the state is not forced anew on each update.
        if (!fighting && !elsewhere) return;
        gatherPoint = point;
        followTarget.SetTarget(point);
        ChangeState(BotState::FollowMode, true);
        return;
    }
    if (!gatherPoint) return;
    // Cleared first, so the return to fighting runs once per gathering. A bot that has meanwhile
    // left FollowMode keeps its state.
    gatherPoint = nullptr;
    if (botState != BotState::FollowMode) return;
    followTarget.Reset();
    StopWalking();
    navAgent->SetEnabled(false);
    // Drops any remaining cooldown, so the bot can choose a pose as soon as it attacks again.
    nextCoverChangeTime = 0.0f;
    ChangeState(BotState::Attacking, true);
}

void AvatarBot::UpdateRoaming() {
    if (!navAgent) {
        ChangeState(BotState::Idle);
        return;
    }
    const float distance = roamingTarget.DistanceTo(GetObject());
    // An invalid target counts as reached. A pending weapon pickup takes precedence over choosing
    // a new waypoint.
    if (distance < kWaypointReachedDistance || !roamingTarget.IsValid()) {
        if (!CheckPendingWeaponPickup() && FindNextRoamingTarget()) {
            SetPathDestination(roamingTarget.GetPosition(), false);
        }
    } else if (navAgent->PathStatus() != NavPathStatus::Partial) {
        // Forced, since the waypoint usually has not moved and an unforced call would do nothing.
        // A partial path is not requested again.
        SetPathDestination(roamingTarget.GetPosition(), true);
    }
    // Speed and the fall back to Idle concern just a bot still in Roam or Combat at this point.
    if (botState != BotState::Roam && botState != BotState::Combat) return;
    if (roamingTarget.IsValid()) {
        navAgent->speed = maxSpeed;
    } else {
        ChangeState(BotState::Idle);
        StopWalking();
    }
}

// Prefers the farthest waypoint ahead, leaving out the last one so that the bot does not turn
// straight back. With three waypoints or fewer it draws any of them, the last included.
bool AvatarBot::FindNextRoamingTarget() {
    const FastList<Ref<BotNode>>& all = BotNode::AllWaypoints;
    if (all.IsEmpty()) {
        if (!displayedWaypointError) {
            displayedWaypointError = true;
            Log::Error("[AvatarBot] ERROR - bot in Roaming mode has no roaming waypoints!");
        }
        return false;
    }
    Ref<BotNode> chosen;
    if (all.Count() <= 3) {
        chosen = all[Random::Range(0, all.Count())];
    } else {
        const Vec3 position = Position();
        const Vec3 forward = Forward();
        // The farthest of those ahead, found without a list, so that roaming asks for no memory.
        float farthest = -1.0f;
        // Squared distances suffice for ranking, and starting from -1 lets even a waypoint at
        // distance 0 be chosen. On a tie the earlier one stays.
        const auto consider = [&](const Ref<BotNode>& node) {
            const float distance = SqrDistance(node->Position(), position);
            if (distance > farthest) {
                farthest = distance;
                chosen = node;
            }
        };
        for (const Ref<BotNode>& node : all) {
            if (!node || &node->GetObject() == lastWaypoint.Get()) continue;
            // A dot product above 0.2 accepts directions within roughly 78 degrees of the facing.
            if (Dot(forward, Normalized(node->Position() - position)) > kAheadDot) consider(node);
        }
        if (!chosen) {
            // Behind the bot everywhere: three different ones at random, the last one aside.
            std::array<Ref<BotNode>, 3> drawn;
            // Draws until three different waypoints are found; the count advances only on success.
            // This needs three distinct ones besides the last, which is why short lists are
            // handled separately above, as the loop could not end otherwise.
            for (size_t count = 0; count < drawn.size();) {
                const Ref<BotNode> node = all[Random::Range(0, all.Count())];
                if (&node->GetObject() == lastWaypoint.Get()) continue;
                if (std::find(drawn.begin(), drawn.begin() + count, node) == drawn.begin() + count)
                    drawn[count++] = node;
            }
            for (const Ref<BotNode>& node : drawn) consider(node);
        }
    }
    lastWaypoint = &chosen->GetObject();
    roamingTarget.SetTarget(lastWaypoint);
    return roamingTarget.IsValid();
}

// Fetches the sector's items just when the bot crosses into another sector, so currentSectorItems
// stays as it was fetched until then.
void AvatarBot::CheckSectorGrid() {
    const Vec3 position = Body() ? Body()->Position() : Position();
    const SectorCoords sector = AISectorGrid::HexCoordsFromPosition(position);
    if (sector == currentSector) return;
    currentSectorItems = AISectorGrid::GetSectorItems(sector);
    currentSector = sector;
}

// Bots without locomotion are left to the base class, and a dead body gets neither movement nor
// footsteps. Otherwise the owner runs the body's locomotion while other copies follow the network
// values.
void AvatarBot::UpdateLocomotion() {
    const Ref<AvatarBody> body = Body();
    if (!usesLocomotion || !body) {
        if (body) networkCharacterY = body->Position().y;
        AvatarBase::UpdateLocomotion();
        return;
    }
    if (!body->isAlive) return;
    if (body->IsInitialized() && receivedData) {
        if (IsOwner()) {
            if (body->locomotion) {
                // The component is switched off and its LateUpdate called by hand, which fixes the
                // moment it runs within this update.
                body->locomotion->SetEnabled(false);
                body->locomotion->LateUpdate();
            }
        } else if (firstSync) {
            // The first data is applied directly; blending would make the bot glide in from
            // wherever it was created.
            GetObject().SetPose(networkRootPosition, networkRootRotation);
            body->SetProxyAnchor(Anchor::CenterEye, networkCenterEyePos, networkCenterEyeRot);
            body->SetProxyAnchor(Anchor::LeftHand, networkLeftHandPos, networkLeftHandRot);
            body->SetProxyAnchor(Anchor::RightHand, networkRightHandPos, networkRightHandRot);
            firstSync = false;
        } else {
            if (body->cameraRigProxy) {
                const Ref<Object> rig = body->cameraRigProxy;
                rig->SetLocalRotation(
                    Slerp(rig->LocalRotation(), networkCameraRigLocalRotation, Time::Delta() * 30.0f));
            }
            Interpolate(networkRootPosition, networkRootRotation);
            // Without remote IK, rig and model are eased back to no local rotation.
            if (!enableRemoteIK) {
                const float blend = Time::Delta() * detargetSmoothSpeed;
                if (body->cameraRigProxy) {
                    body->cameraRigProxy->SetLocalRotation(
                        Lerp(body->cameraRigProxy->LocalRotation(), kIdentity, blend));
                }
                if (const Ref<Object> model = body->currentModel()) {
                    model->SetLocalRotation(Lerp(model->LocalRotation(), kIdentity, blend));
                }
            }
        }
    }
    UpdateFootsteps();
}

void AvatarBot::UpdateFootsteps() {
    const Vec3 position = Position();
    distanceToNextStep -= Distance(position, lastFootstepPosition);
    if (distanceToNextStep <= 0.0f) {
        distanceToNextStep = defaultStepDistance;
        stepSound.PlayAt(GetObject().TransformPoint(leftFoot ? leftFootOffset : rightFootOffset));
        leftFoot = !leftFoot;
    }
    lastFootstepPosition = position;
}

}  // namespace qh
