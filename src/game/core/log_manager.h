/*
 * Forwards messages to the engine's log at three levels, each behind its own constant. The
 * plain-text functions go through the formatting ones, so one switch governs both forms of a
 * level.
 */
#pragma once

#include "engine/base/text/log.h"

/// Lines for a developer who is chasing something; each level is compiled out while its switch is set.
namespace qh::LogManager {

constexpr bool DISABLE_DEBUG_LOGGING = true;
constexpr bool DISABLE_WARNING_LOGGING = true;
constexpr bool DISABLE_ERROR_LOGGING = true;

template <class... Args>
void LogFormat(fmt::format_string<Args...> format, Args&&... args) {
    // The arguments of a call are still evaluated while the level is off; only the logging itself
    // drops out.
    if constexpr (!DISABLE_DEBUG_LOGGING) qh::Log::Info(format, std::forward<Args>(args)...);
}

template <class... Args>
void LogWarningFormat(fmt::format_string<Args...> format, Args&&... args) {
    if constexpr (!DISABLE_WARNING_LOGGING) qh::Log::Warning(format, std::forward<Args>(args)...);
}

template <class... Args>
void LogErrorFormat(fmt::format_string<Args...> format, Args&&... args) {
    if constexpr (!DISABLE_ERROR_LOGGING) qh::Log::Error(format, std::forward<Args>(args)...);
}

inline void Log(std::string_view message) {
    // The message goes in as an argument and not as the format, so braces in it are printed as
    // they stand.
    LogFormat("{}", message);
}
inline void LogWarning(std::string_view message) {
    LogWarningFormat("{}", message);
}
inline void LogError(std::string_view message) {
    LogErrorFormat("{}", message);
}

}  // namespace qh::LogManager
