#pragma once

namespace qh {

/// Registers the game's types with the engine. Call it once, after InstallEngine.
void InstallGame();

}  // namespace qh
