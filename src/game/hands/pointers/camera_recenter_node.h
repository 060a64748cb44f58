#pragma once

#include "engine/scene/component.h"
#include "game/core/lists/fast_list.h"

namespace qh {

/// Marks where a recentre puts the camera in a menu scene.
class CameraRecenterNode : public Component {
public:
    static bool IsValid() { return GetActiveNode() != nullptr; }
    static Ref<Object> location() { return GetActiveNode(); }
    /// The object of the first enabled node, or null.
    static Ref<Object> GetActiveNode() {
        for (const Ref<CameraRecenterNode> node : theNodes) {
            if (node->GetObject().IsActiveSelf()) return node->GetObject();
        }
        return nullptr;
    }

private:
    void OnEnable() override { theNodes.Add(this); }
    void OnDisable() override { theNodes.RemoveFast(this); }

    static inline FastList<Ref<CameraRecenterNode>> theNodes;
};

}  // namespace qh
