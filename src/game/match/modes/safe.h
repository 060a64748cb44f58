#pragma once

#include "engine/base/unbuilt.h"
#include "game/core/fast_list.h"
#include "game/net/base_network_object.h"

namespace qh {

/// The Robbery safe, opened by a combination of three numbers that the master draws and every client learns.
class Safe : public BaseNetworkObject {
public:
    /// On the master: draws three numbers into `list`, and sends them to every client when `send` is set.
    void GenerateCombination(FastList<int>& /*list*/, bool /*send*/) { Unbuilt(); }
    /// On the master: sends this combination to every client.
    void SetCombination(int /*val0*/, int /*val1*/, int /*val2*/) { Unbuilt(); }
    /// As this client last heard it; empty before any has come.
    const FastList<int>& GetCombination() const {
        Unbuilt();
        return combination;
    }

private:
    FastList<int> combination;
};

}  // namespace qh
