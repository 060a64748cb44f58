/*
 * Runs a place where avatars appear, from start-up through arrivals and departures. At start a
 * point gathers paths that end in its arrow, and a player point works out which of its cover
 * positions have a line of fire to player points of other teams. Searches then ask whether it is
 * free and where its connections lead. An arrival sets `avatar`; the local player's also switches
 * sound, highlights, fences, locomotion and doors, and OnFrame passes the fences' verdict to the
 * hands until Deactivate. Arrivals and departures must come in turn, since one `avatar` field
 * serves both.
 */
#include "game/match/spawning/spawn_point.h"

#include "engine/graph/blackboard.h"
#include "engine/physics/physics.h"
#include "engine/render/components/renderer.h"
#include "game/ai/paths/path_group.h"
#include "game/ai/paths/spline_path.h"
#include "game/app/game_manager.h"
#include "game/avatar/avatar_player.h"
#include "game/avatar/avatar_spectator.h"
#include "game/core/entity_manager.h"
#include "game/flow/action_flow.h"
#include "game/hands/hand_controller.h"
#include "game/hands/handles/pulled_handle.h"
#include "game/match/game_mode.h"
#include "game/match/spawning/spawn_manager.h"
#include "game/match/triggers/fence_trigger.h"
#include "game/presentation/effects/item_highlight.h"

namespace qh {

namespace {

// Single flags, which CheckAttackPositions tries one by one. None is left out, as GetCoverPosition
// has no position for it.
constexpr SpawnPoint::CoverMask kCoverFlags[] = {
    SpawnPoint::CoverMask::Crouched, SpawnPoint::CoverMask::CrouchedLeft, SpawnPoint::CoverMask::CrouchedRight,
    SpawnPoint::CoverMask::Standing, SpawnPoint::CoverMask::StandingLeft, SpawnPoint::CoverMask::StandingRight,
};

// A point need not have any given flow, so an unset one is skipped here and callers need no test
// of their own.
void StartFlow(const Ref<ActionFlow>& flow) {
    if (flow) flow->StartActions();
}

void StopFlow(const Ref<ActionFlow>& flow) {
    if (flow) flow->StopActions();
}

}  // namespace

SpawnPoint::TagRef SpawnPoint::TagRef::Read(const Reader& reader) {
    return {reader.As<std::string>()};
}

void SpawnPoint::Connection::Describe(Type<Connection>& type) {
    QH_FIELDS(type, direction, other, pathGroup, pathName);
}

void SpawnPoint::SyncVariables::Describe(Type<SyncVariables>& type) {
    QH_FIELDS(type, source, destination);
}

void SpawnPoint::SyncVariables::CopyVariables() const {
    if (!source || !destination) return;
    // The source drives the loop: variables that only the destination has keep their values.
    for (const auto& variable : source->Variables()) {
        const Ref<Variable> target = destination->GetVariable(variable->name);
        if (!target) {
            Log::Warning("[SpawnPoint] sync variable '{}' not found in the destination blackboard!", variable->name);
            continue;
        }
        target->SetValue(*variable);
    }
}

// Match state, such as `used`, `usedViewId`, `originalIdx` and `avatar`, is not listed among the
// fields.
void SpawnPoint::Describe(Type<SpawnPoint>& type) {
    QH_FIELDS(type, pointType, team, spawnTag, blockingEnabled, enableLookAt, enableChatBubbles, enableHighFives,
              enableInvulnerability, enableHolsters, enableLocomotion, debugPoint, zoneId, zoneEntrySpawn,
              audioMixerSnapshot, onAllSpawnedHere, onAllLeavingHere, onSpawnedHere, onLeavingHere, onSpawnedVariables,
              onLeavingVariables, connectionList, connectedPaths, itemList, triggerList, unlockedDoor, lockedDoor,
              coverAnimations, coverMask, coverHeight, crouched, crouchedLeft, crouchedRight, standing, standingLeft,
              standingRight, startingTraceOffset, endingTraceOffset, testingTraceRadius, testingTraceScalar,
              voipChannel, fallDirectionOffset, coverSize);
}

void SpawnPoint::OnCreate() {
    EntityManager<SpawnPoint>::Add(*this);
}

void SpawnPoint::OnDestroy() {
    EntityManager<SpawnPoint>::Remove(*this);
}

void SpawnPoint::OnStart() {
    const Ref<Object> arrow = GetObject().Find("Arrow");
    if (arrow) {
        if (const Ref<Renderer> renderer = arrow->GetComponent<Renderer>()) {
            const Bounds bounds = renderer->WorldBounds();
            for (const Ref<SplinePath>& path : EntityManager<SplinePath>::GetEntries()) {
                // The path's value at 1 is its end, so a path that merely starts or passes through
                // the arrow is not taken. Finds go behind the paths already in the list.
                if (path && bounds.Contains(path->Evaluate(1.0f))) connectedPaths.push_back(path);
            }
        }
        if (!debugPoint) arrow->SetActive(false);
    }
    // The loop above adds no nulls, so this drops empty entries that were in the list before.
    std::erase(connectedPaths, nullptr);

    if (pointType != SpawnType::Player) return;
    for (const Ref<SpawnPoint>& other : SpawnManager::AllPoints()) {
        // The team test also skips the point itself, and two points that are both Undefined do not
        // count as enemies.
        if (!other || other->pointType != SpawnType::Player || other->team == team) continue;
        // Worked out once, at start: a wall that moves or a team that changes later does not alter
        // the table.
        validAttackPositions[other] = CheckAttackPositions(*other);
    }
}

bool SpawnPoint::IsAvatarHidden() const {
    if (pointType == SpawnType::Spectator || pointType == SpawnType::EndRound) return true;
    return avatar && avatar->IsSpectator();
}

// Tests two places, the point and where the comer's body would stand, against where the others are
// now and where those on their way will be.
bool SpawnPoint::IsStoodOn(int viewId) const {
    constexpr float kOnThePoint = 0.05f;  ///< metres off the middle of a play area
    const Vec3 here = position();
    // One who stands off the middle of his play area comes to stand as far off the point.
    const Ref<AvatarBase> comer = AvatarBase::FindAvatar(viewId);
    // With no avatar found for the id, both places are the point itself.
    const Vec3 body = comer ? comer->BodyAt(*this) : here;
    const auto inTheWay = [&](Vec3 other) {
        for (const Vec3 place : {here, body}) {
            const Vec3 apart = other - place;
            // Two bodies of radius 0.25 m touch at 0.5 m, measured on the ground: one that is 0.3
            // m off along both x and z is 0.42 m away and in the way, while 0.4 m along both makes
            // 0.57 m and is clear. The height limit keeps an avatar on another floor from blocking
            // the point.
            if (Length(Vec2(apart.x, apart.z)) < 2.0f * standingRadius && std::abs(apart.y) < 2.0f) return true;
        }
        return false;
    };
    // Those who take part: one that the match has let go, as a bot that gives its place up, is on its way out.
    const FastList<Ref<AvatarBase>>& avatars =
        GameMode::IsValid() ? GameMode::Get()->ReadyPlayers() : AvatarBase::allAvatars;
    for (const Ref<AvatarBase>& other : avatars) {
        if (!other || other->ViewID() == viewId || other->IsSpectator()) continue;
        // A dead avatar does not block where it lies, but it still goes on to the test below, as
        // it may have been given a place to come back to.
        if (!other->IsDead() && inTheWay(other->Position())) return true;
        // Given a place, as everyone is at a round's start, it will stand there in a moment, off it as far as now. On
        // the place itself it holds it already.
        const Ref<SpawnPoint> going = other->GetSpawnPoint();
        if (!other->IsOnItsWay() || !going || Length(other->PlayAreaOffset()) < kOnThePoint) continue;
        if (inTheWay(other->BodyAt(*going))) return true;
    }
    return false;
}

void SpawnPoint::FindPotentialConnections(FastList<Ref<SpawnPoint>>& potentialList, SpawnDirection direction) const {
    potentialList.Clear();
    for (const Connection& connection : connectionList) {
        const Ref<SpawnPoint>& other = connection.other;
        // IsOccupied gets no view id here, so no avatar is exempt: whoever stands on the other
        // point blocks it, even the one the search is for.
        if (connection.direction != direction || !other || other == this || other->IsOccupied()) continue;
        if (other->GetObject().IsActiveSelf()) potentialList.Add(other);
    }
}

// Goes by the paths' own start and end objects; the connection's `other` and `pathName` play no
// part. The name is cleared first, so a null result comes with an empty name.
Ref<PathGroup> SpawnPoint::FindConnection(SpawnDirection direction, Ref<SpawnPoint> endPoint, std::string& path) const {
    path.clear();
    if (!endPoint) return nullptr;
    for (const Connection& connection : connectionList) {
        if (connection.direction != direction || !connection.pathGroup) continue;
        for (const PathGroup::Path& candidate : connection.pathGroup->paths) {
            if (candidate.startPoint == &GetObject() && candidate.endPoint == &endPoint->GetObject()) {
                path = candidate.name;
                return connection.pathGroup;
            }
        }
    }
    return nullptr;
}

// The first part is for the local player alone, since it changes things that belong to this
// client: its mixer, hands, highlights and doors.
void SpawnPoint::Activate(Ref<AvatarBase> arriving) {
    avatar = arriving;
    if (arriving && arriving->IsLocalPlayer()) {
        const Ref<GameManager> gameManager = GameManager::Instance();
        // A point without a snapshot goes back to the default one, or the sound of the point
        // before would stay on.
        if (audioMixerSnapshot) {
            Mixer::SetSnapshot(audioMixerSnapshot);
        } else if (gameManager) {
            Mixer::SetSnapshot(gameManager->defaultSnapshot);
        }
        StartFlow(onSpawnedHere);
        onSpawnedVariables.CopyVariables();
        for (const Ref<ItemHighlight>& item : itemList) {
            if (item) item->SetEnableGazeHighlight(true);
        }
        // Starts from neither gun held, so that a fence which holds one on the next frame counts
        // as a change and OnFrame writes it.
        fenceVerdict = {};
        for (const Ref<FenceTrigger>& fence : triggerList) {
            if (fence) fence->SetEnabled(true);
        }
        // Written whether true or false. Deactivate does not put locomotion or the door locks
        // back; they stay until something else sets them.
        if (gameManager) gameManager->EnableLocomotion = enableLocomotion;
        if (unlockedDoor) unlockedDoor->LockHandles(false);
        if (lockedDoor) lockedDoor->LockHandles(true);
    }
    StartFlow(onAllSpawnedHere);
}

// Records who is here and starts no flow, unlike the other two arrivals.
void SpawnPoint::ActivateForBot(Ref<AvatarBase> arriving) {
    avatar = arriving;
}

void SpawnPoint::RemoteActivate(Ref<AvatarBase> arriving) {
    avatar = arriving;
    StartFlow(onAllSpawnedHere);
}

// Clears `avatar` whoever is leaving, so a departure has to be handled before the next arrival at
// this point, or the newcomer would be forgotten. It does not touch `used`; that is for Release.
void SpawnPoint::Deactivate(Ref<AvatarBase> leaving) {
    avatar = nullptr;
    if (leaving && leaving->IsLocalPlayer()) {
        StopFlow(onSpawnedHere);
        StartFlow(onLeavingHere);
        onLeavingVariables.CopyVariables();
        for (const Ref<ItemHighlight>& item : itemList) {
            if (item) item->SetEnableGazeHighlight(false);
        }
        for (const Ref<FenceTrigger>& fence : triggerList) {
            if (fence) fence->SetEnabled(false);
        }
        // With `avatar` null OnFrame no longer writes the hands, and the next stay begins with a
        // clean comparison.
        fenceVerdict = {};
    }
    StopFlow(onAllSpawnedHere);
    StartFlow(onAllLeavingHere);
}

// One fence is enough to hold a gun: if one answers (true, false) and another (false, true), the
// verdict is (true, true). No fences in force gives (false, false).
std::pair<bool, bool> SpawnPoint::FenceVerdict() const {
    std::pair<bool, bool> verdict;
    for (const Ref<FenceTrigger>& fence : triggerList) {
        if (!fence || !fence->IsEnabled() || !fence->GetObject().IsActiveSelf()) continue;
        // Fresh flags for each fence, so that the answer of one cannot carry over into the next.
        bool leftDryFire = false;
        bool rightDryFire = false;
        fence->TestTrigger(leftDryFire, rightDryFire);
        verdict.first = verdict.first || leftDryFire;
        verdict.second = verdict.second || rightDryFire;
    }
    return verdict;
}

// Writes the hands at once, changed or not, and leaves `fenceVerdict` as it was; OnFrame is the
// one that compares.
void SpawnPoint::CheckFenceTriggers() const {
    if (triggerList.Length() == 0) {
        HandController::SetFenceTriggerDryFire(false, false);
        return;
    }
    const auto [left, right] = FenceVerdict();
    HandController::SetFenceTriggerDryFire(left, right);
}

void SpawnPoint::OnFrame() {
    // While the local player stands here its fences hold the guns. They write the hands only when their verdict
    // changes, so that the hand's own line through walls keeps its say in between.
    if (triggerList.Length() == 0 || !avatar || !avatar->IsLocalPlayer()) return;
    const std::pair<bool, bool> verdict = FenceVerdict();
    if (verdict == fenceVerdict) return;
    fenceVerdict = verdict;
    HandController::SetFenceTriggerDryFire(verdict.first, verdict.second);
}

Vec3 SpawnPoint::GetCoverPosition(CoverMask cm) const {
    const auto withHeight = [](Vec3 position, float height) {
        // The height replaces y rather than adding to it: with coverHeight.y at 1.7, the default
        // Standing position becomes (0, 1.7, 1.25). Crouched positions have no such override.
        if (height != 0.0f) position.y = height;
        return position;
    };
    switch (cm) {
        case CoverMask::Crouched: return crouched;
        case CoverMask::CrouchedLeft: return crouchedLeft;
        case CoverMask::CrouchedRight: return crouchedRight;
        case CoverMask::Standing: return withHeight(standing, coverHeight.y);
        case CoverMask::StandingLeft: return withHeight(standingLeft, coverHeight.x);
        case CoverMask::StandingRight: return withHeight(standingRight, coverHeight.z);
        default: return kZero;
    }
}

// Casts a sphere from each cover position towards the target and keeps the flags of those that
// meet nothing.
SpawnPoint::CoverMask SpawnPoint::CheckAttackPositions(const SpawnPoint& other, bool /*drawDebugLines*/) const {
    CoverMask result = CoverMask::None;
    const Vec3 target = other.Position() + endingTraceOffset;
    for (const CoverMask flag : kCoverFlags) {
        // Both offsets are added in the point's space before the transform, so they turn with it.
        // The default Crouched position starts at (0, 0.5, 1.25) + (0, 0, -0.75) = (0, 0.5, 0.5).
        const Vec3 origin = GetObject().TransformPoint(GetCoverPosition(flag) + startingTraceOffset);
        const Vec3 toTarget = target - origin;
        const float distance = Length(toTarget);
        // At the default scalar of 0.8 a target 10 m away is tested over 8 m, so what stands in
        // the last 2 m, such as the target's own cover, does not block. At zero distance there is
        // no direction to cast in, and the position counts as clear.
        const bool blocked =
            distance > 0.0f &&
            Physics::SphereCast(Ray(origin, toTarget), testingTraceRadius, distance * testingTraceScalar).has_value();
        if (!blocked) result = result | flag;
    }
    return result;
}

// A single name is read as a list of one. Names are joined by bits: Crouched and StandingRight
// give 1 | 32 = 33, a repeated name changes nothing, and an empty list gives None.
void Codec<SpawnPoint::CoverMask>::Read(const Reader& reader, SpawnPoint::CoverMask& mask) {
    int bits = 0;
    for (const Reader& name : reader.IsList() ? reader.Items() : std::vector{reader}) {
        bits |= detail::ReadEnum(name, EnumMembers<SpawnPoint::CoverMask>());
    }
    mask = static_cast<SpawnPoint::CoverMask>(bits);
}

}  // namespace qh
