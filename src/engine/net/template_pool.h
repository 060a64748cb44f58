#pragma once

#include "engine/scene/object.h"

namespace qh {

/// Where networked objects come from and go back to, on every client. It must also be Tracked.
class TemplatePool {
public:
    virtual ~TemplatePool() = default;

    /// An inactive object at that pose, or null. The name may come from another client.
    virtual Ref<Object> Instantiate(std::string_view templateName, Vec3 position, Quat rotation) = 0;
    virtual void Destroy(Object& object) = 0;
    /// Whether Instantiate knows this template by its bare name.
    virtual bool Caches(const Object& /*original*/) const { return false; }
};

}  // namespace qh
