#pragma once

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math/color.h"
#include "engine/base/math/math.h"

/// The log goes to stderr, and any thread may write to it.
namespace qh::Log {

enum class Level { Info, Warning, Error, Off };

/// Logs a finished line as it stands.
void Write(Level level, std::string_view text);
void WriteFormatted(Level level, fmt::string_view format, fmt::format_args args);

template <class... Args>
void Info(fmt::format_string<Args...> format, Args&&... args) {
    WriteFormatted(Level::Info, format, fmt::make_format_args(args...));
}

template <class... Args>
void Warning(fmt::format_string<Args...> format, Args&&... args) {
    WriteFormatted(Level::Warning, format, fmt::make_format_args(args...));
}

template <class... Args>
void Error(fmt::format_string<Args...> format, Args&&... args) {
    WriteFormatted(Level::Error, format, fmt::make_format_args(args...));
}

/// Keeps lines below this level off stderr. A Capture still sees them.
void SetLevel(Level level);

/// Collects every line that is logged while it lives.
class Capture {
public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    /// The lines of this level and above.
    std::vector<std::string> Lines(Level atLeast = Level::Info) const;
    /// How many lines hold this text.
    int Count(std::string_view text) const;
    bool Contains(std::string_view text) const { return Count(text) > 0; }
    void Clear();

    struct Line {
        Level level;
        std::string text;
    };
    /// Hands over what has been logged since the last call, oldest first, and forgets it.
    std::vector<Line> Take();

private:
    friend void Write(Level level, std::string_view text);

    std::vector<Line> lines;
};

}  // namespace qh::Log

/// Prints "(1, 2, 3)". A format such as {:.2f} applies to each number.
template <glm::length_t N>
struct fmt::formatter<glm::vec<N, float>> : fmt::formatter<float> {
    template <class Context>
    auto format(const glm::vec<N, float>& v, Context& context) const {
        for (glm::length_t i = 0; i < N; ++i) {
            context.advance_to(fmt::format_to(context.out(), "{}", i == 0 ? "(" : ", "));
            context.advance_to(fmt::formatter<float>::format(v[i], context));
        }
        return fmt::format_to(context.out(), ")");
    }
};

template <>
struct fmt::formatter<qh::Quat> : fmt::formatter<qh::Vec4> {
    template <class Context>
    auto format(const qh::Quat& q, Context& context) const {
        return fmt::formatter<qh::Vec4>::format({q.x, q.y, q.z, q.w}, context);
    }
};

template <>
struct fmt::formatter<qh::Color> : fmt::formatter<qh::Vec4> {
    template <class Context>
    auto format(const qh::Color& color, Context& context) const {
        return fmt::formatter<qh::Vec4>::format(color.ToVec4(), context);
    }
};
