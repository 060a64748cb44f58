#pragma once

namespace qh::ActionFlowData {

enum class ActionButton {
    A,
    B,
    X,
    Y,
    RightTrigger,
    RightGrip,
    SystemHome,
    LeftTrigger,
    LeftGrip,
    GameMenu,
    RightThumb,
    LeftThumb,
    AnyTrigger,
    RemoteTrigger = AnyTrigger,
};

}  // namespace qh::ActionFlowData
