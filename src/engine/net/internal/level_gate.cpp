/*
 * Sorts notices by level: what does not pass is stored encoded by Hold until Enter releases it or
 * Close discards it. From BeginLoad until the last outstanding answer only the persistent level
 * passes, because the client's own level is not settled. `heldBytes` has to match the stored
 * notices, so entries leave through Drop, which counts them off.
 */
#include "engine/net/internal/level_gate.h"

namespace qh {
namespace {

// A client may never follow the others. It first stops holding what a late joiner would not get either.
constexpr size_t kMostPassingBytes = 256 * 1024;
constexpr size_t kMostBytes = 8 * 1024 * 1024;

bool IsLasting(const protocol::ViewNotice& notice) {
    const auto* call = std::get_if<protocol::Call>(&notice.action);
    return call ? call->buffered : !std::holds_alternative<protocol::Stream>(notice.action);
}

}  // namespace

void LevelGate::Drop(auto matches) {
    std::erase_if(held, [&](const Held& entry) {
        if (!matches(entry)) return false;
        heldBytes -= entry.notice.size();
        return true;
    });
}

std::vector<Bytes> LevelGate::Enter(protocol::LevelId entered) {
    level = entered;
    // After two quick loads the first answer leaves 1 outstanding, so nothing is released for a
    // level that has already been left again; the second answer releases.
    unansweredLoads = std::max(unansweredLoads - 1, 0);
    if (unansweredLoads > 0) return {};

    std::vector<Bytes> due;
    for (const Held& entry : held) {
        if (entry.level == level) due.push_back(entry.notice);
    }
    Close(level);
    return due;
}

void LevelGate::Close(protocol::LevelId closed) {
    Drop([&](const Held& entry) { return entry.level == closed; });
}

bool LevelGate::Passes(const protocol::ViewNotice& notice) const {
    return notice.level == protocol::kPersistentLevel || (notice.level == level && unansweredLoads == 0);
}

void LevelGate::Hold(const protocol::ViewNotice& notice) {
    if (std::holds_alternative<protocol::Destroy>(notice.action) && CancelCreation(notice)) return;
    // Tested before adding, so the total can pass a limit by one notice. Above 256 KiB streams and
    // unbuffered calls are dropped, above 8 MiB the rest too.
    if (heldBytes > (IsLasting(notice) ? kMostBytes : kMostPassingBytes)) return;

    const auto* create = std::get_if<protocol::Create>(&notice.action);
    held.push_back({notice.level, notice.view, create ? create->views.size() : 0, protocol::Encode(notice)});
    heldBytes += held.back().notice.size();
}

// An object that came and went while this client was elsewhere need never appear here.
bool LevelGate::CancelCreation(const protocol::ViewNotice& destruction) {
    const auto creation = std::ranges::find_if(held, [&](const Held& entry) {
        return entry.level == destruction.level && entry.view == destruction.view && entry.viewsCreated > 0;
    });
    if (creation == held.end()) return false;

    // A creation at view 5001 with 3 views covers 5001 to 5003. It goes together with whatever
    // else is held for those views, and the Destroy itself is not stored either.
    const int64_t end = int64_t(creation->view) + int64_t(creation->viewsCreated);
    Drop([&](const Held& entry) {
        return entry.level == destruction.level && entry.view >= destruction.view && entry.view < end;
    });
    return true;
}

}  // namespace qh
