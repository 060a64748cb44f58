/*
 * Keeps the list of enabled cameras and converts between the world and the viewport, which runs
 * from (0, 0) at the lower left to (1, 1) at the upper right.
 */
#include "engine/render/components/camera.h"

#include <glm/gtc/matrix_transform.hpp>

namespace qh {
namespace {

std::vector<Ref<Camera>> cameras;

}  // namespace

void Camera::Describe(Type<Camera>& type) {
    QH_FIELDS(type.Early(Priority::Engine), fieldOfView, nearClip, farClip, depth, clear, backgroundColor, cullingMask);
}

const std::vector<Ref<Camera>>& Camera::All() {
    return cameras;
}

Ref<Camera> Camera::Main() {
    // The list is in the order of enabling, so the earliest enabled camera wins when several carry
    // the tag.
    for (const Ref<Camera>& camera : cameras) {
        if (camera->GetObject().Tag() == "MainCamera") return camera;
    }
    return nullptr;
}

Ref<Camera> Camera::Current() {
    return current;
}

Mat4 Camera::WorldToClip() const {
    // The object's scale is left out, so it cannot distort the view.
    return glm::perspectiveLH_NO(fieldOfView * kDegToRad, aspect, nearClip, farClip) *
           glm::inverse(Trs(Position(), Rotation(), kOne));
}

Vec3 Camera::WorldToViewport(Vec3 point) const {
    const Vec4 clip = WorldToClip() * Vec4(point, 1.0f);
    // The z returned is the distance along the view direction; it is negative behind the camera,
    // where x and y are still filled in.
    return clip.w == 0.0f ? kZero : Vec3(Vec2(clip) / clip.w * 0.5f + 0.5f, clip.w);
}

Ray Camera::ViewportToRay(Vec2 point) const {
    // With 90 degrees and an aspect of 2, the point (1, 0.5) gives a slope of (2, 0).
    const Vec2 slope = (point * 2.0f - 1.0f) * Vec2(aspect, 1.0f) * std::tan(fieldOfView * kDegToRad / 2.0f);
    return {Position(), Rotation() * Normalized(Vec3(slope, 1.0f))};
}

void Camera::OnEnable() {
    cameras.push_back(this);
}

void Camera::OnDisable() {
    std::erase(cameras, this);
}

}  // namespace qh
