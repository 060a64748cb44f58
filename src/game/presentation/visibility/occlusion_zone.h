#pragma once

#include "engine/scene/component.h"

namespace qh {

/// A part of the level that is shown or hidden as one, named by its id; the objects it lists go with it.
class OcclusionZone : public Component {
public:
    static void Describe(Type<OcclusionZone>& type);

    /// Sets the listed objects outside the zone active or inactive.
    void ShowAdditional(bool visible);

    std::string zoneId = "undefined";
    bool startHidden = false;
    Color zoneColor{1.0f, 0.0f, 0.0f, 0.2f};  ///< how an editor shows it
    std::vector<Ref<Object>> additionalObjects;

private:
    void OnCreate() override;
};

/// A marker for authoring visibility, gone once the level runs.
class OcclusionNode : public Component {
private:
    void OnCreate() override;
};

}  // namespace qh
