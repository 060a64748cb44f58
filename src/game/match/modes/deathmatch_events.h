#pragma once

#include "game/match/modes/match_events.h"

namespace qh {

/// The timed events of a Deathmatch level. A flow that is running when its event comes round again runs on.
class DeathmatchEvents : public MatchEvents {
public:
    static void Describe(Type<DeathmatchEvents>& type);

    void OnDeathmatchEventMsg(EventMsg msg, int eventIdx) { OnEventMsg(msg, eventIdx); }

protected:
    std::string_view Prefix() const override { return "[DeathmatchEvents]"; }
    bool RestartsFlows() const override { return false; }
    void Send(EventMsg msg, int eventIdx) override;
};

}  // namespace qh
