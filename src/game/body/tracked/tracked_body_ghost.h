#pragma once

#include <string_view>

#include "game/body/tracked/tracked_body_networked.h"

namespace qh {

class FullBodyIK;

/// Adds the ghost skeleton that a dead player plays on as, where the mode allows it. A second solver poses it from
/// the same head and hand targets.
class TrackedBodyGhost : public TrackedBodyNetworked {
public:
    static constexpr std::string_view ghostPrefabPath = "Ghosts/Skeleton_Ghost_Light";

    static void Describe(Type<TrackedBodyGhost>& type);

    /// Showing the ghost of a living body is refused.
    void SetGhostEnabled(bool to);
    /// The ghost's while it shows, else the model's.
    Ref<Object> currentModel() const override;
    /// A target at the bone's pose, under the body.
    Ref<Object> CreateIKTarget(Object& bone);

    bool EnableGhost = false;  ///< the body shows a ghost when it dies
    Ref<Object> ghost;         ///< the ghost model, or an empty placeholder for the local player
    Ref<FullBodyIK> ghostIK;   ///< none for the placeholder
    bool ghostEnabled = false;

protected:
    void UpdateIKTargets() override;
    void OnKillFlag() override;
    void OnSpawnFlag() override;
    void OnRespawnFlag() override;

private:
    void CreateGhost();
    /// The ghost's solver takes the body's head and hand targets.
    void FollowTargets();
};

}  // namespace qh
