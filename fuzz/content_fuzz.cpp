#include "engine/host/engine.h"
#include "engine/scene/component.h"
#include "engine/scene/internal/builder.h"
#include "engine/scene/internal/lifecycle.h"
#include "engine/scene/loading/content.h"
#include "game/game.h"

/// Builds and copies the input as a scene of the real game. Anything but a ContentError is a finding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qh;
    [[maybe_unused]] static const bool installed =
        (Log::SetLevel(Log::Level::Off), InstallEngine(), InstallGame(), true);
    Content::AddText("scenes/fuzz.json", std::string(data, data + size));
    try {
        Object& scene = Lifecycle::NewObject("fuzz", nullptr);
        Builder::BuildScene(scene, "scenes/fuzz.json");
        DestroyImmediate(Lifecycle::Copy(scene));
        DestroyImmediate(scene);
    } catch (const ContentError&) {
    }
    Lifecycle::CollectGarbage();
    return 0;
}
