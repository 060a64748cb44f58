#pragma once

namespace qh {

/// Registers the animation components, and has the frame step them.
void InstallAnimation();

}  // namespace qh
