#pragma once

#include <vector>

#include "engine/scene/component.h"

namespace qh {

class SplinePath;

/// Carries its object once, or in a loop, along a path in a fixed time, from its start or whenever something enters
/// its trigger, keeping its passengers where they sit on it.
class SplinePathMover : public Component {
public:
    static void Describe(Type<SplinePathMover>& type);

    /// Null empties them; each keeps the local position it has now.
    void SetPassengers(std::vector<Ref<Object>> newPassengers);

    bool orientToSpline = true;
    bool attachToNearestSpline = false;
    Ref<SplinePath> splinePath;
    bool looping = false;
    bool waitForTrigger = false;
    float moveTime = 10.0f;  ///< seconds a pass
    std::vector<Ref<Object>> passengers;
    std::vector<Vec3> passengerPositions;

protected:
    void OnStart() override;
    void OnTriggerEnter(Collider& other) override;

private:
    Routine Move();

    float oneOverTime = 1.0f;
    Ref<Object> thisTransform;
    Vec3 lastPos = kZero;
};

}  // namespace qh
