/*
 * Carries remote calls by method name. SendCall packs a name and its arguments for the server;
 * ReceiveCall unpacks them in the same order, and RunOwnCall skips the network. Both of these end
 * in RunCall, which looks for matching methods on the view's object, checks the sender's rights
 * and runs them. Meanwhile currentCall holds the sender, so that the running method can ask
 * CurrentCall for it.
 */
#include "engine/net/internal/replicator.h"
#include "protocol/quoted.h"

namespace qh {
namespace {

bool Allows(Sender allowed, const CallInfo& call) {
    switch (allowed) {
        case Sender::Anyone: return true;
        case Sender::Owner: return call.wasOwner;
        case Sender::Master: return call.wasMaster;
        case Sender::OwnerOrMaster: return call.wasOwner || call.wasMaster;
    }
    // A value that no case names gets no rights.
    return false;
}

}  // namespace

void Replicator::SendCall(const NetView& view, protocol::Call call, std::string_view method,
                          std::span<const Value> arguments) {
    ++callsSent;
    const Bytes payload = protocol::Encode(std::string(method), Value::List(arguments.begin(), arguments.end()));
    call.payload = payload;
    Send(view, call);
}

void Replicator::RunOwnCall(NetView& view, std::string_view method, std::span<const Value> arguments) {
    RunCall(view, method, arguments, {client.LocalPlayer(), client.IsMasterClient(), view.IsMine()});
}

void Replicator::ReceiveCall(NetView& view, protocol::Origin from, protocol::ByteView payload) {
    std::string method;
    Value::List arguments;
    protocol::Decoder decoder(payload);
    decoder.GetAll(method, arguments);
    if (!decoder.Ok()) return Log::Warning("[Network] Dropped a malformed call from player {}", from.actor);
    RunCall(view, method, arguments, {client.PlayerOf(from.actor), from.master, from.owner});
}

void Replicator::RunCall(NetView& view, std::string_view method, std::span<const Value> arguments,
                         const CallInfo& info) {
    // Object, id and sender are taken before any method runs, since a method may destroy the view.
    const Ref<Object> object = view.GetObject();
    const int viewId = view.viewId;
    const int sender = info.sender->ActorNumber();
    // A method may start another call, so the outer one is put back afterwards. If a call from
    // player 2 runs one here as local player 1, CurrentCall gives 2, then 1, then 2 again.
    const std::optional<CallInfo> outer = std::exchange(currentCall, info);

    bool ran = false;
    std::string_view objection = "no component there has such a remote method";
    for (const Ref<Component> component : object->GetComponents<Component>()) {
        // A method run on an earlier component may have destroyed this one, hence the test.
        const MethodInfo* found = component ? component->GetType().FindMethod(method, arguments.size()) : nullptr;
        if (!found || !found->isRemote) continue;
        if (!Allows(found->sender, info)) {
            objection = "that player may not call it";
        } else if (component->CallMethod(*found, arguments)) {
            ran = true;
        } else {
            objection = "its arguments have the wrong types";
        }
    }
    currentCall = outer;

    if (!ran) {
        return Log::Warning("[Network] Dropped the call {} from player {} to {}: {}", protocol::Quoted(method), sender,
                            object ? object->Path() : std::to_string(viewId), objection);
    }
    // One call counts once, however many components ran it.
    const auto counted = callCounts.find(method);
    ++(counted != callCounts.end() ? counted->second : callCounts[std::string(method)]);
}

CallInfo Replicator::CurrentCall() const {
    // Outside a remote call, local code counts as a sender with both rights.
    return currentCall.value_or(CallInfo{client.LocalPlayer(), true, true});
}

}  // namespace qh
