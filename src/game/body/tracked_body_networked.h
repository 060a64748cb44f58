#pragma once

#include "game/body/tracked_body_hits.h"

namespace qh {

/// Adds the spawn, kill and respawn flags, remote proxy smoothing, hand locks, body scale and model visibility.
class TrackedBodyNetworked : public TrackedBodyHits {
public:
    virtual Ref<Object> currentModel() const {
        Unbuilt();
        return nullptr;
    }
    virtual void SetModelVisibility(bool /*visible*/) { Unbuilt(); }
    virtual void OnPreDespawn() { Unbuilt(); }
    virtual void ReattachModelToParent() { Unbuilt(); }

protected:
    virtual void OnKillFlag() { Unbuilt(); }
    virtual void OnSpawnFlag() { Unbuilt(); }
    virtual void OnRespawnFlag() { Unbuilt(); }
};

}  // namespace qh
