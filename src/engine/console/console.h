#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/text/format.h"
#include "engine/base/text/text.h"

namespace qh {

/// The developer's commands and variables, by trimmed lower-case name. They outlive scenes.
/// When the game runs in a terminal, each line typed there is run.
namespace Console {

/// Gets the text after the name, and gives whether it could do as asked.
using Command = std::function<bool(std::string_view arguments)>;

/// Replaces an entry of the same name, with a warning. False for a name that is empty or holds white space.
bool Register(std::string_view name, Command command);

/// Runs "name arguments". False, and logged, for an unknown name or a command that fails.
bool Run(std::string_view line);
/// Runs each piece between the separators.
void RunList(std::string_view lines, char separator = ';');

/// "true" and "false", "on" and "off", or 1 and 0.
std::optional<bool> ParseSwitch(std::string_view text);

}  // namespace Console

/// A bool, int, float or text that the console can show and set. Copies share one value.
template <class T>
class ConsoleVariable {
public:
    ConsoleVariable() : ConsoleVariable(T{}) {}
    explicit ConsoleVariable(T initial) : state(new State{std::move(initial)}) {}
    /// Keeps the value within the range, from the start.
    ConsoleVariable(T initial, T min, T max) : state(new State{{}, std::pair(std::move(min), std::move(max))}) {
        Set(std::move(initial));
    }

    const T& Get() const { return state->value; }
    void Set(T value) const {
        if constexpr (std::is_same_v<T, int> || std::is_same_v<T, float>) {
            if (state->range) value = Clamp(value, state->range->first, state->range->second);
        }
        state->value = std::move(value);
    }

    bool Register(std::string_view name) const;

private:
    struct State {
        T value;
        std::optional<std::pair<T, T>> range;
    };

    std::shared_ptr<State> state;
};

void InstallConsole();

}  // namespace qh
