#pragma once

#include "engine/scene/component.h"

namespace qh {

/// A part of the level that the baked visibility switches as one, named by its id.
class OcclusionZone : public Component {
public:
    static void Describe(Type<OcclusionZone>& type) { type.Field("zoneId", &OcclusionZone::zoneId); }

    std::string zoneId;
};

}  // namespace qh
