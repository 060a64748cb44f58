/*
 * Keeps count of how much pressure attackers put on each target, so that callers can pick the
 * least pressed one. A target holds its providers with their amounts and a running sum, a provider
 * holds its targets, and each link is stored on both sides and must be removed from both.
 * Disabling either end dissolves its links through evt_OnDisabled, while suspending a provider
 * only takes its amounts out of the sums for a time. The functions in PressureManager find or add
 * these components on game objects, and an avatar's pressure is kept on its spawn point.
 */
#include "game/ai/director/pressure_manager.h"

#include <algorithm>
#include <climits>
#include <set>

#include "engine/render/text/text_mesh.h"
#include "game/ai/director/horde_spawn_point.h"
#include "game/ai/paths/spline_node.h"
#include "game/ai/paths/spline_path.h"
#include "game/avatar/avatar_player.h"
#include "game/bosses/boss_spline_branch_node.h"
#include "game/core/entity_manager.h"
#include "game/match/spawning/spawn_point.h"

namespace qh {

// The base.

void PressureBaseBehavior::OnDisable() {
    // Both ends of a link listen to this, so a disabled component is dropped by everything tied to
    // it. The handlers unsubscribe while the event is being raised.
    evt_OnDisabled.Raise(this);
}

// Targets.

void PressureTarget::Describe(Type<PressureTarget>& type) {
    type.Base<PressureBaseBehavior>();
}

int PressureTarget::GetProvider(const Ref<PressureProvider>& provider) const {
    for (size_t i = 0; i < m_Providers.size(); ++i) {
        if (m_Providers[i].Provider == provider) return static_cast<int>(i);
    }
    return -1;
}

// Makes the whole link, both sides included; AddTarget on the provider alone would leave this
// target unaware of it. A provider already listed is ignored, even with another amount, so a
// change needs a removal first.
void PressureTarget::AddProvider(Ref<PressureProvider> provider, int providerPressure) {
    if (!provider || GetProvider(provider) >= 0) return;
    provider->evt_OnDisabled.Subscribe(this, &PressureTarget::OnProviderDestroyed);
    provider->evt_OnSuspended.Subscribe(this, &PressureTarget::OnProviderSuspended);
    m_Providers.push_back({provider, providerPressure});
    provider->AddTarget(this);
    // A suspended provider is listed with its amount but not yet counted; OnProviderSuspended adds
    // it when the suspension ends.
    if (provider->SuspendRefCount() < 1) UpdatePressure(providerPressure);
}

// Undoes AddProvider on both sides. RemoveTarget on the provider calls back here, and that second
// call ends at once because the entry is already erased; erasing later would make the two call
// each other without end.
void PressureTarget::RemoveAggressor(Ref<PressureProvider> provider) {
    const int idx = GetProvider(provider);
    if (idx < 0) return;
    const ProviderData entry = m_Providers[static_cast<size_t>(idx)];
    // A suspended provider's amount left the sum when it was suspended, so subtracting it again
    // would push the sum too low.
    if (!provider || !provider->IsSuspended()) UpdatePressure(-entry.Pressure);
    m_Providers.erase(m_Providers.begin() + idx);
    if (!provider) return;
    provider->evt_OnDisabled.Unsubscribe(this, &PressureTarget::OnProviderDestroyed);
    provider->evt_OnSuspended.Unsubscribe(this, &PressureTarget::OnProviderSuspended);
    provider->RemoveTarget(this);
}

void PressureTarget::OnProviderDestroyed(Ref<PressureBaseBehavior> provider) {
    RemoveAggressor(provider.As<PressureProvider>());
}

// The entry keeps its amount throughout. With 5 and 3 on the target, suspending the first provider
// lowers the sum from 8 to 3, and resuming brings it back to 8.
void PressureTarget::OnProviderSuspended(Ref<PressureProvider> provider, bool suspended) {
    const int idx = GetProvider(provider);
    if (idx < 0) return;
    const int stored = m_Providers[static_cast<size_t>(idx)].Pressure;
    UpdatePressure(suspended ? -stored : stored);
}

// Every change to the sum goes through here, so listeners hear of each one with its delta. A sum
// below zero is logged but kept, and a delta of zero raises nothing.
void PressureTarget::UpdatePressure(int delta) {
    if (delta != 0) {
        pressure += delta;
        if (pressure < 0) {
            Log::Error("[PressureReciever] Pressure has gone negative! {}/{} This should NOT be ignored!", pressure,
                       PressureManager::GetPressurePerTarget());
        }
        evt_OnApplyPressure.Raise(this, delta);
    }
    if (PressureManager::ShowPressureUI) UpdatePressureDebug();
}

// The label is made on first use and found again afterwards, even when inactive. It is turned
// relative to the local player only when made; later calls change just its text.
void PressureTarget::UpdatePressureDebug() {
    Ref<TextMesh> label = GetComponentInChildren<TextMesh>(Inactive::Include);
    if (!label) {
        Object& child = Object::Create("Pressure UI", GetObject());
        child.SetPosition(Position() + Rotation() * Vec3(0.0f, 1.2f, 1.2f));
        if (const Ref<AvatarPlayer> local = AvatarPlayer::GetLocalAvatar()) {
            const Vec3 eye = local->Position() + Vec3(0.0f, 1.2f, 0.0f);
            // A zero vector has no direction to look along, so the rotation is left alone when the
            // label sits exactly at the eye.
            if (SqrLength(child.Position() - eye) > 0.0f) child.SetRotation(LookRotation(child.Position() - eye));
        }
        label = &child.AddComponent<TextMesh>([](TextMesh& text) {
            text.width = 0.5f;  // and some 0.3 m high with one line
            text.fontSize = 3.0f;
            text.alignment = TextAlignment::Center;
        });
    }
    label->SetText(std::to_string(pressure));
}

// Providers.

void PressureProvider::Describe(Type<PressureProvider>& type) {
    type.Base<PressureBaseBehavior>();
}

int PressureProvider::GetTarget(const Ref<PressureTarget>& target) const {
    const auto found = std::ranges::find(m_Targets, target);
    return found == m_Targets.end() ? -1 : static_cast<int>(found - m_Targets.begin());
}

// Records only the provider's side and is meant to be called from PressureTarget::AddProvider,
// which owns the amount.
void PressureProvider::AddTarget(Ref<PressureTarget> target) {
    if (!target || GetTarget(target) >= 0) return;
    target->evt_OnDisabled.Subscribe(this, &PressureProvider::OnTargetDisabled);
    m_Targets.push_back(target);
}

void PressureProvider::RemoveTarget(Ref<PressureTarget> target) {
    const int idx = GetTarget(target);
    if (idx >= 0) OnRemoveTarget(idx);
}

// The reference is copied before the erase destroys its slot. Erasing first also stops the
// recursion when RemoveAggressor calls RemoveTarget in return.
void PressureProvider::OnRemoveTarget(int targetIdx) {
    const Ref<PressureTarget> target = m_Targets[static_cast<size_t>(targetIdx)];
    m_Targets.erase(m_Targets.begin() + targetIdx);
    if (!target) return;
    target->evt_OnDisabled.Unsubscribe(this, &PressureProvider::OnTargetDisabled);
    target->RemoveAggressor(this);
}

void PressureProvider::RemoveAllTargets() {
    while (!m_Targets.empty()) OnRemoveTarget(0);
    // Cleared only after the loop: while the provider still counts as suspended, each target knows
    // not to subtract an amount it has already taken out. No event is needed, since no target is
    // left to hear it.
    suspendRefCount = 0;
}

void PressureProvider::OnTargetDisabled(Ref<PressureBaseBehavior> target) {
    RemoveTarget(target.As<PressureTarget>());
}

// Suspensions nest, and only the first and the last raise the event. Two suspends need two resumes
// before the pressure returns. The count changes before the event, so listeners that ask see the
// new state.
void PressureProvider::SuspendAggression(bool suspend) {
    if (suspend) {
        if (suspendRefCount++ == 0) evt_OnSuspended.Raise(this, true);
        return;
    }
    --suspendRefCount;
    if (suspendRefCount < 0) {
        return Log::Error("[PressureProvider] Suspension ref count has gone negative; THIS SHOULD NOT BE IGNORED!");
    }
    if (suspendRefCount == 0) evt_OnSuspended.Raise(this, false);
}

// The facade.

namespace PressureManager {
namespace {

std::string NameOf(const Ref<Object>& object) {
    return object ? object->Name() : std::string("null");
}

// Follows junctions and branches depth first from one path and tells each spawn place and boss
// branch node on the way that this player spawn can be reached.
void Walk(Ref<SplinePath> path, Ref<SpawnPoint> playerSpawn, std::set<Ref<SplinePath>>& walked) {
    // Junctions and branches may lead back to a path already walked: each is walked once.
    if (!path || !walked.insert(path).second) return;
    Object& object = path->GetObject();
    if (const Ref<HordeSpawnPoint> place = object.GetComponent<HordeSpawnPoint>())
        place->RegisterPlayerSpawn(playerSpawn);
    for (const Ref<SplineJunctionNode>& junction : object.GetComponents<SplineJunctionNode>()) {
        if (!junction) continue;
        const std::vector<Ref<SplinePath>> joining = junction->m_SplinePaths;  // a walk may add links, not paths
        for (const Ref<SplinePath>& other : joining) Walk(other, playerSpawn, walked);
    }
    if (const Ref<SplineBranch> branch = object.GetComponent<SplineBranch>()) {
        if (const Ref<BossSplineBranchNode> node = branch->GetOwner().As<BossSplineBranchNode>()) {
            node->RegisterPlayerSpawn(playerSpawn);
        }
        if (const Ref<SplinePath> owner = branch->GetOwnerPath()) Walk(owner, playerSpawn, walked);
    }
}

}  // namespace

// Sets the limit and prepares every spawn point that has paths; the others are passed over and get
// a target only when pressure is first applied to them.
void Init(int maxPressurePerTarget) {
    sm_MaxPressurePerTarget = maxPressurePerTarget;
    const auto spawns = EntityManager<SpawnPoint>::GetEntries();  // a copy: registering adds components
    for (const Ref<SpawnPoint>& spawn : spawns) {
        if (!spawn || spawn->connectedPaths.empty()) continue;
        RegisterTarget(Ref<Object>(spawn->GetObject()));
        const std::vector<Ref<SplinePath>> paths = spawn->connectedPaths;
        for (const Ref<SplinePath>& path : paths) RegisterPlayerSpawn(path, spawn);
    }
}

void RegisterPlayerSpawn(Ref<SplinePath> path, Ref<SpawnPoint> playerSpawn) {
    // The set lives for one call, so that another spawn can walk the same paths and register there
    // too.
    std::set<Ref<SplinePath>> walked;
    Walk(path, playerSpawn, walked);
}

// Gives the spawn whose living avatar bears the least pressure; on a tie the earlier one in the
// list wins. If no one qualifies it returns null and leaves pressure at INT_MAX.
Ref<SpawnPoint> LeastPressedLivingSpawn(const std::vector<Ref<SpawnPoint>>& spawns, int& pressure) {
    Ref<SpawnPoint> least;
    pressure = INT_MAX;
    for (const Ref<SpawnPoint>& spawn : spawns) {
        if (!spawn || !spawn->avatar || spawn->avatar->IsDead()) continue;
        const int onSpawn = GetPressureOnTarget(Ref<Component>(spawn));
        if (!least || onSpawn < pressure) {
            least = spawn;
            pressure = onSpawn;
        }
    }
    return least;
}

// Raises the limit as players die, so the survivors can take on more. With a limit of 10 and two
// players, one death gives 20. With four players the first death changes nothing: three alive give
// 10, two give 20 and one gives 30.
int GetPressurePerTarget() {
    const int p = sm_MaxPressurePerTarget;
    const int n = AvatarPlayer::GetNumPlayers();
    const int alive = AvatarPlayer::GetNumPlayersAlive();
    if (n <= 1 || alive >= n) return p;
    return p + p * std::max(0, n - (n == 4 ? 1 : 0) - alive);
}

void SetMaxPressurePerTarget(int pressure) {
    sm_MaxPressurePerTarget = pressure;
}

// Redirects an avatar to its spawn point's object, so that pressure is always stored and looked up
// in one place. An avatar without a spawn point gives null, which callers treat as no target.
Ref<Object> ResolveTarget(Ref<Component> target) {
    if (!target) return nullptr;
    if (const Ref<AvatarPlayer> avatar = target.As<AvatarPlayer>()) {
        const Ref<SpawnPoint> spawn = avatar->GetSpawnPoint();
        return spawn ? Ref<Object>(spawn->GetObject()) : nullptr;
    }
    return &target->GetObject();
}

// Callers may pass an object that is already resolved: a spawn point without an AvatarPlayer comes
// back unchanged.
Ref<Object> ResolveTarget(Ref<Object> target) {
    if (!target) return nullptr;
    if (const Ref<AvatarPlayer> avatar = target->GetComponent<AvatarPlayer>())
        return ResolveTarget(Ref<Component>(avatar));
    return target;
}

namespace {

Ref<Object> ObjectOf(const Ref<Component>& component) {
    return component ? Ref<Object>(component->GetObject()) : nullptr;
}

// Only looks up, never adds; RegisterTarget is the one that creates the component.
Ref<PressureTarget> TargetOn(Ref<Object> target) {
    const Ref<Object> resolved = ResolveTarget(target);
    return resolved ? resolved->GetComponent<PressureTarget>() : nullptr;
}

}  // namespace

// Returns the existing component if there is one, so repeated calls keep its providers and sum.
Ref<PressureTarget> RegisterTarget(Ref<Object> target) {
    const Ref<Object> resolved = ResolveTarget(target);
    if (!resolved) return nullptr;
    if (const Ref<PressureTarget> existing = resolved->GetComponent<PressureTarget>()) return existing;
    return &resolved->AddComponent<PressureTarget>();
}

Ref<PressureTarget> RegisterTarget(Ref<Component> target) {
    return RegisterTarget(ResolveTarget(target));
}

Ref<PressureTarget> GetTarget(Ref<Component> target) {
    return TargetOn(ResolveTarget(target));
}

Ref<PressureProvider> RegisterAggressor(Ref<Object> provider) {
    if (!provider) return nullptr;
    if (const Ref<PressureProvider> existing = provider->GetComponent<PressureProvider>()) return existing;
    return &provider->AddComponent<PressureProvider>();
}

Ref<PressureProvider> RegisterAggressor(Ref<Component> provider) {
    return RegisterAggressor(ObjectOf(provider));
}

Ref<PressureProvider> GetProvider(Ref<Object> provider) {
    return provider ? provider->GetComponent<PressureProvider>() : nullptr;
}

Ref<PressureProvider> GetProvider(Ref<Component> provider) {
    return GetProvider(ObjectOf(provider));
}

// The provider must have been registered beforehand, whereas the target is registered on demand.
// True means that the two are linked, also when they were before; the first amount then stays.
bool ApplyPressure(Ref<Object> target, Ref<Object> provider, int pressure) {
    const Ref<PressureProvider> aggressor = GetProvider(provider);
    if (!aggressor) {
        Log::Error(
            "[PressureManager] Attempting to apply pressure from an unregistered provider '{}'!  Did you register the "
            "provider via PressureManager.RegisterAggressor?",
            NameOf(provider));
        return false;
    }
    const Ref<PressureTarget> pressed = RegisterTarget(target);
    if (!pressed) return false;
    pressed->AddProvider(aggressor, pressure);
    return true;
}

bool ApplyPressure(Ref<Component> target, Ref<Component> provider, int pressure) {
    return ApplyPressure(ResolveTarget(target), ObjectOf(provider), pressure);
}

// Unlike ApplyPressure it creates nothing: both ends must already have their components. If both
// do but no link exists, nothing happens.
void RelievePressure(Ref<Object> target, Ref<Object> provider) {
    const Ref<PressureTarget> pressed = TargetOn(target);
    if (!pressed) {
        return Log::Error(
            "[PressureManager] Provider '{}' is attempting to relieve pressure on an unregistered target game object "
            "'{}'!  Did you register the target via PressureManager.RegisterTarget?",
            NameOf(provider), NameOf(target));
    }
    const Ref<PressureProvider> aggressor = GetProvider(provider);
    if (!aggressor) {
        return Log::Error(
            "[PressureManager] Attempting to relieve pressure from an unregistered provider game object '{}'!  Did you "
            "register the provider via PressureManager.RegisterAggressor?",
            NameOf(provider));
    }
    pressed->RemoveAggressor(aggressor);
}

void RelievePressure(Ref<Component> target, Ref<Component> provider) {
    RelievePressure(ResolveTarget(target), ObjectOf(provider));
}

void SuspendAggressor(Ref<Object> provider, bool suspend) {
    if (const Ref<PressureProvider> aggressor = GetProvider(provider)) aggressor->SuspendAggression(suspend);
}

void SuspendAggressor(Ref<Component> provider, bool suspend) {
    SuspendAggressor(ObjectOf(provider), suspend);
}

// Also ends any suspension of the provider, however deep, since RemoveAllTargets resets the count.
void RemoveAllAggressorTargets(Ref<Object> provider) {
    if (const Ref<PressureProvider> aggressor = GetProvider(provider)) aggressor->RemoveAllTargets();
}

void RemoveAllAggressorTargets(Ref<Component> provider) {
    RemoveAllAggressorTargets(ObjectOf(provider));
}

// A target that was never registered reads as 0, the same as one without pressure.
int GetPressureOnTarget(Ref<Object> target) {
    const Ref<PressureTarget> pressed = TargetOn(target);
    return pressed ? pressed->Pressure() : 0;
}

int GetPressureOnTarget(Ref<Component> target) {
    return GetPressureOnTarget(ResolveTarget(target));
}

}  // namespace PressureManager

}  // namespace qh
