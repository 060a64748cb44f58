#pragma once

#include "game/app/game_settings.h"
#include "game/core/types/game_types.h"
#include "game/flow/action_node.h"

namespace qh {

/// A link that is followed when its node's value equals its own.
template <class T>
class ActionVarConnection : public ActionConnection {
public:
    static void Describe(Type<ActionVarConnection>& type) {
        QH_FIELDS(type.template Base<ActionConnection>(), otherVariable);
    }

    Bindable<T> otherVariable;
};

/// A link that is followed when its node's value, on the left, compares with its own.
template <class T>
class ActionCompareConnection : public ActionVarConnection<T> {
public:
    static void Describe(Type<ActionCompareConnection>& type) {
        QH_FIELDS(type.template Base<ActionVarConnection<T>>(), compareOp);
    }

    CompareOps compareOp = CompareOps::Equals;
};

using ActionBoolConnection = ActionVarConnection<bool>;
using ActionStringConnection = ActionVarConnection<std::string>;
using ActionTargetPlatformConnection = ActionVarConnection<GameSettings::TargetPlatform>;
using ActionIntConnection = ActionCompareConnection<int>;
using ActionFloatConnection = ActionCompareConnection<float>;

class ActionGameModeConnection : public ActionConnection {
public:
    static void Describe(Type<ActionGameModeConnection>& type) { QH_FIELDS(type.Base<ActionConnection>(), gameMode); }

    GameModeType gameMode = GameModeType::Shootout;
};

}  // namespace qh
