#pragma once

#include "engine/base/unbuilt.h"
#include "game/net/base_network_object.h"

namespace qh {

/// A rule for choosing a spawn point. The values travel.
enum class SpawnGroup {
    Undefined = -1,
    All,
    Lobby,
    TeamLobby,
    Team,
    EndRound,
    Intro,
    Outro,
    Spectator,
    Tagged,
    Deathmatch,
};

class SpawnManager : public BaseNetworkObjectWithRoomCallbacks {
public:
    static void ResetEventSpawns(SpawnGroup) { Unbuilt(); }
};

}  // namespace qh
