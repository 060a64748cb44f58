/*
 * Declares a component with two static queries, each of which calls Unbuilt ahead of returning
 * false or null.
 */
#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

class CameraRecenterNode : public Component {
public:
    static bool IsValid() {
        Unbuilt();
        return false;
    }
    static Ref<Object> location() {
        Unbuilt();
        return nullptr;
    }
};

}  // namespace qh
