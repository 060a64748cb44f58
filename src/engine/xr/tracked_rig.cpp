/*
 * Keeps the anchors of tracked rigs posed from the headset and the controllers. Creation finds or
 * makes the anchors, enabling appends the rig to a shared list, and UpdateAll walks that list to
 * write local poses. The back of the list is the current rig, so the order of enabling matters.
 */
#include "engine/xr/tracked_rig.h"

#include "engine/xr/controllers.h"
#include "engine/xr/headset.h"

namespace qh {
namespace {

std::vector<Ref<TrackedRig>> enabledRigs;

Object& ChildOf(Object& parent, const std::string& name) {
    if (Ref<Object> child = parent.Find(name)) return *child;
    return Object::Create(name, &parent);
}

void Place(Ref<Object> anchor, const TrackedPose& pose) {
    if (anchor) anchor->SetLocalPose(pose.position, pose.rotation);
}

}  // namespace

void TrackedRig::Describe(Type<TrackedRig>& type) {
    type.Early();
}

Ref<TrackedRig> TrackedRig::Current() {
    return enabledRigs.empty() ? nullptr : enabledRigs.back();
}

void TrackedRig::UpdateAll() {
    for (const Ref<TrackedRig>& rig : enabledRigs) rig->UpdateAnchors();
}

void TrackedRig::OnCreate() {
    trackingSpace = ChildOf(GetObject(), "TrackingSpace");
    centerEyeAnchor = ChildOf(*trackingSpace, "CenterEyeAnchor");
    leftEyeAnchor = ChildOf(*trackingSpace, "LeftEyeAnchor");
    rightEyeAnchor = ChildOf(*trackingSpace, "RightEyeAnchor");
    leftHandAnchor = ChildOf(*trackingSpace, "LeftHandAnchor");
    rightHandAnchor = ChildOf(*trackingSpace, "RightHandAnchor");
    // Only looked up, not created, so it may stay null; Place then skips it.
    uiEyeAnchor = trackingSpace->Find("CenterEyeAnchor_UI");
    UpdateAnchors();
}

void TrackedRig::OnEnable() {
    enabledRigs.push_back(this);
    UpdateAnchors();
}

void TrackedRig::OnDisable() {
    // The others keep their order, so when the last rig goes, the one enabled before it is current
    // again.
    std::erase(enabledRigs, Ref<TrackedRig>(this));
}

void TrackedRig::UpdateAnchors() {
    const TrackedPose head = Headset::HeadPose();
    Place(centerEyeAnchor, head);
    Place(uiEyeAnchor, head);
    Place(leftEyeAnchor, Headset::EyePose(Eye::Left));
    Place(rightEyeAnchor, Headset::EyePose(Eye::Right));
    Place(leftHandAnchor, Controllers::LocalPose(Controller::Left));
    Place(rightHandAnchor, Controllers::LocalPose(Controller::Right));
}

}  // namespace qh
