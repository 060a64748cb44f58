/*
 * Adds the two content roots beside the executable, then calls the facilities' install functions
 * one after another in a fixed order. The roots go first, so that they are in place by the time
 * the first facility installs.
 */
#include "engine/host/engine.h"

#include "engine/animation/animation.h"
#include "engine/audio/audio.h"
#include "engine/base/system/files.h"
#include "engine/console/console.h"
#include "engine/graph/graph.h"
#include "engine/navigation/navigation.h"
#include "engine/net/network.h"
#include "engine/online/online.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/scene/loading/content.h"
#include "engine/voice/voice.h"
#include "engine/xr/devices.h"

namespace qh {

void InstallEngine() {
    Content::AddRoot(Files::ExecutableDir() / "content");
    Content::AddRoot(Files::ExecutableDir() / "baked");
    InstallConsole();
    InstallGraph();
    InstallXr();
    InstallPhysics();
    InstallNet();
    InstallOnline();
    InstallRender();
    InstallAudio();
    InstallVoice();
    InstallNavigation();
    InstallAnimation();
}

}  // namespace qh
