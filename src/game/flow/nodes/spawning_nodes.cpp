/*
 * Gives action flows their nodes for putting objects, effects, cards, bots, monsters and range
 * targets into the world, and for waiting on, waking, hurting or clearing what is there. A node
 * does its work in OnExecute: many finish in one call, while the others return a waiting or
 * running status and keep their progress in fields for the next call. SpawnObject, SpawnCard and
 * SpawnMonster share TakeFrom for local copies and go through Network for shared ones. The target
 * spawners share Create and StartWaiting, which leave the target in a field that WaitForLastTarget
 * later reads through its incoming links. RegisterSpawningNodes makes the node types known to the
 * flow system.
 */
#include "engine/base/math/curve.h"
#include "engine/graph/blackboard.h"
#include "engine/net/network.h"
#include "game/ai/bots/avatar_bot.h"
#include "game/ai/monsters/combat_manager.h"
#include "game/ai/monsters/monster_spawn.h"
#include "game/ai/paths/path_group.h"
#include "game/core/entity_manager.h"
#include "game/core/pools/object_pool.h"
#include "game/core/pools/scene_pool.h"
#include "game/flow/action_flow.h"
#include "game/flow/node_kinds.h"
#include "game/flow/nodes/registration.h"
#include "game/match/score/card.h"
#include "game/presentation/effects/fx_manager.h"
#include "game/weapons/damage/hits.h"
#include "game/weapons/props/shootable_target.h"

namespace qh::ActionFlowData {
namespace {

/// A scene pool hands its copies out inactive; a flow's copy is meant to be seen.
Ref<Object> TakeFrom(const Ref<ScenePool>& scenePool, Ref<Object> prefab, Vec3 position, Quat rotation) {
    // Without a scene pool the object pool serves the request, and its copy is returned as it
    // comes.
    if (!scenePool) return ObjectPool::Instantiate(prefab, position, rotation);
    const Ref<Object> copy = scenePool->InstantiateFromPool(prefab, position, rotation);
    // The pool may yield nothing, so the result can be null and callers have to test it before
    // use.
    if (copy) copy->SetActive(true);
    return copy;
}

/// A random index in [0, count), never the last one again unless it is the only one.
int ChooseAgain(int count, int& last) {
    // Rolls again until the index differs from `last`: with count 3 and last 1, rolls of 1 and
    // then 2 give 2. The count > 1 test keeps a single entry from looping forever, since its roll
    // is 0 each time. Callers must rule out a count of 0 first. A `last` of -1 matches no index,
    // so the first choice is free.
    int index = Random::Range(0, count);
    while (count > 1 && index == last) index = Random::Range(0, count);
    // Stores the choice in the caller's field, which is how the next call knows what to avoid.
    return last = index;
}

/// A missing template or point is logged once in the node's life; with `reportErrors` clear it is no error.
struct ReportingSpawnNode : ActionNode {
    /// Whether to log it now.
    bool FirstReport() { return reportErrors && !std::exchange(displayedError, true); }
    // Decides how the flow goes on after a bad set-up: as an error, or as if the node had done its
    // work. This holds on each run, whereas the log line appears once.
    Status InvalidSetUp() { return reportErrors ? MarkError() : MarkCompleted(); }
    static std::string_view NameOf(const Bindable<Ref<Object>>& prefab) {
        const Ref<Object> value = prefab.Get();
        return value ? std::string_view(value->Name()) : unassignedErrorStr;
    }

    bool reportErrors = true;
    // Set by the first report and not cleared when a graph starts again, so a flow that loops does
    // not flood the log.
    bool displayedError = false;
};

struct SpawnObject : ReportingSpawnNode {
    // Names ActionNode as the base, not ReportingSpawnNode, so reportErrors has to be listed here
    // by hand. A field added to ReportingSpawnNode needs the same in each node derived from it.
    static void Describe(Type<SpawnObject>& type) {
        QH_FIELDS(type.Base<ActionNode>(), objectPrefab, spawnPoint, scenePool, attachToSpawnPoint, reportErrors);
    }

    Status OnExecute() override {
        const Ref<Object> prefab = objectPrefab.Get();
        const Ref<Object> point = spawnPoint.Get();
        // An unset prefab and an unset point are treated alike, though the message names the
        // prefab binding only.
        if (!prefab || !point) {
            if (FirstReport()) {
                Log::Error("[SpawnObject] Invalid SpawnObject action | objectPrefab = {0} | value = {1}",
                           objectPrefab.Text(), NameOf(objectPrefab));
            }
            return InvalidSetUp();
        }
        const Ref<Object> copy = TakeFrom(scenePool, prefab, point->Position(), point->Rotation());
        if (copy && attachToSpawnPoint) {
            // Parenting comes first, because the zero pose set next is relative to the new parent
            // and puts the copy exactly on the point.
            copy->SetParent(point, Keep::LocalPose);
            copy->SetLocalPose(kZero, kIdentity);
        }
        return MarkCompleted();
    }

    Bindable<Ref<Object>> objectPrefab;
    Bindable<Ref<Object>> spawnPoint;
    Ref<ScenePool> scenePool;  ///< none: the object pool
    bool attachToSpawnPoint = false;
};

/// Drops one random item a frame on a point not yet used, until it has made its runs.
struct SpawnRandomObjects : ActionNode {
    struct SpawnItem {
        static void Describe(Type<SpawnItem>& type) { QH_FIELDS(type, itemPrefab, randomRangeForDrop); }

        Ref<Object> itemPrefab;
        // Both ends count, and the first matching item in the list wins: with ranges [0, 0.5] and
        // [0.5, 1], a roll of 0.5 picks the first. Gaps between ranges are chances of dropping
        // nothing.
        Vec2 randomRangeForDrop{0.0f, 1.0f};  ///< the rolls in [x, y] pick it
    };

    static void Describe(Type<SpawnRandomObjects>& type) {
        QH_FIELDS(type.Base<ActionNode>(), numItemsToDrop, spawnItems, spawnPoints);
    }

    // Rebuilds the run state, since OnExecute uses up validSpawns. Null points are dropped and
    // repeated ones merged, so a point listed twice still gets one item at most per start.
    void OnGraphStarted() override {
        numItemsDropped = 0;
        validSpawns.Clear();
        for (const Ref<Object>& point : spawnPoints) {
            if (point) validSpawns.AddUnique(point);
        }
    }

    Status OnExecute() override {
        // Tested before the check for free points, so using up the last point on the last item is
        // a success. With 2 items and 2 points, two runs may empty the list and the third
        // completes; with 3 items, the third run fails if both earlier rolls hit.
        if (numItemsDropped >= numItemsToDrop.Get()) return MarkCompleted();
        if (validSpawns.IsEmpty())
            return FailWith("[SpawnRandomObjects] missing or too few spawn points for {0}!", GetActionName());
        const float roll = Random::Range(0.0f, 1.0f);
        const auto item = std::ranges::find_if(spawnItems, [roll](const SpawnItem& candidate) {
            return roll >= candidate.randomRangeForDrop.x && roll <= candidate.randomRangeForDrop.y;
        });
        // A roll outside all ranges, or an item without a prefab, drops nothing and leaves the
        // points untouched.
        if (item != spawnItems.end() && item->itemPrefab) {
            const int index = Random::Range(0, validSpawns.size);
            const Ref<Object> point = validSpawns[index];
            // Removal is what keeps a point from being used twice; the order of the remaining
            // points does not matter, as the index is random.
            validSpawns.RemoveAtFast(index);
            if (point) ObjectPool::Instantiate(item->itemPrefab, point->Position(), point->Rotation());
        }
        // Counts runs, not objects: an empty roll uses up a run too, so fewer than numItemsToDrop
        // items may appear.
        ++numItemsDropped;
        // Asks to be called again; completion is noticed on the call after the last drop.
        return MarkWaiting();
    }

    Bindable<int> numItemsToDrop = 2;
    std::vector<SpawnItem> spawnItems;
    std::vector<Ref<Object>> spawnPoints;
    int numItemsDropped = 0;
    FastList<Ref<Object>> validSpawns;
};

struct SpawnFX : ActionNode {
    static void Describe(Type<SpawnFX>& type) {
        QH_FIELDS(type.Base<ActionNode>(), fxPrefab, spawnPoint, attachToSpawnPoint, lifeTimeSecs);
    }

    Status OnExecute() override {
        const Ref<Object> prefab = fxPrefab.Get();
        const Ref<Object> point = spawnPoint.Get();
        if (!prefab || !point) return FailWithWarning("[SpawnFX] Invalid SpawnFX action");
        // The effect starts at the point's pose either way; the parent is passed only when it
        // should be attached to the point.
        FXManager::StartFX(prefab, point->Position(), point->Rotation(), attachToSpawnPoint ? point : nullptr,
                           lifeTimeSecs);
        return MarkCompleted();
    }

    Bindable<Ref<Object>> fxPrefab;
    Bindable<Ref<Object>> spawnPoint;
    bool attachToSpawnPoint = false;
    float lifeTimeSecs = 2.0f;
};

/// A load test: each run lays out a row of ten copies of each particle template, a metre above the last.
struct SpawnParticles : ActionNode {
    static void Describe(Type<SpawnParticles>& type) {
        QH_FIELDS(type.Base<ActionNode>(), CPUParent, CPUParticlesPrefab, GPUParent, GPUParticlesPrefab, spawnCPU);
    }

    Status OnExecute() override {
        // A missing template is skipped, so a test can run with just one of the two kinds.
        const auto layOut = [](const Ref<Object>& prefab, const Ref<Object>& parent, Vec3 position) {
            if (!prefab) return;
            Instantiate(*prefab, position, kIdentity).SetParent(parent, Keep::WorldPose);
        };
        // Covers z = 0 down to -9 at one height, and both templates use the same ten positions.
        // The first run lies at y = 0, the fourth at y = 3.
        for (int z = 0; z > -10; --z) {
            const Vec3 position(0.0f, float(CPUrows), float(z));
            layOut(CPUParticlesPrefab, CPUParent, position);
            layOut(GPUParticlesPrefab, GPUParent, position);
        }
        // Nothing here resets the count, so rows keep rising across graph starts and across nodes.
        ++CPUrows;
        return MarkCompleted();
    }

    Ref<Object> CPUParent;
    Ref<Object> CPUParticlesPrefab;
    Ref<Object> GPUParent;
    Ref<Object> GPUParticlesPrefab;
    bool spawnCPU = true;
    static inline int CPUrows = 0;  ///< shared by every such node
};

struct SpawnCard : ReportingSpawnNode {
    static void Describe(Type<SpawnCard>& type) {
        QH_FIELDS(type.Base<ActionNode>(), cardPrefab, spawnPoint, localOffset, localOffsetAngles, pickupActions,
                  respawnFlipped, networkSpawn, scenePool, attachToSpawnPoint, reportErrors);
    }

    Status OnExecute() override {
        const Ref<Object> prefab = cardPrefab.Get();
        const Ref<Object> point = spawnPoint.Get();
        if (!prefab || !point) {
            if (FirstReport()) {
                Log::Error("[SpawnCard] Invalid SpawnCard action | objectPrefab = {0} | value = {1}", cardPrefab.Text(),
                           NameOf(cardPrefab));
            }
            return InvalidSetUp();
        }
        // A network spawn goes by the prefab's name and bypasses the scene pool; scenePool matters
        // only for a local card.
        const Ref<Object> copy =
            networkSpawn ? Network::Instantiate(Network::NameOf(*prefab), point->Position(), point->Rotation())
                         : TakeFrom(scenePool, prefab, point->Position(), point->Rotation());
        const Ref<Card> card = copy ? copy->GetComponent<Card>() : nullptr;
        // Covers both a failed spawn and a copy that carries no Card; the flow goes on in either
        // case.
        if (!card) return MarkCompleted();
        if (attachToSpawnPoint) {
            card->GetObject().SetParent(point, Keep::LocalPose);
            // The offsets are relative to the spawn point and count only when the card is
            // attached. An unattached card keeps the point's own pose.
            card->GetObject().SetLocalPose(localOffset, Euler(localOffsetAngles));
        }
        // An unset flow leaves the card with whatever pickedUpActions it already had.
        if (pickupActions) card->pickedUpActions = pickupActions;
        card->respawnFlipped = respawnFlipped;
        // Runs last, once the parent, the pick-up actions and the flip setting are in place.
        // Anything the initialisation should see has to be set above it.
        card->InitSpawnedCard(networkSpawn);
        return MarkCompleted();
    }

    Bindable<Ref<Object>> cardPrefab;
    Bindable<Ref<Object>> spawnPoint;
    Vec3 localOffset = kZero;
    Vec3 localOffsetAngles = kZero;  ///< degrees
    Ref<ActionFlow> pickupActions;
    bool respawnFlipped = true;
    bool networkSpawn = false;
    Ref<ScenePool> scenePool;
    bool attachToSpawnPoint = false;
};

struct DespawnCards : ActionNode {
    Status OnExecute() override {
        Card::DespawnCards();
        return MarkCompleted();
    }
};

/// Only the master makes the bot, which belongs to the room.
struct SpawnBot : ActionNode {
    static void Describe(Type<SpawnBot>& type) { QH_FIELDS(type.Base<ActionNode>(), botPrefab, botId); }

    Status OnExecute() override {
        // Other clients complete at once, so their flows move on without making a second bot.
        if (!botPrefab || !Network::IsMasterClient()) return MarkCompleted();
        const Ref<Object> created = Network::InstantiateRoomObject(Network::NameOf(*botPrefab), kZero, kIdentity);
        // The id can only be set on a copy that has an AvatarBot; otherwise the node completes
        // without logging a spawn.
        if (const Ref<AvatarBot> bot = created ? created->GetComponent<AvatarBot>() : nullptr) {
            bot->SetBotID(botId);
            Log::Info("[SpawnBot] Spawned bot: {}", bot->Name());
        }
        return MarkCompleted();
    }

    Ref<Object> botPrefab;
    std::string botId;
};

struct TrackBot : ActionNode {
    static void Describe(Type<TrackBot>& type) { QH_FIELDS(type.Base<ActionNode>(), botId); }

    Status OnExecute() override {
        // If no bot has this id, the one tracked before stays tracked.
        if (const Ref<AvatarBot> bot = AvatarBot::Find(botId)) AvatarBot::botToTrack = bot;
        return MarkCompleted();
    }

    std::string botId;
};

/// Sends one monster at the players, and waits until it has gone.
struct SpawnMonster : ActionWaitNode {
    static void Describe(Type<SpawnMonster>& type) {
        QH_FIELDS(type.Base<ActionWaitNode>(), monsterPrefabs, monsterSpawns, combatManager, networked, sceneObject,
                  scenePool);
    }

    Status OnExecute() override {
        // Later calls only watch the monster made by the first. It counts as gone when the
        // reference is empty or its object has been switched off.
        if (IsRunning()) {
            return spawnedMonster && spawnedMonster->GetObject().IsActiveSelf() ? status : MarkCompleted();
        }
        // Both lists must be filled, even if the spawn places name their own prefabs, because
        // ChooseAgain needs a count above 0.
        if (monsterPrefabs.empty() || monsterSpawns.empty())
            return FailWith("[SpawnMonster] Missing setup info on {}", GetActionName());
        const Ref<MonsterSpawn> place = monsterSpawns[size_t(ChooseAgain(int(monsterSpawns.size()), lastSpawn))];
        if (!place) return FailWith("[SpawnMonster] Invalid monster spawns on {}", GetActionName());
        // The place's own prefab has priority. The node's list is drawn from only when there is
        // none, so lastMonster moves only then and "not the same twice" refers to draws from that
        // list.
        Ref<Object> prefab = place->GetMonsterPrefab();
        if (!prefab) prefab = monsterPrefabs[size_t(ChooseAgain(int(monsterPrefabs.size()), lastMonster))];

        // Cleared before the early return below, so a refused spawn does not leave the previous
        // run's monster in the field.
        spawnedMonster = nullptr;
        const Vec3 position = place->Position();
        const Quat rotation = place->Rotation();
        Ref<Object> created;
        if (networked && sceneObject) {
            // A room object is made by the master alone. Elsewhere this is an error and not a
            // quiet skip, unlike in SpawnBot.
            if (!Network::IsMasterClient()) {
                Log::Error("[SpawnMonster] action set to spawn a sceneObject when this is not the master client!");
                return MarkError();
            }
            // NameOf takes the prefab by reference, so a null entry must be stopped here;
            // `created` then stays null and the check below reports it.
            if (prefab) created = Network::InstantiateRoomObject(Network::NameOf(*prefab), position, rotation);
        } else if (networked) {
            if (prefab) created = Network::Instantiate(Network::NameOf(*prefab), position, rotation);
        } else {
            created = TakeFrom(scenePool, prefab, position, rotation);
        }
        spawnedMonster = created ? created->GetComponent<MonsterBase>() : nullptr;
        if (!spawnedMonster) {
            Log::Error("[SpawnMonster] Invalid monster prefabs on {}", GetActionName());
            return MarkError();
        }

        // Built once per node and reused on later runs; the lists and index passed to the monster
        // are filled in afterwards, so changes to the node's lists are picked up on each spawn.
        if (!monsterSet) {
            monsterSet = std::make_shared<HordeSurvivalBase::MonsterSet>(1, 1, Vec2(0.0f), std::vector<Ref<Object>>{},
                                                                         std::vector<Ref<MonsterSpawn>>{});
        }
        monsterSet->monsterPrefabs = monsterPrefabs;
        monsterSet->spawnPoints = monsterSpawns;
        // Tells the set which place was just used, by the same index that ChooseAgain stored.
        monsterSet->lastSpawnIdx = lastSpawn;
        spawnedMonster->SetCombatManager(combatManager, scenePool, monsterSet);
        using From = MonsterBase::SpawnedFrom;
        // Records where the copy came from, matching the branches above: `networked` wins even if
        // a scene pool is set, then the scene pool, then the plain object pool. A new way of
        // spawning needs its own case here.
        place->SpawnHere(spawnedMonster, networked   ? From::Network
                                         : scenePool ? From::ModeScenePool
                                                     : From::ScenePoolInstance);
        return MarkRunning();
    }

    std::vector<Ref<Object>> monsterPrefabs;
    std::vector<Ref<MonsterSpawn>> monsterSpawns;
    Ref<CombatManager> combatManager;
    bool networked = false;
    bool sceneObject = false;  ///< with `networked`: the room's, made by the master
    Ref<ScenePool> scenePool;
    Ref<MonsterBase> spawnedMonster;
    std::shared_ptr<HordeSurvivalBase::MonsterSet> monsterSet;
    // -1 means nothing chosen yet; the value survives from run to run, so repeats are avoided
    // across loops of the flow.
    int lastSpawn = -1;
    int lastMonster = -1;
};

struct KillAllMonsters : ActionNode {
    static void Describe(Type<KillAllMonsters>& type) { QH_FIELDS(type.Base<ActionNode>(), dissolve, randomDelay); }

    Status OnExecute() override {
        MonsterBase::KillAllMonsters(dissolve, randomDelay);
        return MarkCompleted();
    }

    bool dissolve = true;
    bool randomDelay = true;
};

struct WaitForMonsters : ActionNode {
    Status OnExecute() override {
        // The first call only starts the wait, so even with no monsters alive the node completes
        // on a later call at the earliest.
        if (!IsRunning()) return MarkRunning();
        // Looks at the list shared by all monsters, not just at those this flow spawned.
        return MonsterBase::ActiveMonsters.IsEmpty() ? MarkCompleted() : status;
    }
};

/// Retired; kept so that older flows still load.
struct SetMonsterOverrides : ActionNode {
    // Changes nothing but the log, and completes so that the rest of an old flow still runs.
    Status OnExecute() override {
        const Ref<Blackboard> board = Flow().GetBlackboard();
        Log::Error("SetMonsterOverrides node found in '{0}'; Please delete it as it is no longer supported!",
                   board ? board->Name() : std::string());
        return MarkCompleted();
    }
};

/// The base of the nodes that make a range target by name, "Targets/" and the template's.
struct TargetSpawnNode : ActionWaitNode {
    Ref<ShootableTarget> LastTarget() const { return spawnedTarget; }

protected:
    // Adds the agent's and the action's name to the message, and marks the node as failed as well
    // as returning that status.
    Status SetUpError(std::string_view message) {
        Log::Error("{}{}/{}", message, Agent().Name(), Flow().actionName);
        return MarkFailure();
    }

    /// Null, with the error logged, unless the copy is a target.
    Ref<ShootableTarget> Create(std::string_view notATarget, Vec3 position, Quat rotation) {
        // For a template named "Drone" this asks the network for "Targets/Drone". The template is
        // dereferenced unchecked, so callers must test targetPrefab first.
        const std::string name = "Targets/" + targetPrefab.Get()->Name();
        const Ref<Object> created = Network::Instantiate(name, position, rotation);
        const Ref<ShootableTarget> target = created ? created->GetComponent<ShootableTarget>() : nullptr;
        // The returned status is dropped here because the mark stays on the node; callers see null
        // and return `status`.
        if (!target) SetUpError(notATarget);
        return target;
    }

    // Publishes the target twice, for this node's own checks and for whoever reads the class-wide
    // last target, then starts the timed wait of moveTime seconds.
    Status StartWaiting(Ref<ShootableTarget> target) {
        spawnedTarget = target;
        ShootableTarget::lastTargetSpawned = target;
        return WaitFor(moveTime.Get());
    }

    // A target that has been switched off counts as gone, just as one whose reference is empty.
    bool TargetGone() const { return !spawnedTarget || !spawnedTarget->GetObject().IsActiveSelf(); }

public:
    Bindable<Ref<Object>> targetPrefab;  ///< only its name counts
    Ref<ScenePool> objectPool;
    Bindable<Ref<PathGroup>> pathGroup;
    Bindable<std::string> pathName;
    Bindable<float> moveTime = 5.0f;  ///< seconds
    bool alwaysUpdateCurve = false;
    Ref<ShootableTarget> spawnedTarget;
};

/// Idles at a place, and perhaps walks a path, until it is shot.
struct SpawnIdleTarget : TargetSpawnNode {
    // Lists the fields inherited from TargetSpawnNode itself, since the base named is
    // ActionWaitNode. A new shared field must be added here and in SpawnFlyingTarget.
    static void Describe(Type<SpawnIdleTarget>& type) {
        QH_FIELDS(type.Base<ActionWaitNode>(), targetPrefab, targetPosition, objectPool, idleAnim, pathGroup, pathName,
                  moveTime, alwaysUpdateCurve, alertWhenVisible, alertNearbyTargets);
    }

    Status OnExecute() override {
        // The timer begun by StartWaiting is not consulted: an idle target holds the flow until it
        // is gone, however long that takes.
        if (IsRunning()) return TargetGone() ? MarkCompleted() : status;
        const Ref<Object> place = targetPosition.Get();
        if (!targetPrefab.Get() || !place) return SetUpError("[SpawnIdleTarget] Error - invalid set up ");
        const Ref<ShootableTarget> target =
            Create("[SpawnIdleTarget] Error - prefab is not a ShootableTarget! ", place->Position(), place->Rotation());
        if (!target) return status;
        // The path group is not checked beforehand, because an idle target may do without a path.
        target->SetupIdleTarget(idleAnim, pathGroup.Get(), pathName.Get(), moveTime.Get(), alwaysUpdateCurve,
                                alertWhenVisible, alertNearbyTargets);
        return StartWaiting(target);
    }

    Bindable<Ref<Object>> targetPosition;
    std::string idleAnim = "Idle";
    bool alertWhenVisible = true;
    bool alertNearbyTargets = true;
};

struct SpawnFlyingTarget : TargetSpawnNode {
    static void Describe(Type<SpawnFlyingTarget>& type) {
        QH_FIELDS(type.Base<ActionWaitNode>(), targetPrefab, objectPool, pathGroup, pathName, moveTime,
                  alwaysUpdateCurve, loopingPath);
    }

    Status OnExecute() override {
        if (IsRunning()) {
            // A looping path has no end, so only the target's disappearance finishes the node. A
            // single pass goes by the timer instead, and the target's state is not looked at.
            if (loopingPath) return TargetGone() ? MarkCompleted() : status;
            return CompleteIfFinished();
        }
        // Unlike the idle target, a flying one cannot do without a path, so the group must exist
        // and the path name must be bound.
        if (!targetPrefab.Get() || !pathGroup.Get() || pathName.IsUnset()) {
            return SetUpError("[SpawnFlyingTarget] Error - invalid set up ");
        }
        // Out of sight until the path takes it.
        const Ref<ShootableTarget> target = Create("[SpawnFlyingTarget] Error - prefab is not a ShootableTarget! ",
                                                   Vec3(0.0f, -1000.0f, 0.0f), kIdentity);
        if (!target) return status;
        target->FollowPath(pathGroup.Get(), pathName.Get(), moveTime.Get(), alwaysUpdateCurve, loopingPath);
        return StartWaiting(target);
    }

    bool loopingPath = false;
};

/// Waits for the targets that the nodes just before it made.
struct WaitForLastTarget : ActionNode {
    Status OnExecute() override {
        if (!IsRunning()) {
            lastTargets.Clear();
            for (const Link* link : InLinks()) {
                // Only links that are active count, so spawners on branches not taken are ignored,
                // as are sources that make no targets.
                if (!link->active) continue;
                if (const auto* spawner = dynamic_cast<const TargetSpawnNode*>(link->source)) {
                    lastTargets.Add(spawner->LastTarget());
                }
            }
            // Tests whether any spawner was found, not whether its target exists: a null target is
            // added too and weeded out on the next call.
            if (lastTargets.IsEmpty()) return FailWith("[WaitForLastTarget] ERROR - no lastTargets to wait for!");
            return MarkRunning();
        }
        // Walks backwards, so a removal at i can only move entries that have already been checked.
        // The list shrinks from call to call until nothing is left to wait for.
        for (int i = lastTargets.size - 1; i >= 0; --i) {
            if (!lastTargets[i] || !lastTargets[i]->GetObject().IsActiveSelf()) lastTargets.RemoveAtFast(i);
        }
        return lastTargets.IsEmpty() ? MarkCompleted() : status;
    }

    FastList<Ref<ShootableTarget>> lastTargets;
};

struct AlertIdleTargets : ActionNode {
    static void Describe(Type<AlertIdleTargets>& type) {
        QH_FIELDS(type.Base<ActionNode>(), actionTarget, alertRadius);
    }

    Status OnExecute() override {
        // Local: waking a target may make another.
        FastList<Ref<ShootableTarget>> found;
        // The centre is resolved from the agent at the moment of the call, so targets that come
        // into range later are not woken.
        EntityManager<ShootableTarget>::GetInRange(actionTarget.GetTransform(Agent()).Position(), alertRadius, found,
                                                   nullptr, nullptr, true);
        for (const Ref<ShootableTarget>& target : found) {
            // Checked one by one, because waking an earlier target may have affected a later
            // entry.
            if (target) target->AlertIdleTarget();
        }
        return MarkCompleted();
    }

    ActionTarget actionTarget;
    float alertRadius = 1.5f;  ///< metres
};

/// A blast at a place, dealt by the master, or by anyone outside a room.
struct SplashDamage : ActionNode {
    static void Describe(Type<SplashDamage>& type) {
        QH_FIELDS(type.Base<ActionNode>(), target, damage, damageRadius, damageCurve, layerMask);
    }

    Status OnExecute() override {
        // In a room each client may run this flow, so letting only the master go on keeps the
        // blast from being dealt once per client. The others complete just the same.
        if (!target || (Network::InRoom() && !Network::IsMasterClient())) return MarkCompleted();
        const Vec3 center = target->Position();
        // The blast has no shooter and no direction: the attacker is null, both positions are the
        // centre and the normal is zeroed below.
        DamageParams hit(nullptr, WeaponType::Dynamite, damage, center, center);
        hit.hitNormal = kZero;
        hit.ownerOnly = true;
        Hits::Splash(hit, {.center = center,
                           .radius = damageRadius,
                           .falloff = damageCurve,
                           .force = 10.0f,
                           .layers = layerMask,
                           .triggers = Triggers::Ignore,
                           .fromCollider = true});
        return MarkCompleted();
    }

    Ref<Object> target;
    float damage = 100.0f;                                         ///< at the centre, before the curve
    float damageRadius = 2.0f;                                     ///< metres
    // With the default damage of 100, the factor 0.3 gives 30 at the rim, 2 metres out, and the
    // factor 1 gives the full 100 at the centre.
    Curve damageCurve = Curve::EaseInOut(0.0f, 0.3f, 1.0f, 1.0f);  ///< from the rim to the centre
    LayerMask layerMask{Layer::Player, Layer::Character};
};

}  // namespace

// A node type added above must be listed here as well to be registered. ReportingSpawnNode and
// TargetSpawnNode are left out, being only bases for other nodes.
void RegisterSpawningNodes() {
    RegisterNodes<SpawnObject, SpawnRandomObjects, SpawnFX, SpawnParticles, SpawnCard, DespawnCards, SpawnBot, TrackBot,
                  SpawnMonster, KillAllMonsters, WaitForMonsters, SetMonsterOverrides, SpawnIdleTarget,
                  SpawnFlyingTarget, WaitForLastTarget, AlertIdleTargets, SplashDamage>();
}

}  // namespace qh::ActionFlowData
