#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

class FXManager : public Component {
public:
    static Ref<Object> StartFX(Ref<Object> /*prefab*/, Vec3 /*position*/, Quat /*rotation*/) {
        Unbuilt();
        return nullptr;
    }
};

}  // namespace qh
