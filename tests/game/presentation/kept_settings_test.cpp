#include "support/stage.h"

namespace qh {
namespace {

// Settings that a level may carry although nothing reads them: a scene that sets them must still load.
TEST(KeptSettings, LoadWithTheirComponents) {
    Stage stage;
    const char* const scenes[] = {
        R"({"ScreenFader": {"delayBeforeFadeIn": 1, "fadeOutOnStart": false, "autoFadeIn": false}})",
        R"({"ScreenFlash": {"flashTime": 2}})",
        R"({"LoopingAmbienceEmitter": {"playVolume": 0.5}})",
        R"({"TimeOfDay": {"autoUpdateLightProbes": false, "realTimeUpdate": false, "modeSettings": [{
            "globalFogColor": [[0, "#808080"]], "skyboxLowerColor": [[0, "#000000"]], "rainColor": [[0, 1], [1, 2]]}]}})",
    };
    for (const char* scene : scenes) {
        SCOPED_TRACE(scene);
        stage.Add(scene);
        stage.ExpectFaults(0);
    }
}

}  // namespace
}  // namespace qh
