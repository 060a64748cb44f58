#pragma once

#include "engine/base/unbuilt.h"
#include "engine/scene/component.h"

namespace qh {

class AvatarPlayer;

/// A walk-up station: the walk-up volume shows it as the local player approaches, and offers its controls while the
/// player stands still near it.
class IEventState {
public:
    virtual ~IEventState() = default;

    virtual std::string GetName() const = 0;
    virtual Ref<Object> GetTransform() const = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void ShowController(Ref<AvatarPlayer> avatar) = 0;
    virtual void HideController(Ref<AvatarPlayer> avatar) = 0;
};

/// The walk-up panel of a hub launch station.
class UIEventState : public Component, public IEventState {
public:
    static void Describe(Type<UIEventState>& type) {
        type.Field("walkUpDistance", &UIEventState::walkUpDistance)
            .Field("controllerDistance", &UIEventState::controllerDistance);
    }

    std::string GetName() const override { return Name(); }
    Ref<Object> GetTransform() const override { return &GetObject(); }
    void Show() override { Unbuilt(); }
    void Hide() override { Unbuilt(); }
    void ShowController(Ref<AvatarPlayer>) override { Unbuilt(); }
    void HideController(Ref<AvatarPlayer>) override { Unbuilt(); }

    /// Within reach of the panel.
    bool InRange(Vec3 position) const { return Distance(Position(), position) < walkUpDistance * 1.05f; }
    /// Hides or shows them; false when the panel has none.
    bool ShowPrivateRoomOptions(bool /*show*/) {
        Unbuilt();
        return false;
    }

    float walkUpDistance = 2.0f;      ///< metres
    float controllerDistance = 1.0f;  ///< metres
    bool LaunchPrivateRoom = false;
};

}  // namespace qh
