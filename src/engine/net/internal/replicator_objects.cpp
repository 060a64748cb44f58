/*
 * Creates and destroys networked objects. Create and ReceiveCreation both take an object from the
 * pool, list its views in tree order and let Wake number them. That order is all that ties a view
 * here to its counterpart on another client, so both must find the same views in the same
 * sequence. Destroy tells the server first and then removes the object here through Remove.
 */
#include "engine/net/internal/replicator.h"
#include "engine/net/network.h"
#include "protocol/quoted.h"

namespace qh {
namespace {

bool IsSoundPose(Vec3 position, Quat rotation) {
    const float squaredLength = glm::dot(rotation, rotation);
    // The sum is not finite if any coordinate is NaN or infinite, so one test covers all three. A
    // unit rotation has squared length 1; a zero rotation fails the lower bound.
    return std::isfinite(position.x + position.y + position.z) && std::isfinite(squaredLength) && squaredLength > 0.5f;
}

}  // namespace

Ref<Object> Replicator::Create(const Recipe& recipe, Ref<NetPlayer> owner) {
    if (!client.InRoom()) {
        Log::Error("[Network] Cannot create {} outside a room", protocol::Quoted(recipe.templateName));
        return nullptr;
    }
    const std::vector<Ref<NetView>> parts = TakeFromPool(recipe);
    if (parts.empty()) return nullptr;

    const Bytes payload = protocol::Encode(recipe);
    protocol::Create create{.owner = owner ? owner->ActorNumber() : protocol::kRoom, .payload = payload};
    // Entry i describes the view that Wake will number rootId + i.
    for (const Ref<NetView> part : parts) create.views.push_back(part->ownership);

    // Sent before the object wakes, since its hooks may already call it.
    const int rootId = AllocateIds(int(parts.size()));
    client.Send(protocol::ViewRequest{rootId, false, std::move(create)});
    const Ref<Object> object = parts.front()->GetObject();
    Wake(parts, rootId, owner, recipe);
    return object;
}

void Replicator::ReceiveCreation(int rootId, const protocol::Create& create) {
    const auto recipe = protocol::Decode<Recipe>(create.payload);
    // The views take consecutive ids from rootId, and the second limit keeps these from
    // overflowing: a root two below the largest int may bring at most two views.
    const bool idsFit = rootId >= protocol::kViewsPerActor && !create.views.empty() &&
                        create.views.size() <= size_t(std::numeric_limits<int>::max() - rootId);
    if (!recipe || !idsFit || Find(rootId)) return Log::Warning("[Network] Dropped a malformed creation");

    std::vector<Ref<NetView>> parts = TakeFromPool(*recipe);
    // The two sides may count different numbers of views. If the pool's object has three and the
    // message lists two, the third gets no id, as the sender reserved none for it.
    parts.resize(std::min(parts.size(), create.views.size()));
    if (!parts.empty()) Wake(parts, rootId, OwnerOf(create.owner), *recipe);
}

std::vector<Ref<NetView>> Replicator::TakeFromPool(const Recipe& recipe) {
    const auto fail = [&](std::string_view why) {
        Log::Error("[Network] Cannot create {}: {}", protocol::Quoted(recipe.templateName), why);
        return std::vector<Ref<NetView>>();
    };
    if (!IsSoundPose(recipe.position, recipe.rotation)) return fail("its pose is not one");
    const Ref<Object> object = Network::Pool()->Instantiate(recipe.templateName, recipe.position, recipe.rotation);
    if (!object) return fail("the pool has no such template");
    if (!object->GetComponent<NetView>()) {
        Network::Pool()->Destroy(*object);
        return fail("its root has no NetView");
    }
    // The root is known to have a view here, so the list starts with it and is not empty; callers
    // can take an empty list as failure.
    std::vector<Ref<NetView>> parts;
    CollectParts(*object, parts);
    return parts;
}

// A pooled object may still carry another that was created on its own, such as a gun; that is no part of it.
void Replicator::CollectParts(Object& object, std::vector<Ref<NetView>>& parts) {
    const Ref<NetView> view = object.GetComponent<NetView>();
    if (view && view->createdAsRoot && !parts.empty()) return;
    if (view) parts.push_back(view);
    for (Object& child : object.Children()) CollectParts(child, parts);
}

void Replicator::Wake(std::span<const Ref<NetView>> parts, int rootId, Ref<NetPlayer> owner, const Recipe& recipe) {
    // Each part has its id, owner and data before SetActive below, so that hooks which run on
    // waking can use them, also on the other parts.
    for (int viewId = rootId; const Ref<NetView> part : parts) {
        Assign(*part, viewId++, owner);
        part->rootId = rootId;
        part->creationData = recipe.data;
    }
    parts.front()->createdAsRoot = true;
    parts.front()->GetObject().SetActive(true);
}

void Replicator::Destroy(NetView& view) {
    if (view.gone || !(view.IsMine() || client.IsMasterClient())) return;
    Send(view, protocol::Destroy{});
    Remove(view);
}

// The views keep their ids and owners, which the object's last hooks may still read.
void Replicator::Remove(NetView& view) {
    std::vector<Ref<NetView>> parts{view};
    // Only the root of a creation takes other views along; a scene view has root id 0 and goes
    // alone. The map is sorted by id, so the parts come right after the root: with root 50 and
    // parts 51 and 52, the walk stops at 53 if that has another root.
    if (view.rootId == view.viewId && view.rootId != 0) {
        for (auto next = views.upper_bound(view.rootId); next != views.end(); ++next) {
            if (next->second && next->second->rootId != view.rootId) break;
            if (next->second) parts.push_back(next->second);
        }
    }
    for (const Ref<NetView> part : parts) {
        Unregister(*part);
        // Set before the pool gets the object, so that calls and a second Destroy from its last
        // hooks do nothing.
        part->gone = true;
    }
    Network::Pool()->Destroy(view.GetObject());
}

}  // namespace qh
