#include "game/game.h"

namespace qh {

void InstallGame() {}

}  // namespace qh
