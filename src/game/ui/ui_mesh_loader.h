#pragma once

#include "engine/graph/bindable.h"
#include "engine/scene/component.h"

namespace qh {

/// Shows a copy of the template that its parameter names, and replaces it when the parameter changes.
class UIMeshLoader : public Component {
public:
    static void Describe(Type<UIMeshLoader>& type);

    Ref<Object> CurrentObject() const { return currentObject; }

    Bindable<Ref<Object>> meshPrefab;
    Vec3 meshOffset{};
    Vec3 meshAngles{};  ///< degrees
    Ref<Object> respawnFXPrefab;

private:
    void OnCreate() override;
    void OnEnable() override;
    void OnFrame() override;
    void Load();

    Ref<Object> lastPrefab;
    Ref<Object> currentObject;
    bool created = false;
};

}  // namespace qh
