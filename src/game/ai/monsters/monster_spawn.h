#pragma once

#include "engine/scene/component.h"

namespace qh {

/// A place where the wave modes bring monsters in.
class MonsterSpawn : public Component {};

}  // namespace qh
