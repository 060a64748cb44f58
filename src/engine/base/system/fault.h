#pragma once

#include <fmt/core.h>

#include <stdexcept>
#include <string>
#include <typeinfo>

namespace qh {

/// A mistake of the game or its content. It ends the hook, routine or message in which it arose, never the process.
class Fault : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void ThrowFault(const std::string& what);

template <class... Args>
[[noreturn]] void ThrowFault(fmt::format_string<Args...> format, Args&&... args)
    requires(sizeof...(Args) > 0)
{
    ThrowFault(fmt::vformat(format, fmt::make_format_args(args...)));
}

/// Logs and counts a fault that has been caught. `where` may be empty.
void ReportFault(std::string_view where, std::string_view what);

/// How many faults this process has reported.
int FaultCount();

/// `items[index]`, and a fault when the index is out of range.
template <class Items, class Index>
decltype(auto) At(Items&& items, Index index) {
    const auto slot = static_cast<long long>(index);
    const auto count = static_cast<long long>(std::size(items));
    if (slot < 0 || slot >= count) ThrowFault("index {} is outside a list of {}", slot, count);
    return items[static_cast<size_t>(slot)];
}

/// A type's name as the source spells it, without namespaces or enclosing classes.
std::string NameOfType(const std::type_info& type);

}  // namespace qh
