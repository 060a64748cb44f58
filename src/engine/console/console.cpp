/*
 * Looks up the first word of a line in a process-wide table of commands and hands the trimmed rest
 * to the command found. Lines come from callers or, when standard input is a terminal, from a
 * reader that InstallConsole adds to the Devices phase. Variables go through the same table:
 * registering one stores a command that sets it when given text and then logs its value.
 */
#include "engine/console/console.h"

#include <poll.h>
#include <unistd.h>

#include <map>

#include "engine/base/ref.h"
#include "engine/base/text/log.h"
#include "engine/scene/frame.h"

namespace qh {
namespace {

std::map<std::string, Console::Command> commands;

// An empty result means that the text is no T; a string takes any text as it stands.
template <class T>
std::optional<T> Parse(std::string_view text) {
    if constexpr (std::is_same_v<T, bool>) return Console::ParseSwitch(text);
    if constexpr (std::is_same_v<T, int>) return ParseInt(text);
    if constexpr (std::is_same_v<T, float>) return ParseFloat(text);
    if constexpr (std::is_same_v<T, std::string>) return std::string(text);
}

void ReadTerminal() {
    // A process in the background is stopped if it reads the terminal.
    pollfd input{STDIN_FILENO, POLLIN};
    // The timeout of 0 makes poll return at once, so a frame does not wait for someone to type.
    if (poll(&input, 1, 0) <= 0 || tcgetpgrp(STDIN_FILENO) != getpgrp()) return;
    std::array<char, 4096> line;  // a terminal hands over one line at a time, and none longer
    const ssize_t length = read(STDIN_FILENO, line.data(), line.size());
    // Zero is the end of input and -1 an error; both are ignored. The line end is still in the
    // text, and Run trims it off.
    if (length > 0) Console::RunList({line.data(), static_cast<size_t>(length)});
}

}  // namespace

bool Console::Register(std::string_view name, Command command) {
    const std::string key = ToLower(Trim(name));
    if (key.empty() || key.find_first_of(kWhiteSpace) != std::string::npos) {
        Log::Error("[Console] \"{}\" cannot be a name.", name);
        return false;
    }
    if (!commands.insert_or_assign(key, std::move(command)).second) Log::Warning("[Console] Replaced \"{}\".", key);
    return true;
}

bool Console::Run(std::string_view line) {
    const std::string text = Trim(line);
    if (text.empty()) return true;
    // For "speed 60" the gap is 5 and the arguments are "60". A lone word gives npos, which min
    // turns into the length, so that substr(gap) is empty instead of throwing.
    const size_t gap = std::min(text.find_first_of(kWhiteSpace), text.size());
    const auto found = commands.find(ToLower(text.substr(0, gap)));
    if (found == commands.end()) {
        std::vector<std::string> names;
        names.reserve(commands.size());
        for (const auto& [name, command] : commands) names.push_back(name);
        Log::Error("[Console] Unknown command \"{}\". There are: {}", text.substr(0, gap), Join(names, ", "));
        return false;
    }
    // Starts out false, so a command that is cut short before it returns counts as failed.
    bool succeeded = false;
    const Command command = found->second;  // it may replace itself
    Guarded(nullptr, [&] { succeeded = command(Trim(text.substr(gap))); });
    if (!succeeded) Log::Error("[Console] \"{}\" failed.", text);
    return succeeded;
}

void Console::RunList(std::string_view lines, char separator) {
    // Results are dropped: a line that fails does not stop those after it, and an empty piece does
    // nothing.
    for (const std::string& line : Split(lines, separator)) Run(line);
}

std::optional<bool> Console::ParseSwitch(std::string_view text) {
    const std::string word = ToLower(Trim(text));
    if (word == "on" || word == "1") return true;
    if (word == "off" || word == "0") return false;
    return ParseBool(word);
}

template <class T>
bool ConsoleVariable<T>::Register(std::string_view name) const {
    // The captured copy shares the variable's state, so the command stays usable after the
    // original ConsoleVariable is gone.
    return Console::Register(name, [variable = *this, label = ToLower(Trim(name))](std::string_view text) {
        if (!text.empty()) {
            const std::optional<T> value = Parse<T>(text);
            if (!value) return false;
            variable.Set(*value);
        }
        // Read back after Set, so the log shows the value in force: with a range of 0 to 10,
        // entering 50 logs 10.
        Log::Info("[Console] {} = {}", label, ToText(variable.Get()));
        return true;
    });
}

// Register is defined in this source file, so other files can link only against the types
// instantiated here.
template class ConsoleVariable<bool>;
template class ConsoleVariable<int>;
template class ConsoleVariable<float>;
template class ConsoleVariable<std::string>;

void InstallConsole() {
    if (isatty(STDIN_FILENO)) Frame::Add(Phase::Devices, ReadTerminal);
}

}  // namespace qh
