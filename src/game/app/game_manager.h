#pragma once

#include "game/net/base_network_object.h"

namespace qh {

class GameManager : public BaseNetworkObject {
public:
    static inline Event<> OnPreSceneLoad;
};

}  // namespace qh
