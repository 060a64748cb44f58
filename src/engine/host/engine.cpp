#include "engine/host/engine.h"

#include "engine/base/files.h"
#include "engine/scene/content.h"

namespace qh {

void InstallEngine() {
    Content::AddRoot(Files::ExecutableDir() / "content");
    Content::AddRoot(Files::ExecutableDir() / "baked");
}

}  // namespace qh
