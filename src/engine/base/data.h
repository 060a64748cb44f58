#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qh {

/// A parsed JSON value. A map keeps its members in the order written.
struct Data {
    enum class Kind { Null, Bool, Number, Text, List, Map };

    /// The member of a map, or null.
    const Data* Find(std::string_view name) const;

    Kind kind = Kind::Null;
    double number = 0;  ///< also 0 or 1 for a Bool
    std::string text;
    std::string key;          ///< this value's name in the map that holds it
    std::vector<Data> items;  ///< of a List or a Map
};

/// Parses JSON, with comments allowed. Broken text is a Fault that gives line and column.
Data ParseJson(std::string_view json);

}  // namespace qh
