#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

enum class MusicCommand { Intro, BaseLayer, TensionLayer, ActionLayer, Stop };

class MusicManager : public Component {
public:
    static bool IsLoaded() {
        Unbuilt();
        return false;
    }
    static void UpdateFromLoadedScene(Ref<MusicManager> /*other*/) { Unbuilt(); }
    static void PlayCommand(MusicCommand) { Unbuilt(); }
    static void ResetDefaultTracks() { Unbuilt(); }
};

}  // namespace qh
