/*
 * Lets a flow create console variables and run console commands. Each node does its work in one
 * execution and completes at once, so the flow moves on in the same pass. The clamped nodes reuse
 * the plain one and replace only the registration step.
 */
#include "engine/console/console.h"
#include "game/app/game_settings.h"
#include "game/flow/action_node.h"
#include "game/flow/general/registration.h"

namespace qh::ActionFlowData {
namespace {

/// Makes a console variable, which outlives the flow.
template <class T>
struct CreateCmd : ActionNode {
    static void Describe(Type<CreateCmd>& type) { QH_FIELDS(type.template Base<ActionNode>(), cmdName, cmdValue); }

    Status OnExecute() override {
        // A node without a name registers nothing, yet completes like the others, so the flow is
        // not held up.
        if (!cmdName.empty()) RegisterCmd();
        return MarkCompleted();
    }
    virtual bool RegisterCmd() { return ConsoleVariable<T>(cmdValue).Register(cmdName); }

    std::string cmdName;
    // The braces give numbers and bools a defined start of zero or false when content sets no
    // value.
    T cmdValue{};
};

template <class T>
struct CreateClampedCmd : CreateCmd<T> {
    static void Describe(Type<CreateClampedCmd>& type) {
        QH_FIELDS(type.template Base<CreateCmd<T>>(), minValue, maxValue);
    }

    bool RegisterCmd() override {
        return ConsoleVariable<T>(this->cmdValue, minValue, maxValue).Register(this->cmdName);
    }

    // Both bounds start at zero, so content has to set them to get a wider range.
    T minValue{};
    T maxValue{};
};

// Real types rather than aliases, because RegisterNodes takes the registered name from the type
// itself.
struct CreateCmdBool : CreateCmd<bool> {};
struct CreateCmdInt : CreateCmd<int> {};
struct CreateCmdFloat : CreateCmd<float> {};
struct CreateCmdString : CreateCmd<std::string> {};
struct CreateCmdClampedInt : CreateClampedCmd<int> {};
struct CreateCmdClampedFloat : CreateClampedCmd<float> {};

/// The line may come from a variable, so that a flow can hand a value to a command.
struct InvokeConsoleCommand : ActionNode {
    static void Describe(Type<InvokeConsoleCommand>& type) { QH_FIELDS(type.Base<ActionNode>(), cmd); }

    Status OnExecute() override {
        // The text is fetched when the node runs, so a bound variable gives the value it has at
        // that moment.
        Console::Run(cmd.Get());
        return MarkCompleted();
    }

    Bindable<std::string> cmd;
};

struct LoadCommandOverrides : ActionNode {
    Status OnExecute() override {
        Console::RunList(GameSettings::GetString(GameSettings::command_overrides));
        return MarkCompleted();
    }
};

}  // namespace

// Content finds these nodes by name, under the prefix that RegisterNodeAs adds.
void RegisterConsoleNodes() {
    RegisterNodes<CreateCmdBool, CreateCmdInt, CreateCmdFloat, CreateCmdString, CreateCmdClampedInt,
                  CreateCmdClampedFloat, InvokeConsoleCommand, LoadCommandOverrides>();
}

}  // namespace qh::ActionFlowData
