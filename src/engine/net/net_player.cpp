/*
 * Formats properties, players and rooms as short text, with ValueText choosing the form for each
 * type of value.
 */
#include "engine/net/net_player.h"

#include "engine/base/text/log.h"

namespace qh {
namespace {

struct ValueText {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(bool value) const { return value ? "True" : "False"; }
    // Bytes, lists and custom values show only their size or type code, not their content.
    std::string operator()(const Bytes& bytes) const { return fmt::format("{} bytes", bytes.size()); }
    std::string operator()(const Value::List& list) const { return fmt::format("{} values", list.size()); }
    std::string operator()(const CustomValue& custom) const { return fmt::format("type {}", custom.code); }
    // Takes the types that have no overload above.
    std::string operator()(const auto& value) const { return fmt::format("{}", value); }
};

}  // namespace

std::string ToString(const Properties& properties) {
    std::string text;
    for (const auto& [name, value] : properties) {
        // After the first entry the text holds at least a "=", so even an empty name is followed
        // by a comma.
        text += fmt::format("{}{}={}", text.empty() ? "" : ", ", name, std::visit(ValueText(), value.variant));
    }
    return "{" + text + "}";
}

std::string NetPlayer::ToString() const {
    return fmt::format("{} (player {})", nickname, actor);
}

std::string NetRoom::ToString() const {
    return fmt::format("{} ({}, {}, for {})", name, visible ? "visible" : "hidden", open ? "open" : "closed",
                       maxPlayers);
}

}  // namespace qh
