/*
 * Supplies the flow nodes that write to variables: arithmetic, assignment, cycling, random values,
 * room settings and easing over time. Many share a base whose OnExecute checks that a variable is
 * set and then calls the virtual Change, whose result decides between completing and failing. The
 * rest run their own execution and write through their own binding. The templates become usable
 * nodes only for the value types listed at registration.
 */
#include "engine/base/text/format.h"
#include "engine/base/text/text.h"
#include "game/core/types/game_types.h"
#include "game/flow/general/registration.h"
#include "game/flow/node_kinds.h"
#include "game/platform/platform.h"

namespace qh::ActionFlowData {
namespace {

/// Changes a blackboard variable, and fails while it has been given none.
template <class T>
struct VariableNode : ActionNode {
    static void Describe(Type<VariableNode>& type) { QH_FIELDS(type.template Base<ActionNode>(), variable); }

    // The check comes first and short-circuits, so Change runs only with a variable in place and
    // overrides needn't test for it.
    Status OnExecute() override { return CompleteIf(!variable.IsUnset() && Change()); }
    // Returns false to make the node fail.
    virtual bool Change() = 0;

    // Starts out unset, so a node nobody configured can be told from one that holds a default
    // value.
    Bindable<T> variable = Bindable<T>::Unset();
};

template <class T, class Operation>
struct Arithmetic : VariableNode<T> {
    static void Describe(Type<Arithmetic>& type) { QH_FIELDS(type.template Base<VariableNode<T>>(), otherValue); }

    bool Change() override {
        // Fails before anything is written, so the variable keeps its value.
        if (otherValue.IsUnset()) return false;
        // Integers are worked out in 64 bits and cut back, so they wrap.
        using Wide = std::conditional_t<std::is_integral_v<T>, int64_t, T>;
        const Wide left = this->variable.Get();
        const Wide right = otherValue.Get();
        // Dividing integers by zero is undefined in C++, so 7 / 0 is caught here and gives 0.
        // Floats aren't caught and follow their own rules.
        const bool undefined = std::is_integral_v<T> && std::is_same_v<Operation, std::divides<>> && right == 0;
        // Only the chosen branch is evaluated, so the division by zero never runs. For int,
        // 2147483647 + 1 wraps to -2147483648, and 7 / 2 gives 3.
        this->variable.Set(undefined ? T{} : static_cast<T>(Operation()(left, right)));
        return true;
    }

    Bindable<T> otherValue;
};

// These give each operation a template with a single type parameter, which is how they are passed
// to RegisterGenericNode.
template <class T>
struct Add : Arithmetic<T, std::plus<>> {};
template <class T>
struct Subtract : Arithmetic<T, std::minus<>> {};
template <class T>
struct Multiply : Arithmetic<T, std::multiplies<>> {};
template <class T>
struct Divide : Arithmetic<T, std::divides<>> {};

struct IncrementInt : VariableNode<int> {
    bool Change() override {
        // Widened before adding, so the largest int wraps to the smallest and the addition itself
        // can't overflow.
        variable.Set(static_cast<int>(int64_t{variable.Get()} + 1));
        return true;
    }
};

template <class T>
struct SetVar : VariableNode<T> {
    static void Describe(Type<SetVar>& type) { QH_FIELDS(type.template Base<VariableNode<T>>(), variableValue); }

    bool Change() override {
        if (variableValue.IsUnset()) return false;
        this->variable.Set(variableValue.Get());
        return true;
    }

    Bindable<T> variableValue;
};

/// Steps to the next of a list of values, which are compared as text; from any other value, to the first.
template <class T>
struct CycleValue : VariableNode<T> {
    enum class Dir { Forwards, Backwards };

    static void Describe(Type<CycleValue>& type) { QH_FIELDS(type.template Base<VariableNode<T>>(), cycleDir, values); }

    bool Change() override {
        // This also protects NextIndex, which divides by the size and falls back to index 0.
        if (values.empty()) return false;
        const std::optional<T> next = Parse(values[NextIndex()]);
        // An entry that can't be parsed leaves the variable as it was, and the node logs and
        // fails.
        if (next) this->variable.Set(*next);
        if (!next)
            Log::Error("[CycleValue] cycling of types {} NOT supported or set up incorrectly!", VariableTypeName<T>());
        return next.has_value();
    }
    size_t NextIndex() const {
        // An entry matches only if it is spelt the way ToText spells the value, apart from upper
        // and lower case.
        const std::string current = ToText(this->variable.Get());
        for (size_t i = 0; i < values.size(); ++i) {
            // Going backwards adds size - 1 because an unsigned index can't drop below zero: of
            // three values, index 0 goes to (0 + 2) % 3 = 2. The first match wins, so values
            // should be distinct: with a, b, a, c, going forwards never reaches c.
            if (EqualsIgnoreCase(values[i], current))
                return (i + (cycleDir == Dir::Forwards ? 1 : values.size() - 1)) % values.size();
        }
        return 0;
    }
    // Each type registered for CycleValue needs a branch of its own here.
    static std::optional<T> Parse(const std::string& text) {
        if constexpr (std::is_same_v<T, int>) return ParseInt(text);
        if constexpr (std::is_same_v<T, float>) return ParseFloat(text);
        if constexpr (std::is_same_v<T, std::string>) return text;
    }

    Dir cycleDir = Dir::Forwards;
    std::vector<std::string> values;
};

template <class T>
struct RandomNumber : VariableNode<T> {
    static void Describe(Type<RandomNumber>& type) { QH_FIELDS(type.template Base<VariableNode<T>>(), min, max); }

    bool Change() override {
        // For integers the upper end is left out: 1 and 4 give 1, 2 or 3.
        this->variable.Set(Random::Range(min.Get(), max.Get()));
        return true;
    }

    Bindable<T> min;
    Bindable<T> max;  ///< which only a float can reach
};

struct RandomInt : RandomNumber<int> {};
struct RandomFloat : RandomNumber<float> {};

struct RandomString : ActionNode {
    static void Describe(Type<RandomString>& type) { QH_FIELDS(type.Base<ActionNode>(), strings, variable); }

    Status OnExecute() override {
        // An empty list has no index to draw, so it must be turned away first.
        if (strings.empty()) return FailWith("[RandomString] ERROR - missing strings in array");
        variable.Set(strings[Random::Index(strings)]);
        return MarkCompleted();
    }

    std::vector<std::string> strings;
    Bindable<std::string> variable;
};

/// Only checks that it names a variable.
template <class T>
struct DebugVar : VariableNode<T> {
    // The base has already refused an unset variable by the time this runs, so there is nothing
    // left to check.
    bool Change() override { return true; }
};

/// Copies one match setting of the current platform room, when there is such a setting.
template <class T>
struct GetGameInfoVariable : ActionNode {
    static void Describe(Type<GetGameInfoVariable>& type) {
        QH_FIELDS(type.template Base<ActionNode>(), keyName, variable);
    }

    Status OnExecute() override {
        // The binding itself is passed on to be filled in, and the node completes whether or not
        // the setting exists.
        Platform::GetCurrentRoomInfo(keyName, variable);
        return MarkCompleted();
    }

    std::string keyName = "gamemode";
    Bindable<T> variable;
};

/// Eases a variable from one value to another. An integer is rounded down on the way.
template <class T>
struct Lerp : ActionTweenNode {
    static void Describe(Type<Lerp>& type) {
        QH_FIELDS(type.template Base<ActionTweenNode>(), variable, startingValue, endingValue);
    }

    Status StartTween() override {
        if (variable.IsUnset()) return MarkFailure();
        using Carried = decltype(Carry(T{}));
        const Callback<Carried> step{this, [this](const Carried& value) {
                                         if constexpr (std::is_same_v<T, int>) {
                                             // Going from 0 to 3, a carried 2.9 still writes 2, so
                                             // 3 appears only on arrival. Below zero this rounds
                                             // away from it: -0.5 writes -1.
                                             variable.Set(FloorToInt(value));
                                         } else {
                                             // For Vec2 this drops the z that Carry added.
                                             variable.Set(T(value));
                                         }
                                     }};
        // Both ends are read once here, so changing them during the tween has no effect on it.
        return WaitForTween(
            Tweens::Value(Agent(), Carry(startingValue.Get()), Carry(endingValue.Get()), tweenTime.Get(), step));
    }
    // Picks the type the tween works in: int travels as float so that it can pass through
    // fractions, Vec2 as Vec3 with z at 0, and the others as themselves. The callback above has to
    // undo the same conversion.
    static auto Carry(T value) {
        if constexpr (std::is_same_v<T, int>) {
            return static_cast<float>(value);
        } else if constexpr (std::is_same_v<T, Vec2>) {
            return Vec3(value, 0.0f);
        } else {
            return value;
        }
    }

    Bindable<T> variable = Bindable<T>::Unset();
    Bindable<T> startingValue;
    Bindable<T> endingValue;
};

}  // namespace

void RegisterVariableNodes() {
    using Text = std::string;
    RegisterNodes<IncrementInt, RandomInt, RandomFloat, RandomString>();
    RegisterGenericNode<Add, int, float>("Add");
    RegisterGenericNode<Subtract, int, float>("Subtract");
    RegisterGenericNode<Multiply, int, float>("Multiply");
    RegisterGenericNode<Divide, int, float>("Divide");
    RegisterGenericNode<SetVar, bool, int, float, Text, Ref<Object>, GameModeType, Team>("SetVar");
    RegisterGenericNode<CycleValue, int, float, Text>("CycleValue");
    RegisterGenericNode<DebugVar, bool, int, float, Text, Ref<Object>>("DebugVar");
    RegisterGenericNode<GetGameInfoVariable, bool, int, float, Text, GameModeType>("GetGameInfoVariable");
    RegisterGenericNode<Lerp, int, float, Color, Vec2, Vec3>("Lerp");
}

}  // namespace qh::ActionFlowData
