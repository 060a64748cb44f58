#pragma once

namespace qh {

/// Chooses the devices, loads the first scene and runs frames until the game quits, as `LaunchOptions` say.
/// False when the run has failed, which the log explains. The engine and the game must be installed.
bool RunMainLoop();

}  // namespace qh
