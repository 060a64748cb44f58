#pragma once

#include "game/body/tracked/tracked_body_replacement.h"

namespace qh {

/// The body that every avatar template carries.
class AvatarBody final : public TrackedBodyReplacement {
public:
    static void Describe(Type<AvatarBody>& type) { type.Base<TrackedBodyReplacement>(); }
};

}  // namespace qh
