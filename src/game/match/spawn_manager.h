#pragma once

#include "engine/base/unbuilt.h"
#include "game/net/base_network_object.h"

namespace qh {

enum class SpawnGroup { Tagged = 8 };

class SpawnManager : public BaseNetworkObjectWithRoomCallbacks {
public:
    static void ResetEventSpawns(SpawnGroup) { Unbuilt(); }
};

}  // namespace qh
