#pragma once

#include "game/match/modes/match_events.h"

namespace qh {

/// The timed events of a Shootout level. Its flows start from the beginning each time, and with `resetOnRoundStart`
/// every event is available again once a round is over.
class ShootoutEvents : public MatchEvents {
public:
    static void Describe(Type<ShootoutEvents>& type);

    void OnShootoutEventMsg(EventMsg msg, int eventIdx) { OnEventMsg(msg, eventIdx); }

    bool resetOnRoundStart = true;

protected:
    void OnEnable() override;
    void OnDisable() override;
    std::string_view Prefix() const override { return "[ShootoutEvents]"; }
    bool RestartsFlows() const override { return true; }
    void Send(EventMsg msg, int eventIdx) override;

private:
    void OnRoundFinished(Ref<GameMode> mode);
};

}  // namespace qh
