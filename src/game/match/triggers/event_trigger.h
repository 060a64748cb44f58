#pragma once

#include "engine/scene/component.h"

namespace qh {

class AvatarPlayer;
class IEventState;
class SphereCollider;

/// The walk-up volume of a station: it shows the station as the local player comes near, and offers its controls
/// while the player stands still within `controllerDistance` of its centre.
class EventTrigger : public Component {
public:
    static void Describe(Type<EventTrigger>& type);

    /// Makes the volume under the station, and gives its collider.
    static Ref<SphereCollider> InitTrigger(Ref<IEventState> es, float radius, float controllerRadius);

    Ref<IEventState> eventState;
    bool isTriggered = false;
    bool isControllerTriggered = false;
    float controllerDistance = 2.5f;  ///< metres

private:
    void OnEnable() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    /// Whether the volume counts this avatar in. One that went while inside sent no exit, so its successor starts anew.
    bool Holds(Ref<AvatarPlayer> avatar);

    Ref<AvatarPlayer> triggeredBy;
};

/// Tells who listens when its object goes.
class EventNotifier : public Component {
public:
    using OnDestroyedEventHandler = Event<Ref<Object>>;

    OnDestroyedEventHandler evt_OnDestroyed;

private:
    void OnDestroy() override;
};

}  // namespace qh
