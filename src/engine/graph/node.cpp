/*
 * Runs a graph's nodes and puts them back to rest: Execute stores what OnExecute gives as the
 * node's status, and Reset clears it along with the statuses of the outgoing links.
 */
#include "engine/graph/node.h"

#include <cctype>

#include "engine/graph/graph.h"

namespace qh {

void Link::Describe(Type<Link>& type) {
    QH_FIELDS(type, active);
}

void Node::Describe(Type<Node>& type) {
    QH_FIELDS(type, name);
}

std::string Node::DebugName() const {
    const Ref<Component> agent = graph ? graph->Agent() : nullptr;
    return agent ? fmt::format("{} in {}", Tracked::DebugName(), agent->DebugName()) : Tracked::DebugName();
}

std::string Node::Name() const {
    return name.empty() ? DisplayName() : name;
}

std::string Node::DisplayName() const {
    std::string words;
    for (const char letter : NameOfType(typeid(*this))) {
        if (letter == '<') break;
        // Only a capital after a lower-case letter starts a word, so PlayHTTPSound gives "Play
        // HTTPSound".
        if (std::isupper(letter) && !words.empty() && std::islower(words.back())) words += ' ';
        words += letter;
    }
    return words;
}

Status Node::Execute() {
    if (!Guarded(this, [this] { status = OnExecute(); })) status = Status::Error;
    return status;
}

void Node::Reset(bool recursive) {
    // The flag counts while OnReset runs, when the status is not yet Resting: a Reset from in
    // there returns at once.
    if (status == Status::Resting || std::exchange(resetting, true)) return;
    Guarded(this, [this] { OnReset(); });
    status = Status::Resting;
    for (const auto& link : outLinks) {
        if (std::exchange(link->status, Status::Resting) != Status::Resting && recursive) link->target->Reset(true);
    }
    resetting = false;
}

}  // namespace qh
