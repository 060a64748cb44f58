#pragma once

#include <string>

#include "engine/scene/component.h"

namespace qh {

/// Adds a menu scene to the current one when created.
class UIMenuLoader : public Component {
public:
    static void Describe(Type<UIMenuLoader>& type);

    Routine AsyncLoad(std::string name);

    std::string sceneName = "EndMenu";
    bool autoLoadOnAwake = true;
    std::string sceneRootName;
    bool autoDisableSceneRoot = true;
    Ref<Object> rootObject;  ///< not saved with the scene

private:
    void OnCreate() override;
};

}  // namespace qh
