/*
 * Gives game code its handle on a networked object. Calls are split here into a part that runs at
 * once and a part that goes to the server, and both go through the Replicator, as do registration
 * and ids. Control follows one rule throughout: the owner runs the view, and without an owner the
 * master does.
 */
#include "engine/net/net_view.h"

#include "engine/net/internal/replicator.h"
#include "engine/net/network.h"

namespace qh {

using protocol::Audience;

void NetView::Describe(Type<NetView>& type) {
    QH_FIELDS(type.Early(Priority::Engine), ownership, synchronization);
}

void NetView::OnCreate() {
    // Components chosen earlier through Observe are kept. The search happens only here, so
    // switching synchronization on later does not start it.
    if (synchronization != Synchronization::Off && observed.empty()) observed = GetComponents<NetObservable>();
}

Ref<NetView> NetView::Find(int viewId) {
    return Replicator::Get().Find(viewId);
}

Ref<NetPlayer> NetView::Controller() const {
    return owner ? owner : Network::Client().MasterClient();
}

bool NetView::IsMine() const {
    return owner ? owner->IsLocal() : Network::IsMasterClient();
}

void NetView::CallByName(std::string_view method, To target, std::span<const Value> arguments) {
    if (!Network::InRoom() || gone) return;
    // A null owner passes on as a null player, which the other overload takes to mean the master.
    if (target == To::Owner) return CallByName(method, owner, arguments);
    if (target == To::Master) return CallByName(method, nullptr, arguments);

    // Sent first, so that whatever the call sends in turn follows it everywhere.
    const bool buffered = target == To::AllBuffered || target == To::OthersBuffered;
    // AllViaServer includes this client among the receivers and so does not run the call below;
    // All reaches the others and runs here directly.
    const Audience audience = target == To::AllViaServer ? Audience::Everyone : Audience::Others;
    Replicator::Get().SendCall(*this, {.audience = audience, .buffered = buffered}, method, arguments);
    if (target == To::All || target == To::AllBuffered) Replicator::Get().RunOwnCall(*this, method, arguments);
}

void NetView::CallByName(std::string_view method, Ref<NetPlayer> player, std::span<const Value> arguments) {
    if (!Network::InRoom() || gone) return;
    // A call to oneself runs at once and sends nothing.
    if (player ? player->IsLocal() : Network::IsMasterClient()) {
        return Replicator::Get().RunOwnCall(*this, method, arguments);
    }
    const protocol::Call call{player ? Audience::Player : Audience::Master, player ? player->ActorNumber() : 0};
    Replicator::Get().SendCall(*this, call, method, arguments);
}

void NetView::RemoveBufferedCalls() {
    Replicator::Get().Send(*this, protocol::RemoveViewCalls{});
}

bool NetView::TakeOver() {
    if (ownership != Ownership::TakeOver || !Network::InRoom()) return false;
    // A master who runs an unowned view does not return here: that is control without ownership,
    // so the request still goes out.
    if (owner && owner->IsLocal()) return true;
    // Names the owner as this client last knew it, so it must be sent before `owner` changes.
    Replicator::Get().Send(*this, protocol::TakeOver{owner ? owner->ActorNumber() : protocol::kRoom});
    owner = Network::LocalPlayer();
    return true;
}

void NetView::Unregister() {
    Replicator::Get().Unregister(*this);
}

void NetView::Register() {
    Replicator::Get().Register(*this);
}

void NetView::ClearId() {
    Replicator::Get().Assign(*this, 0, nullptr);
}

bool NetView::AllocateId() {
    if (!Network::InRoom()) return false;
    // The local player becomes the owner, so IsMine holds at once.
    Replicator::Get().Assign(*this, Replicator::Get().AllocateIds(1), Network::LocalPlayer());
    return true;
}

}  // namespace qh
