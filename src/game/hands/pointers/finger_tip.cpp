/*
 * Keeps a shared list of finger tips, so that static calls can reach a tip by its side, and
 * switches the laser each may carry. A tip joins in OnCreate and must leave in OnDestroy, or Find
 * would go through a dead entry.
 */
#include "game/hands/pointers/finger_tip.h"

namespace qh {
namespace {

constexpr float kEnableAgainSecs = 0.25f;

}  // namespace

void FingerTip::Describe(Type<FingerTip>& type) {
    QH_FIELDS(type, fingerTip);
}

Ref<FingerTip> FingerTip::Find(FingerTipType type) {
    for (const Ref<FingerTip> tip : fingerTips) {
        if (tip->fingerTip == type) return tip;
    }
    return nullptr;
}

Ref<Object> FingerTip::Get(FingerTipType type) {
    const Ref<FingerTip> tip = Find(type);
    return tip ? &tip->GetObject() : nullptr;
}

void FingerTip::EnablePointer(FingerTipType type, bool enable) {
    if (const Ref<FingerTip> tip = Find(type)) tip->EnablePointer(enable);
}

void FingerTip::EnablePointer(bool enable) {
    if (!laserPointer) return;
    // Drops a pending DelayedEnable, which would otherwise switch the laser back on shortly after
    // it was switched off.
    CancelCalls();
    laserPointer->SetActive(enable);
    if (enable) CallAfter(kEnableAgainSecs, &FingerTip::DelayedEnable);
}

void FingerTip::DelayedEnable() {
    if (laserPointer) laserPointer->SetActive(true);
}

void FingerTip::OnCreate() {
    fingerTips.push_back(this);
    laserPointer = GetObject().Find("laser_pointer");
    EnablePointer(false);
}

void FingerTip::OnDestroy() {
    std::erase(fingerTips, Ref<FingerTip>(this));
}

}  // namespace qh
