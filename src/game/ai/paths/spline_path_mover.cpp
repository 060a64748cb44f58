/*
 * Carries an object along a spline in a routine that raises a parameter from 0 to 1, a little each
 * frame, and draws the object towards the curve's point there. OnStart works out the rate and
 * either starts the routine or leaves that to the trigger. When looping, each pass ends by
 * starting a new one.
 */
#include "game/ai/paths/spline_path_mover.h"

#include "game/ai/paths/spline_path.h"

namespace qh {

void SplinePathMover::Describe(Type<SplinePathMover>& type) {
    QH_FIELDS(type, orientToSpline, attachToNearestSpline, splinePath, looping, waitForTrigger, moveTime, passengers,
              passengerPositions);
}

void SplinePathMover::OnStart() {
    thisTransform = &GetObject();
    // Ten seconds give 0.1, so a frame of 0.02 s adds 0.002. A time of zero or less ends the pass
    // on the first later frame in which time has passed.
    oneOverTime = moveTime > 0.0f ? 1.0f / moveTime : kInfinity;
    if (!splinePath) return Log::Error("Couldn't find spline path for {}", Name());
    if (!waitForTrigger) StartRoutine(Move());
}

void SplinePathMover::SetPassengers(std::vector<Ref<Object>> newPassengers) {
    passengers = std::move(newPassengers);
    passengerPositions.clear();
    for (const Ref<Object>& passenger : passengers)
        passengerPositions.push_back(passenger ? passenger->LocalPosition() : kZero);
}

void SplinePathMover::OnTriggerEnter(Collider& /*other*/) {
    if (splinePath) StartRoutine(Move());
}

Routine SplinePathMover::Move() {
    Object& object = GetObject();
    const auto point = [this](float t) { return splinePath ? splinePath->Evaluate(t) : kZero; };
    if (orientToSpline) {
        const Vec3 back = Normalized(point(0.0f) - point(0.05f));
        lastPos = point(0.0f) + back * 0.5f;
        if (SqrLength(back) > 0.0f) object.SetRotation(LookRotation(-back));
    }
    float t = 0.0f;
    for (bool first = true;; first = false) {
        const float dt = Time::SmoothDelta();
        if (!first) {
            t += dt * oneOverTime;
            if (t >= 1.0f) {
                if (looping) StartRoutine(Move());
                co_return;
            }
        }
        // Closes only the fraction `dt` of the gap, 2% at 0.02 s, so the object eases after the
        // point.
        object.SetPosition(Lerp(object.Position(), point(t), dt));
        const Vec3 moved = object.Position() - lastPos;
        // The limit is squared, so 0.1 m. `lastPos` moves on only when it is exceeded, which lets
        // slow movement add up until it gives a steady direction.
        if (orientToSpline && SqrLength(moved) > 0.01f) {
            const Vec3 forward = Lerp(object.Forward(), Normalized(moved), dt * 40.0f);
            if (SqrLength(forward) > 0.0f) object.SetRotation(LookRotation(forward));
            lastPos = object.Position();
        }
        for (size_t i = 0; i < passengers.size() && i < passengerPositions.size(); ++i) {
            if (passengers[i]) passengers[i]->SetLocalPosition(passengerPositions[i]);
        }
        co_await NextFrame();
    }
}

}  // namespace qh
