/*
 * Pairs each item of the compiler's list with its value by counting up from `first`, and keeps
 * those that have a name.
 */
#include "engine/base/enum.h"

#include <algorithm>

namespace qh {

std::vector<EnumMember> detail::ParseEnumSpelling(std::string_view spelling, int first, bool isSigned) {
    // Clang writes "[Values = <A::X, (A)1>]" and GCC "[with auto ...Values = {A::X, (A)1}]".
    const size_t open = spelling.find("= ") + 3;
    std::string_view rest = spelling.substr(open, spelling.size() - open - 2);

    std::vector<EnumMember> members;
    for (int value = first; !rest.empty(); ++value) {
        const std::string_view item = rest.substr(0, rest.find(", "));
        rest.remove_prefix(std::min(rest.size(), item.size() + 2));
        // "A::X" gives "X", while "(A)1" and "(A)-2" give digits and are passed over.
        const std::string_view name = item.substr(item.find_last_of(":)-") + 1);
        const bool isNumber = name.front() >= '0' && name.front() <= '9';
        // In an unsigned type, -1 wraps round to the largest value, whose name would otherwise be
        // listed as -1.
        if (!isNumber && (isSigned || value >= 0)) members.push_back({name, value});
    }
    return members;
}

}  // namespace qh
