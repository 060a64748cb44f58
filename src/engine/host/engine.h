#pragma once

namespace qh {

/// Indexes the content beside the program and installs every facility, with headless devices. Call it once.
void InstallEngine();

}  // namespace qh
