#include "engine/base/math/random.h"
#include "engine/net/network.h"
#include "game/ai/paths/path_group.h"
#include "game/ai/paths/spline_path.h"
#include "game/avatar/avatar_player.h"
#include "game/core/entity_manager.h"
#include "game/core/types/spawn_types.h"
#include "game/flow/node_kinds.h"
#include "game/flow/nodes/registration.h"
#include "game/hands/grabbable.h"
#include "game/hands/hand_controller.h"
#include "game/hands/hand_types.h"
#include "game/match/spawning/item_spawner.h"
#include "game/match/spawning/spawn_manager.h"
#include "game/match/spawning/spawn_point.h"
#include "game/ui/match/ui_scoreboard_in_world.h"
#include "game/weapons/damage/damageable.h"

namespace qh::ActionFlowData {
namespace {

// Spawn groups and spawn places

/// Chooses the group of spawn points for every client; only the master's word travels.
/// "Set the group of spawn points to be used"
struct SetSpawnGroup : ActionNode {
    static void Describe(Type<SetSpawnGroup>& type) { QH_FIELDS(type.Base<ActionNode>(), spawnGroup); }

    Status OnExecute() override {
        SpawnManager::rpc_SetSpawnGroup(spawnGroup);
        return MarkCompleted();
    }

    SpawnGroup spawnGroup = SpawnGroup::All;
};

/// Sends the local player on to a connected spawn place.
struct AdvanceSpawnPoint : ActionNode {
    static void Describe(Type<AdvanceSpawnPoint>& type) { QH_FIELDS(type.Base<ActionNode>(), direction, delaySecs); }

    Status OnExecute() override {
        const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
        if (Network::InRoom() && local) {
            local->AdvanceToSpawnPoint(direction, delaySecs.Get(), /*forcedByLocalPlayer=*/true, /*zoneChange=*/false);
        }
        return MarkCompleted();
    }

    SpawnDirection direction = SpawnDirection::Forward;
    Bindable<float> delaySecs{1.0f};
};

/// Puts an object where the local player spawned, facing the way the player faced.
/// "Move the transform to the local player's spawn position"
struct MoveToSpawnPosition : ActionTransformNode {
    static void Describe(Type<MoveToSpawnPosition>& type) {
        QH_FIELDS(type.Base<ActionTransformNode>(), offset, transformPoint, orientToPlayer, pivot);
    }

    Status OnExecute() override {
        const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
        if (!local) return MarkCompleted();
        Vec3 position = local->SpawnPosition() + offset.Get();
        if (transformPoint) {
            const Ref<SpawnPoint> place = local->GetSpawnPoint();
            if (!place) return MarkCompleted();  // no place to read the offset in
            position = place->GetObject().TransformPoint(offset.Get());
        }
        Object& target = Target();
        target.SetPosition(position);
        if (Length(local->SpawnForward()) > 0.0f) target.SetRotation(LookRotation(Normalized(local->SpawnForward())));
        if (orientToPlayer && pivot) {
            Vec3 toward = local->Position();
            toward.y = pivot->Position().y;
            const Vec3 direction = toward - pivot->Position();
            if (Length(direction) > 0.0f) pivot->SetRotation(LookRotation(Normalized(direction)));
        }
        return MarkCompleted();
    }

    Bindable<Vec3> offset{kZero};
    bool transformPoint = false;
    bool orientToPlayer = false;
    Ref<Object> pivot;
};

/// Puts a panel at the scoreboard anchor of the local player's zone and team.
/// "Position the specified UI object at the current UI anchor"
struct SnapToAnchor : ActionNode {
    enum class Anchor { Scoreboard = 0 };

    static void Describe(Type<SnapToAnchor>& type) {
        QH_FIELDS(type.Base<ActionNode>(), actionTarget, anchor, offset, angleOffset);
    }

    Status OnExecute() override {
        Ref<Object> found;
        if (anchor == Anchor::Scoreboard) {
            const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
            if (!local) {
                Log::Error("no player");
            } else if (const Ref<SpawnPoint> place = local->GetSpawnPoint()) {
                found = UIScoreboardAnchor::Find(place->zoneId, local->CurrentTeam());
            }  // not spawned yet: no zone, so no anchor
        }
        if (!found) return MarkFailure();
        Object& target = actionTarget.GetTransform(Agent());
        const Quat rotation = found->Rotation();
        target.SetPosition(found->Position() + rotation * offset.Get());
        target.SetRotation(rotation * Euler(angleOffset.Get()));
        return MarkCompleted();
    }

    ActionTarget actionTarget;
    Anchor anchor = Anchor::Scoreboard;
    Bindable<Vec3> offset{kZero};
    Bindable<Vec3> angleOffset{kZero};
};

// Items

/// Has the master refill item stands at once.
/// "Activates an item spawner"
struct ActivateItemSpawner : ActionNode {
    static void Describe(Type<ActivateItemSpawner>& type) { QH_FIELDS(type.Base<ActionNode>(), itemSpawners); }

    Status OnExecute() override {
        if (itemSpawners.empty()) return FailWith("[ActivateItemSpawner] Item spawner not defined!");
        for (const Ref<ItemSpawner>& spawner : itemSpawners) {
            if (spawner) spawner->ActivateSpawner();
        }
        return MarkCompleted();
    }

    std::vector<Ref<ItemSpawner>> itemSpawners;
};

/// Hands the local player a networked item, at an attach point that holds nothing.
/// "Give an item/weapon to the player"
struct GiveItem : ActionNode {
    static void Describe(Type<GiveItem>& type) { QH_FIELDS(type.Base<ActionNode>(), itemPrefab, attachPoint); }

    Status OnExecute() override {
        if (!itemPrefab) return FailWith("[GiveItem] Invalid GiveItem prefab");
        // Nobody to hand it to yet: it fails, and tries again on the flow's next pass.
        const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar();
        if (!local) return MarkFailure();
        local->GiveItem(itemPrefab, attachPoint);
        return MarkCompleted();
    }

    Ref<Object> itemPrefab;
    AttachPointType attachPoint = AttachPointType::FirstPersonRightHand;
};

/// Puts a local copy of an item into an empty hand, as in the menus.
/// "Give an item/weapon to the player's hands in the menu"
struct GiveMenuItem : ActionNode {
    static void Describe(Type<GiveMenuItem>& type) { QH_FIELDS(type.Base<ActionNode>(), itemPrefab, hand); }

    Status OnExecute() override {
        if (!itemPrefab) return FailWith("[GiveMenuItem] Invalid GiveMenuItem prefab");
        HandController::GiveItem(itemPrefab, hand);
        return MarkCompleted();
    }

    Ref<Object> itemPrefab;
    HandID hand = HandID::Right;
};

/// "Destroys all grabbable items at the end of the game"
struct DestroyAllItems : ActionNode {
    static void Describe(Type<DestroyAllItems>& type) { type.Base<ActionNode>(); }

    Status OnExecute() override {
        Grabbable::DestroyAll();
        return MarkCompleted();
    }
};

// Moving objects

/// Sends the live damageable found at a place along a path.
/// "launch a damageable object along a spline"
struct LaunchObject : ActionWaitNode {
    static constexpr float kSearchRadius = 0.25f;  ///< metres

    static void Describe(Type<LaunchObject>& type) {
        QH_FIELDS(type.Base<ActionWaitNode>(), launchZone, splinePath, moveTime, orientToPath);
    }

    Status OnExecute() override {
        if (IsRunning()) return CompleteIfFinished();
        const Ref<Object> zone = launchZone.IsUnset() ? nullptr : launchZone.Get();
        if (!zone || !splinePath) return MarkFailure();
        const Ref<Damageable> launched = EntityManager<Damageable>::GetNearest(
            zone->Position(), kSearchRadius, [](Damageable& damageable) { return !damageable.IsDead(); });
        if (!launched) return FailWith("[LaunchObject] Error - couldn't find nearby damageable to launch");
        launched->OnObjectLaunched(splinePath);
        Flow().StartRoutine(splinePath->Follow(&launched->GetObject(), moveTime, orientToPath, nullptr));
        return WaitFor(moveTime);
    }

    Bindable<Ref<Object>> launchZone = Bindable<Ref<Object>>::Unset();
    Ref<SplinePath> splinePath;
    float moveTime = 5.0f;
    bool orientToPath = true;
};

/// Drops a copy of a random template from a random place to the floor. The node lasts `tweenTime`, and takes the
/// copy away then, whether or not its fall is over.
/// "Spawn and move an object to the specified Y position"
struct FallingObject : ActionTweenNode {
    static void Describe(Type<FallingObject>& type) {
        QH_FIELDS(type.Base<ActionTweenNode>(), objectPrefabs, spawnPoints, randomFallTime, floorPositionY,
                  spawnedObject);
    }

    Status StartTween() override {
        if (objectPrefabs.empty() || spawnPoints.empty()) return MarkFailure();
        const Ref<Object> place = spawnPoints[Random::Range(0, static_cast<int>(spawnPoints.size()))];
        const Ref<Object> prefab = objectPrefabs[Random::Range(0, static_cast<int>(objectPrefabs.size()))];
        if (!place || !prefab) return MarkFailure();
        Object& copy = Instantiate(*prefab, place->Position(), place->Rotation());
        spawnedObject = &copy;
        const float fallSecs = Random::Range(randomFallTime.x, randomFallTime.y);
        const Ref<Object> falling = &copy;
        const Callback<float> step{&copy, [falling](float y) {
                                       Vec3 position = falling->Position();
                                       position.y = y;
                                       falling->SetPosition(position);
                                   }};
        Tweens::Value(&copy, copy.Position().y, floorPositionY, fallSecs, step).SetEase(tweenType.Get());
        return WaitForTween();
    }

    Status MarkCompleted() override {
        if (IsRunning() && spawnedObject) {
            Destroy(spawnedObject);
            spawnedObject = nullptr;
        }
        return ActionTweenNode::MarkCompleted();
    }

    std::vector<Ref<Object>> objectPrefabs;
    std::vector<Ref<Object>> spawnPoints;
    Vec2 randomFallTime{2.0f, 4.0f};
    float floorPositionY = -1.0f;
    Ref<Object> spawnedObject;
};

/// Moves an object along a path, and may show it for the way and hide it after.
struct FollowPath : ActionWaitNode {
    static void Describe(Type<FollowPath>& type) {
        QH_FIELDS(type.Base<ActionWaitNode>(), actionTarget, splinePath, moveTime, autoEnable, autoDisable,
                  orientToPath);
    }

    Status OnExecute() override {
        if (IsRunning()) {
            if (!IsFinished()) return status;
            if (autoDisable && follower) follower->SetActive(false);
            return MarkCompleted();
        }
        const Ref<SplinePath> path = splinePath.IsUnset() ? nullptr : splinePath.Get();
        if (!path) return FailWith("[FollowPath] Error - invalid set up");
        follower = &actionTarget.GetTransform(Agent());
        if (autoEnable && follower) follower->SetActive(true);
        const float secs = moveTime.Get();
        Flow().StartRoutine(path->Follow(follower, secs, orientToPath, nullptr));
        return WaitFor(secs);
    }

    ActionTarget actionTarget;
    Bindable<Ref<SplinePath>> splinePath = Bindable<Ref<SplinePath>>::Unset();
    Bindable<float> moveTime{5.0f};
    bool autoEnable = false;
    bool autoDisable = false;
    bool orientToPath = true;

    Ref<Object> follower;
};

/// Moves an object along a named path of a group, showing it for the way and hiding it after.
struct FollowPathGroup : ActionWaitNode {
    static void Describe(Type<FollowPathGroup>& type) {
        QH_FIELDS(type.Base<ActionWaitNode>(), follower, pathGroup, pathName, moveTime, autoEnable, autoDisable,
                  alwaysUpdateCurve, orientToPath);
    }

    Status OnExecute() override {
        if (IsRunning()) {
            if (!IsFinished()) return status;
            if (autoDisable && moving) moving->SetActive(false);
            return MarkCompleted();
        }
        const Ref<PathGroup> group = pathGroup.IsUnset() ? nullptr : pathGroup.Get();
        if (follower.IsUnset() || !group || pathName.IsUnset())
            return FailWith("[FollowPathGroup] Error - invalid set up");
        moving = follower.Get();
        if (autoEnable && moving) moving->SetActive(true);
        const float secs = moveTime.Get();
        Flow().StartRoutine(
            group->Follow(pathName.Get(), moving, secs, alwaysUpdateCurve, orientToPath, Curve(), nullptr));
        return WaitFor(secs);
    }

    Bindable<Ref<Object>> follower = Bindable<Ref<Object>>::Unset();
    Bindable<Ref<PathGroup>> pathGroup = Bindable<Ref<PathGroup>>::Unset();
    Bindable<std::string> pathName;  ///< a name that the group lacks is the group's to report
    Bindable<float> moveTime{5.0f};
    bool autoEnable = true;
    bool autoDisable = true;
    bool alwaysUpdateCurve = false;
    bool orientToPath = true;

    Ref<Object> moving;
};

}  // namespace

void RegisterPlacementNodes() {
    RegisterNodes<SetSpawnGroup, AdvanceSpawnPoint, MoveToSpawnPosition, SnapToAnchor, ActivateItemSpawner, GiveItem,
                  GiveMenuItem, DestroyAllItems, LaunchObject, FallingObject, FollowPath, FollowPathGroup>();
}

}  // namespace qh::ActionFlowData
