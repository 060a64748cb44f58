#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

class ScoreCounterManager : public Component {
public:
    static void AddScore(int /*points*/) { Unbuilt(); }
};

}  // namespace qh
