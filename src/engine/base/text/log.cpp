/*
 * Sends each line to stderr through one logger and to every registered Capture. Formatted lines
 * pass through WriteFormatted into Write. One mutex guards the output, the list of captures and
 * the lines inside each Capture, which registers its own address when constructed and removes it
 * when destroyed.
 */
#include "engine/base/text/log.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <algorithm>
#include <mutex>
#include <utility>

namespace qh::Log {
namespace {

struct Output {
    Output() { logger.set_pattern("%T.%e %^%l%$: %v"); }

    std::mutex mutex;
    // The sink is the kind without a lock of its own, so logging through it relies on the mutex
    // above.
    spdlog::logger logger{"", std::make_shared<spdlog::sinks::stderr_color_sink_st>()};
    std::vector<Capture*> captures;
};

/// Never destroyed, so that the destructors of statics can still log.
Output& TheOutput() {
    static Output& output = *new Output;
    return output;
}

spdlog::level::level_enum ToSpdlog(Level level) {
    if (level == Level::Off) return spdlog::level::off;
    if (level == Level::Error) return spdlog::level::err;
    return level == Level::Warning ? spdlog::level::warn : spdlog::level::info;
}

}  // namespace

void Write(Level level, std::string_view text) {
    Output& output = TheOutput();
    const std::scoped_lock lock(output.mutex);
    output.logger.log(ToSpdlog(level), spdlog::string_view_t(text.data(), text.size()));
    for (Capture* capture : output.captures) capture->lines.push_back({level, std::string(text)});
}

void WriteFormatted(Level level, fmt::string_view format, fmt::format_args args) {
    // The text is formatted before Write takes the lock, so a formatter that itself logs does not
    // deadlock.
    Write(level, fmt::vformat(format, args));
}

void SetLevel(Level level) {
    // Needs no lock, since the logger keeps its level in an atomic.
    TheOutput().logger.set_level(ToSpdlog(level));
}

Capture::Capture() {
    const std::scoped_lock lock(TheOutput().mutex);
    TheOutput().captures.push_back(this);
}

Capture::~Capture() {
    // Waits for a Write in progress, which may still be adding to this object's lines.
    const std::scoped_lock lock(TheOutput().mutex);
    std::erase(TheOutput().captures, this);
}

std::vector<Capture::Line> Capture::Take() {
    const std::scoped_lock lock(TheOutput().mutex);
    return std::exchange(lines, {});
}

std::vector<std::string> Capture::Lines(Level atLeast) const {
    const std::scoped_lock lock(TheOutput().mutex);
    std::vector<std::string> texts;
    for (const Line& line : lines) {
        // Relies on Level being declared in rising order of severity.
        if (line.level >= atLeast) texts.push_back(line.text);
    }
    return texts;
}

int Capture::Count(std::string_view text) const {
    const auto holdsText = [text](const std::string& line) { return line.find(text) != std::string::npos; };
    // Lines takes the mutex and returns a copy; locking here as well would deadlock, as the mutex
    // is not recursive.
    return static_cast<int>(std::ranges::count_if(Lines(), holdsText));
}

void Capture::Clear() {
    const std::scoped_lock lock(TheOutput().mutex);
    lines.clear();
}

}  // namespace qh::Log
