/*
 * Moves the head, hands and sticks of a DeviceState along sine waves of the time `t`, around the
 * poses that the constructor took from it.
 */
#include "sway.h"

#include <cmath>

namespace qh {

Sway::Sway(DeviceState& devices)
    : devices(devices),
      head(devices.head),
      left(devices[Controller::Left].pose),
      right(devices[Controller::Right].pose) {}

// At t = 0 the sines are zero and only the right hand is turned, by 30 * cos(0) = 30.
void Sway::At(float t) {
    devices[Controller::Left].stick = {0.3f * std::sin(0.5f * t), 0.9f};
    devices[Controller::Right].stick = {0.6f * std::sin(0.8f * t), 0.0f};
    devices.head.position = head.position + Vec3(0.05f * std::sin(1.3f * t), 0.03f * std::sin(2.1f * t), 0.0f);
    devices.head.rotation = head.rotation * Euler(10.0f * std::sin(0.9f * t), 35.0f * std::sin(0.6f * t), 0.0f);
    // Added to the left hand and taken from the right, so they swing in opposite directions.
    const Vec3 swing(0.0f, 0.15f * std::sin(2.5f * t), 0.2f * std::sin(1.7f * t));
    devices[Controller::Left].pose = {left.position + swing, left.rotation * Euler(30.0f * std::sin(t), 0, 0)};
    devices[Controller::Right].pose = {right.position - swing, right.rotation * Euler(0, 30.0f * std::cos(t), 0)};
}

}  // namespace qh
