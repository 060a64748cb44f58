#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

class SceneCamera : public Component {
public:
    enum class CameraType { Main };

    static Ref<SceneCamera> Find(CameraType) {
        Unbuilt();
        return nullptr;
    }
};

}  // namespace qh
