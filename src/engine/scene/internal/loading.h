#pragma once

namespace qh {

/// Carries out the scene loads that have been asked for. No hook may be on the stack.
void AdvanceSceneLoads();
void DestroyRoots(bool persistentToo);
void DropAllTemplates();

}  // namespace qh
