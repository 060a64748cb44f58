#pragma once

#include "engine/scene/types/codec.h"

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

/// An enumeration knows one name for each value, and this one has a second.
template <>
inline void qh::Codec<qh::ActionFlowData::ActionButton>::Read(const Reader& reader,
                                                              ActionFlowData::ActionButton& button) {
    using ActionFlowData::ActionButton;
    const bool isAlias = reader.IsText() && reader.Text() == "RemoteTrigger";
    button =
        isAlias ? ActionButton::RemoteTrigger : ActionButton(detail::ReadEnum(reader, EnumMembers<ActionButton>()));
}
