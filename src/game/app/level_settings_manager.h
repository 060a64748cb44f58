#pragma once

#include "engine/scene/component.h"

namespace qh {

/// Lets the settings override the start options on its object's blackboard, before any flow reads them.
class LevelSettingsManager : public Component {
public:
    static void Describe(Type<LevelSettingsManager>& type) { type.Early(); }

private:
    void OnStart() override;
};

}  // namespace qh
