#pragma once

#include "engine/scene/component.h"

namespace qh {

enum class FingerTipType { Left, Right };

/// The tip of a hand model's index finger, which presses keys and may carry a child "laser_pointer".
class FingerTip : public Component {
public:
    static void Describe(Type<FingerTip>& type);

    /// The oldest tip of that side, or null.
    static Ref<Object> Get(FingerTipType type);
    static void EnablePointer(FingerTipType type, bool enable);
    void EnablePointer(bool enable);

    FingerTipType fingerTip = FingerTipType::Left;

private:
    static Ref<FingerTip> Find(FingerTipType type);

    void OnCreate() override;
    void OnDestroy() override;
    void DelayedEnable();

    static inline std::vector<Ref<FingerTip>> fingerTips;

    Ref<Object> laserPointer;
};

}  // namespace qh
