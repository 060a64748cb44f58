#pragma once

#include "engine/base/text/log.h"
#include "engine/scene/object.h"

/// Lines about one object. The text stands as it is, and the object's path follows it in brackets, so that a reader
/// can find the object that the line is about.
namespace qh::Log {

template <class... Args>
void Error(const Object& context, fmt::format_string<Args...> format, Args&&... args) {
    Write(Level::Error, fmt::format("{} ({})", fmt::format(format, std::forward<Args>(args)...), context.Path()));
}

template <class... Args>
void Warning(const Object& context, fmt::format_string<Args...> format, Args&&... args) {
    Write(Level::Warning, fmt::format("{} ({})", fmt::format(format, std::forward<Args>(args)...), context.Path()));
}

}  // namespace qh::Log
